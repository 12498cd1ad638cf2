// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the registry keeps and answers, on SQLite and on PostgreSQL alike:
// the units list, a unit's timeline with what changed, a configuration as it
// stood at a time, the first schema brought forward, a newer one refused.
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QSqlError>

#include "registry/RegistrySchema.h"
#include "tests/registry/RegistryBackends.h"

namespace {

// Writes records into a TUnitRegistry on each backend and reads them back through its queries or
// by plain SQL. Small builders make start, event and end records, and Workshop strings them into
// three sessions that several tests share. The tests of migration, refusal and keys open a
// registry, let its scope close it, and open the same place again, so the second open meets what
// the first one left. The key file chosen before an open decides whether passwords in the settings
// can be sealed and read back.
const QString Imei1 = QStringLiteral("356938035643809");
const QString Imei2 = QStringLiteral("356938035643817");

const QByteArray SettingsA =
    "[formCommon]\netObjNum=50\netLat=230\n[formGPRS]\netPswdGPRS=secret1\netApn=internet\n";
// Differs from SettingsA in the object number and the password alone, so writing it after
// SettingsA must give exactly two changes.
const QByteArray SettingsB =
    "[formCommon]\netObjNum=51\netLat=230\n[formGPRS]\netPswdGPRS=secret2\netApn=internet\n";
// The keys are present with empty values, as opposed to missing. It is used for an incomplete
// read, which must not overwrite what is known.
const QByteArray SettingsBlank = "[formCommon]\netObjNum=\netLat=\n";

TRegistryRecord Start(const QString& uid, const QString& imei, int minute, const QString& version) {
    TRegistryRecord r;
    r.kind = TRegistryRecord::TKind::Start;
    r.sessionUid = uid;
    r.imei = imei;
    r.start.started = At(minute);
    r.start.imei = imei;
    r.start.hardware = QStringLiteral("Tarvik3P");
    r.start.flash = QStringLiteral("M45PE16");
    r.start.version = version;
    r.start.link = QStringLiteral("cable");
    r.start.port = QStringLiteral("/dev/ttyUSB0");
    r.start.program = QStringLiteral("t3cli 0.1.0");
    r.start.login = QStringLiteral("engineer");
    r.start.host = QStringLiteral("bench-1");
    return r;
}

// Builds an event whose uid comes from the session and the sequence number, so Event("s1", ..., 2,
// ...) is always s1-e2. Building the same event again therefore gives the same uid, which the test
// of repeated writes relies on.
TRegistryRecord Event(const QString& session, const QString& imei, int seq, int minute,
                      const char* kind, const char* result, const QByteArray& settings = {},
                      bool complete = true) {
    TRegistryRecord r;
    r.kind = TRegistryRecord::TKind::Event;
    r.sessionUid = session;
    r.imei = imei;
    r.seq = seq;
    r.event.uid = session + QStringLiteral("-e") + QString::number(seq);
    r.event.at = At(minute);
    r.event.kind = QString::fromLatin1(kind);
    r.event.result = QString::fromLatin1(result);
    r.event.detail = {{QStringLiteral("note"), QStringLiteral("%1 at %2").arg(kind).arg(minute)}};
    // Without settings the record carries no configuration at all, and the complete argument has
    // no effect.
    if (!settings.isEmpty()) {
        r.event.hasSettings = true;
        r.event.settings = settings;
        // The page list is fixed, whatever sections the settings text really holds.
        r.event.pages = QStringList{QStringLiteral("formCommon"), QStringLiteral("formGPRS")};
        r.event.complete = complete;
    }
    return r;
}

// Builds the record that closes a session. Its sequence number follows on from the events: s1 has
// events 1 to 5 and ends with 6.
TRegistryRecord End(const QString& session, const QString& imei, int seq, int minute,
                    const char* result, const QString& reason = {}) {
    TRegistryRecord r;
    r.kind = TRegistryRecord::TKind::End;
    r.sessionUid = session;
    r.imei = imei;
    r.seq = seq;
    r.end.ended = At(minute);
    r.end.result = QString::fromLatin1(result);
    r.end.reason = reason;
    return r;
}

// ASSERT returns from this helper only, not from the test that called it. After a failed write the
// remaining records are skipped, and the test goes on, already marked as failed, with what was
// stored.
void WriteAll(TUnitRegistry& r, const std::vector<TRegistryRecord>& records) {
    for (const auto& record : records) {
        TRegistryError error;
        ASSERT_TRUE(r.Write(record, error)) << error.text.toStdString();
    }
}

// Two sessions with one unit, one with another.
std::vector<TRegistryRecord> Workshop() {
    // The other unit's session at minute 30 lies between the two of Imei1 at 0 and 60. Imei1 comes
    // first in the units list only because its second session counts; by first sessions, newest
    // first, Imei2 would lead.
    return {
        Start("s1", Imei1, 0, "REV 07.600.082"),
        Event("s1", Imei1, 1, 1, t3event::Read, t3result::Done, SettingsA),
        Event("s1", Imei1, 2, 2, t3event::Backup, t3result::Done, SettingsA),
        Event("s1", Imei1, 3, 3, t3event::Write, t3result::Done, SettingsB),
        Event("s1", Imei1, 4, 4, t3event::Flash, t3result::Failed),
        Event("s1", Imei1, 5, 5, t3event::History, t3result::Done),
        End("s1", Imei1, 6, 6, t3result::Done),
        Start("s3", Imei2, 30, "REV 07.600.070"),
        End("s3", Imei2, 1, 31, t3result::Done),
        Start("s2", Imei1, 60, "REV 07.600.083"),
        Event("s2", Imei1, 1, 61, t3event::Read, t3result::Incomplete, SettingsBlank, false),
        End("s2", Imei1, 2, 62, t3result::LineLost, QStringLiteral("NO CARRIER")),
    };
}

class RegistryStore : public TRegistryBackend {};

}  // namespace

TEST_P(RegistryStore, UnitsListTimelineAndConfigurationAtATime) {
    auto r = OpenRegistry();
    WriteAll(*r, Workshop());

    std::vector<TUnitRow> units;
    TRegistryError error;
    ASSERT_TRUE(r->Units(units, error)) << error.text.toStdString();
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].imei, Imei1);  // the latest session first
    EXPECT_EQ(units[0].version, QStringLiteral("REV 07.600.083"));
    EXPECT_EQ(units[0].objectNumber, QStringLiteral("51"))
        << "the incomplete read must not blank the object number";
    // The time is the session's start at minute 60, not its end at 62.
    EXPECT_EQ(units[0].lastSession, At(60));
    EXPECT_EQ(units[0].lastResult, QStringLiteral("line-lost"));
    // The failed flash in s1 and the incomplete read in s2 are not added up to 2.
    EXPECT_EQ(units[0].lastProblems, 1);
    EXPECT_EQ(units[1].imei, Imei2);
    EXPECT_EQ(units[1].lastResult, QStringLiteral("done"));

    TUnitTimeline t;
    ASSERT_TRUE(r->Timeline(Imei1, t, error)) << error.text.toStdString();
    ASSERT_EQ(t.sessions.size(), 2u);
    // Sessions come oldest first here, unlike the units list. This is a reference into t, so it
    // must not be used once t is filled again near the end of the test.
    const TTimelineSession& s1 = t.sessions[0];
    EXPECT_EQ(s1.start.port, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(s1.start.login, QStringLiteral("engineer"));
    EXPECT_EQ(s1.start.host, QStringLiteral("bench-1"));
    EXPECT_EQ(s1.ended, At(6));
    QStringList kinds;
    for (const auto& e : s1.events)
        kinds << e.kind;
    EXPECT_EQ(kinds.join(QLatin1Char(' ')), QStringLiteral("read backup write flash history"));
    EXPECT_TRUE(s1.events[0].changes.empty()) << "nothing recorded before the first read";
    EXPECT_TRUE(s1.events[1].changes.empty()) << "the backup holds what the read held";
    // Changes are counted against the configuration recorded before, here the backup with
    // SettingsA. etLat and etApn are equal in both and so do not appear.
    const auto& changes = s1.events[2].changes;
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].key, QStringLiteral("etObjNum"));
    EXPECT_EQ(changes[0].before, QStringLiteral("50"));
    EXPECT_EQ(changes[0].after, QStringLiteral("51"));
    EXPECT_EQ(changes[1].key, QStringLiteral("etPswdGPRS"));
    // The change from secret1 to secret2 is noticed and listed, but both values are masked. A
    // timeline tells that a password changed, not what it was.
    EXPECT_EQ(changes[1].before, QStringLiteral("********"));
    EXPECT_EQ(changes[1].after, QStringLiteral("********"));
    EXPECT_EQ(s1.events[3].result, QStringLiteral("failed"));
    EXPECT_EQ(s1.events[4].detail.value(QStringLiteral("note")).toString(),
              QStringLiteral("history at 5"));
    EXPECT_EQ(t.sessions[1].reason, QStringLiteral("NO CARRIER"));
    EXPECT_FALSE(t.sessions[1].events[0].complete);

    TRecordedConfiguration c;
    // The half minute puts the question between two records, so the answer does not depend on how
    // an equal time is treated. The write at minute 3 is the latest one before it.
    ASSERT_TRUE(r->ConfigurationAt(Imei1, At(3).addSecs(30), c, error));
    EXPECT_EQ(c.kind, QStringLiteral("write"));
    EXPECT_EQ(c.settings, SettingsB) << "byte for byte as the pages saved it";
    ASSERT_TRUE(r->ConfigurationAt(Imei1, At(2).addSecs(30), c, error));
    EXPECT_EQ(c.kind, QStringLiteral("backup"));
    EXPECT_EQ(c.settings, SettingsA);
    // The incomplete read at minute 61 is nearer to this time, yet the write from minute 3 is the
    // answer.
    ASSERT_TRUE(r->ConfigurationAt(Imei1, At(100), c, error));
    EXPECT_EQ(c.kind, QStringLiteral("write")) << "the incomplete read is no configuration";
    // Minute 0 is before the first event. False with an empty text means that nothing was
    // recorded, whereas a real failure carries a text.
    EXPECT_FALSE(r->ConfigurationAt(Imei1, At(0), c, error));
    EXPECT_TRUE(error.text.isEmpty());

    // Asked for by its event uid, an incomplete configuration is still handed out, marked as such.
    // Only the question by time passes over it.
    ASSERT_TRUE(r->Configuration(t.sessions[1].events[0].uid, c, error));
    EXPECT_FALSE(c.complete);
    EXPECT_EQ(c.settings, SettingsBlank);
    // An unknown unit is answered like an empty history: false, and no error text.
    EXPECT_FALSE(r->Timeline(QStringLiteral("000000000000000"), t, error));
    EXPECT_TRUE(error.text.isEmpty());
}

TEST_P(RegistryStore, ARecordWrittenAgainIsKeptOnce) {
    // A retry after a commit whose answer was lost writes the same record twice.
    auto r = OpenRegistry();
    WriteAll(*r, Workshop());
    WriteAll(*r, Workshop());
    // The counts are those of a single pass: s1, s2 and s3; five events and one; the read, the
    // backup, the write and the incomplete read.
    EXPECT_EQ(Sql(*r, QStringLiteral("SELECT COUNT(*) FROM sessions")).toInt(), 3);
    EXPECT_EQ(Sql(*r, QStringLiteral("SELECT COUNT(*) FROM events")).toInt(), 6);
    EXPECT_EQ(Sql(*r, QStringLiteral("SELECT COUNT(*) FROM configurations")).toInt(), 4);
    // A counter could grow on the second write without any extra row to show for it, so it is
    // checked apart from the row counts.
    EXPECT_EQ(Sql(*r, QStringLiteral("SELECT last_problems FROM units WHERE imei = '") + Imei1 +
                          QStringLiteral("'"))
                  .toInt(),
              1);
}

TEST_P(RegistryStore, TextFromAUnitOrAFileIsStoredAsItIs) {
    // Values are bound as parameters: quotes and SQL in them are just text.
    const QString nasty = QStringLiteral("1'); DROP TABLE units; --");
    auto r = OpenRegistry();
    // The same text serves as IMEI, version and, further down, the reason for the end, so it
    // passes through several columns and also through the lookup by IMEI.
    TRegistryRecord start = Start("s'1", nasty, 0, nasty);
    start.start.port = QStringLiteral("/dev/pts/\"9\"");
    TRegistryRecord read = Event("s'1", nasty, 1, 1, t3event::Read, t3result::Done,
                                 "[formCommon]\netObjNum=5'0\"; DELETE FROM events;\n");
    WriteAll(*r, {start, read, End("s'1", nasty, 2, 2, t3result::Done, nasty)});
    TUnitTimeline t;
    TRegistryError error;
    ASSERT_TRUE(r->Timeline(nasty, t, error)) << error.text.toStdString();
    EXPECT_EQ(t.unit.version, nasty);
    // The value runs from the equals sign to the end of the line, with quote, semicolon and all.
    EXPECT_EQ(t.unit.objectNumber, QStringLiteral("5'0\"; DELETE FROM events;"));
    ASSERT_EQ(t.sessions.size(), 1u);
    EXPECT_EQ(t.sessions[0].start.port, QStringLiteral("/dev/pts/\"9\""));
    EXPECT_EQ(t.sessions[0].reason, nasty);
    EXPECT_EQ(t.sessions[0].events.size(), 1u);
}

TEST_P(RegistryStore, TheFirstSchemaIsBroughtForwardWithItsRecords) {
    {
        // A registry as the first version of the program left it.
        auto v1 = OpenRegistry(1);
        EXPECT_EQ(Sql(*v1, QStringLiteral("SELECT version FROM registry_schema")).toInt(), 1);
        // The rows go in by SQL because they must fit the version 1 tables, which have no host
        // column, while the records built by Start carry a host.
        Sql(*v1, QStringLiteral("INSERT INTO units (imei, version, object_number, first_seen, "
                                "last_seen, last_session, last_result) VALUES ('") +
                     Imei1 +
                     QStringLiteral("', 'REV 07.600.082', '50', '2024-05-01T08:00:00.000Z', "
                                    "'2024-05-01T08:00:00.000Z', '2024-05-01T08:00:00.000Z', "
                                    "'done')"));
        Sql(*v1, QStringLiteral("INSERT INTO sessions (uid, imei, started, ended, link, result) "
                                "VALUES ('old', '") +
                     Imei1 +
                     QStringLiteral("', '2024-05-01T08:00:00.000Z', '2024-05-01T08:05:00.000Z', "
                                    "'cable', 'done')"));
        Sql(*v1, QStringLiteral("INSERT INTO events (uid, session_uid, imei, at, seq, kind, "
                                "result, detail) VALUES ('old-e1', 'old', '") +
                     Imei1 +
                     QStringLiteral("', '2024-05-01T08:01:00.000Z', 1, 'read', 'done', '{}')"));
        Sql(*v1, QStringLiteral("INSERT INTO configurations (event_uid, imei, at, pages, complete, "
                                "settings, changes) VALUES ('old-e1', '") +
                     Imei1 +
                     QStringLiteral("', '2024-05-01T08:01:00.000Z', 'formCommon', 1, '[formCommon]"
                                    "\netObjNum=50\n', '{}')"));
    }
    // The block above has closed the old registry. This open, with no version asked for, is the
    // one that migrates it.
    auto r = OpenRegistry();
    EXPECT_EQ(Sql(*r, QStringLiteral("SELECT version FROM registry_schema")).toInt(),
              t3schema::Current);
    TUnitTimeline t;
    TRegistryError error;
    ASSERT_TRUE(r->Timeline(Imei1, t, error)) << error.text.toStdString();
    ASSERT_EQ(t.sessions.size(), 1u);
    EXPECT_EQ(t.sessions[0].start.host, QString()) << "the new column, empty for old sessions";
    ASSERT_EQ(t.sessions[0].events.size(), 1u);
    // New records go in beside the old ones, and compare with them.
    WriteAll(*r, {Start("s1", Imei1, 60, "REV 07.600.082"),
                  Event("s1", Imei1, 1, 61, t3event::Read, t3result::Done, SettingsA)});
    // The old configuration held only etObjNum=50, so the new read differs from it by the keys
    // that are new in SettingsA.
    ASSERT_TRUE(r->Timeline(Imei1, t, error));
    ASSERT_EQ(t.sessions.size(), 2u);
    EXPECT_EQ(t.sessions[1].start.host, QStringLiteral("bench-1"));
    // An ASSERT, because the next line indexes the list.
    ASSERT_FALSE(t.sessions[1].events[0].changes.empty());
    EXPECT_EQ(t.sessions[1].events[0].changes[0].key, QStringLiteral("etLat"))
        << "etLat is new; etObjNum is 50 in both";
}

TEST_P(RegistryStore, ANewerRegistryIsRefusedAndLeftAsItWas) {
    {
        auto r = OpenRegistry();
        WriteAll(*r, Workshop());
        // A version far above the current one stands for a registry that a later program has
        // already migrated.
        Sql(*r, QStringLiteral("UPDATE registry_schema SET version = 99"));
    }
    QByteArray before;
    if (!Postgres()) {
        QFile f(Location().sqlitePath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Hashed only after the scope has closed the registry. SQLite folds its write-ahead log
        // into the main file when the last connection closes; before that the file alone could
        // lack the latest writes.
        before = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    // A bare registry object, since this open has to fail and its error is what gets checked.
    TUnitRegistry r;
    TRegistryError error;
    EXPECT_FALSE(r.Open(Location(), TRegistryOptions{}, error));
    // The separate kind lets a caller tell this refusal from an ordinary failure without reading
    // the text.
    EXPECT_EQ(error.kind, TRegistryError::TKind::Newer);
    EXPECT_TRUE(error.text.contains(QLatin1String("schema version 99")))
        << error.text.toStdString();
    EXPECT_TRUE(error.text.contains(QLatin1String("newer T3config"))) << error.text.toStdString();
    EXPECT_FALSE(r.IsOpen());
    if (!Postgres()) {
        QFile f(Location().sqlitePath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), before);
    } else {
        // Looked at with a schema target that leaves it alone: still 99, still whole.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("look"));
        // libpq takes a host that begins with a slash as the folder of a Unix socket, so this goes
        // to the test server without TCP.
        db.setHostName(Server().SocketDir());
        db.setUserName(Server().User());
        db.setDatabaseName(QStringLiteral("postgres"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT version FROM registry_schema")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 99);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM events")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 6);
        // The query and the handle must both let go of the connection, the query first, before
        // removeDatabase. Otherwise Qt warns that the connection is still in use.
        q = QSqlQuery();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("look"));
    }
}

// Runs each TEST_P of this suite once per backend. The ones written below this line are included
// too, because gtest expands the suite when the run starts.
INSTANTIATE_TEST_SUITE_P(Backends, RegistryStore,
                         ::testing::Values(TBackend::Sqlite, TBackend::Postgres), BackendName);

TEST(SqliteRegistry, TheFileIsTheOwnersAloneAndWritesAheadOfItsLog) {
    QTemporaryDir dir;
    // The t3config folder does not exist yet, so Open has to create it, and its mode is checked as
    // well as the file's.
    const QString path = dir.filePath(QStringLiteral("t3config/registry.sqlite"));
    TUnitRegistry r;
    TRegistryError error;
    ASSERT_TRUE(r.Open(TRegistryLocation::Sqlite(path), TRegistryOptions{}, error))
        << error.text.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
    // The mask drops the file type bits that st_mode also holds. 0600 leaves reading and writing
    // to the owner and nothing to group or others; the folder needs 0700 because entering it takes
    // the execute bit.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.filePath(QStringLiteral("t3config")).toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    QSqlQuery q(QSqlDatabase::database(r.ConnectionName(), false));
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("wal"));
}

TEST_P(RegistryStore, PlainPasswordsOfAnOlderRegistryAreSealedByItsMigration) {
    {
        // Schema version 2 still holds passwords as plain text. The rows are put in by SQL because
        // Write would seal the password.
        auto v2 = OpenRegistry(2);
        Sql(*v2, QStringLiteral("INSERT INTO events (uid, session_uid, imei, at, seq, kind, "
                                "result, detail) VALUES ('old-e1', 'old', '") +
                     Imei1 +
                     QStringLiteral("', '2024-05-01T08:01:00.000Z', 1, 'read', 'done', '{}')"));
        Sql(*v2, QStringLiteral("INSERT INTO configurations (event_uid, imei, at, pages, "
                                "complete, settings, changes) VALUES ('old-e1', '") +
                     Imei1 +
                     QStringLiteral("', '2024-05-01T08:01:00.000Z', 'formGPRS', 1, '[formGPRS]"
                                    "\r\netPswdGPRS=secret1\r\netApn=internet\r\n', '{}')"));
    }
    auto r = OpenRegistry();
    EXPECT_EQ(Sql(*r, QStringLiteral("SELECT version FROM registry_schema")).toInt(),
              t3schema::Current);
    // Reads the raw column, since Configuration would already have unsealed the password.
    const QByteArray stored =
        Sql(*r, QStringLiteral("SELECT settings FROM configurations")).toByteArray();
    EXPECT_FALSE(stored.contains("secret1")) << stored.data();
    // The key name stays readable and only the value is sealed, so the text keeps its shape as
    // settings.
    EXPECT_TRUE(stored.contains("etPswdGPRS=enc1:")) << stored.data();
    TRecordedConfiguration c;
    TRegistryError error;
    ASSERT_TRUE(r->Configuration(QStringLiteral("old-e1"), c, error)) << error.text.toStdString();
    // The lines end in CR LF here, unlike the other settings in these tests, so a migration that
    // rebuilt the text with plain line feeds would be caught.
    EXPECT_EQ(c.settings, QByteArray("[formGPRS]\r\netPswdGPRS=secret1\r\netApn=internet\r\n"))
        << "every other byte as it was";
    EXPECT_TRUE(c.unknownSecrets.isEmpty());
}

TEST_P(RegistryStore, APasswordIsNeverStoredPlainAndUnknownUnderAnotherKey) {
    {
        // No key can be made: the record with a password is refused, the rest kept.
        UseKeyFile(QStringLiteral("/proc/no-such-folder/registry.key"));
        auto r = OpenRegistry();
        TRegistryError error;
        // A start record carries no settings and so needs no key.
        ASSERT_TRUE(r->Write(Start("s1", Imei1, 0, "REV 07.600.082"), error));
        EXPECT_FALSE(
            r->Write(Event("s1", Imei1, 1, 1, t3event::Read, t3result::Done, SettingsA), error));
        EXPECT_EQ(error.kind, TRegistryError::TKind::Failed);
        EXPECT_TRUE(error.text.contains(QLatin1String("cannot be sealed")))
            << error.text.toStdString();
        EXPECT_EQ(Sql(*r, QStringLiteral("SELECT COUNT(*) FROM configurations")).toInt(), 0);
    }
    UseKeyFile(Dir() + QStringLiteral("/one.key"));
    {
        // The same registry as before, still holding session s1, now opened with a key file that
        // can be made. The password of event 2 is sealed under this key.
        auto r = OpenRegistry();
        WriteAll(*r, {Event("s1", Imei1, 2, 2, t3event::Read, t3result::Done, SettingsA)});
    }
    UseKeyFile(Dir() + QStringLiteral("/another.key"));
    auto r = OpenRegistry();
    TRecordedConfiguration c;
    TRegistryError error;
    // The call succeeds although the password cannot be opened; the loss is reported through
    // unknownSecrets.
    ASSERT_TRUE(r->ConfigurationAt(Imei1, At(10), c, error)) << error.text.toStdString();
    EXPECT_EQ(c.unknownSecrets, QStringList{QStringLiteral("formGPRS/etPswdGPRS")});
    // The whole line is left out, so nobody mistakes a sealed value for the password.
    EXPECT_FALSE(c.settings.contains("etPswdGPRS")) << c.settings.data();
    EXPECT_TRUE(c.settings.contains("etApn=internet\n"));
    // A later record is compared without a password it cannot know.
    WriteAll(*r, {Event("s1", Imei1, 3, 3, t3event::Read, t3result::Done, SettingsA)});
    TUnitTimeline t;
    ASSERT_TRUE(r->Timeline(Imei1, t, error));
    ASSERT_EQ(t.sessions.size(), 1u);
    // These are events 2 and 3. The refused event 1 left no row behind, not only no configuration.
    ASSERT_EQ(t.sessions[0].events.size(), 2u);
    // The password is the same as before, but the registry has no means of telling under this key.
    // It is left out of the comparison and not listed as a change.
    EXPECT_TRUE(t.sessions[0].events[1].changes.empty());
}
