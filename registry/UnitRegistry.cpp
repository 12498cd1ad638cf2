// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/UnitRegistry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>

#include "registry/RegistrySchema.h"
#include "registry/SealedSettings.h"
#include "registry/SettingsDifferences.h"

namespace {

// Keeps units, sessions, events and configurations in an SQLite or PostgreSQL database through Qt
// SQL, and reads them back as a unit list, a timeline or a recorded configuration. Open comes
// first: it prepares the file or the connection options, connects under a name of the object's own
// and migrates the schema. Write then stores one record per transaction and sorts a failure by
// whether the database was out of reach or refused the record. Plain passwords are sealed before
// settings are stored and opened again on reading, with a key loaded on first need and kept in the
// object.
std::atomic<int> gConnections{0};

// The false keeps Qt from opening the connection implicitly, so a closed one shows up as an error
// in the statement that uses it.
QSqlDatabase Db(const QString& name) {
    return QSqlDatabase::database(name, false);
}

// SQLite's primary result code (its extended codes carry it in the low byte).
int SqliteCode(const QSqlError& e) {
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    // For example, the extended code 517 gives 517 & 255 = 5, plain SQLITE_BUSY. An error without
    // a numeric code gives -1, which the caller has to judge by its text.
    return ok ? (code & 0xFF) : -1;
}

// Expects `out` with its text already filled in and only chooses the kind. Locked and Unavailable
// describe the state of the database; Failed is left for errors that belong to the statement.
TRegistryError SqliteErrorOf(const QSqlError& e, TRegistryError out) {
    switch (SqliteCode(e)) {
        case 5:  // SQLITE_BUSY
        case 6:  // SQLITE_LOCKED
            out.kind = TRegistryError::TKind::Locked;
            break;
        case 8:   // SQLITE_READONLY
        case 10:  // SQLITE_IOERR
        case 13:  // SQLITE_FULL
        case 14:  // SQLITE_CANTOPEN
        case 15:  // SQLITE_PROTOCOL
            out.kind = TRegistryError::TKind::Unavailable;
            break;
        case -1:
            out.kind = e.text().contains(QLatin1String("locked"), Qt::CaseInsensitive)
                           ? TRegistryError::TKind::Locked
                           : TRegistryError::TKind::Unavailable;
            break;
        default:  // the statement itself: a constraint, a type, SQL
            out.kind = TRegistryError::TKind::Failed;
            break;
    }
    return out;
}

// Sorts a Qt error into the registry's kinds. For PostgreSQL the decision rests on the start of
// the SQLSTATE: 40P01, a deadlock, begins with 40 and gives Unavailable, whereas 23505, a unique
// violation, matches none of the prefixes and gives Failed. The text is never empty, so there is
// something to show even when the driver says nothing.
TRegistryError ErrorOf(const QSqlError& e, bool postgres) {
    TRegistryError out;
    out.text = e.text().trimmed();
    if (out.text.isEmpty())
        out.text = QStringLiteral("unknown database error");
    // QSQLITE calls every failed statement a connection error: its own code tells.
    if (!postgres)
        return SqliteErrorOf(e, out);
    // No SQLSTATE: libpq itself failed, the server did not refuse anything.
    if (e.type() == QSqlError::ConnectionError || e.nativeErrorCode().isEmpty() ||
        e.nativeErrorCode().startsWith("08") || e.nativeErrorCode().startsWith("57P") ||
        // A deadlock or a serialisation failure: another writer won, try again.
        e.nativeErrorCode().startsWith("40"))
        out.kind = TRegistryError::TKind::Unavailable;
    else
        out.kind = TRegistryError::TKind::Failed;
    return out;
}

QString Json(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON object gives an empty one, so the lookups that follow find their
// defaults instead of failing.
QJsonObject JsonObject(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The four key names are the stored format of the `changes` column. DifferencesOf reads the same
// names, and rows already written depend on them.
QJsonArray DifferencesJson(const std::vector<TSettingsDifference>& diffs) {
    QJsonArray out;
    for (const auto& d : diffs)
        out.append(QJsonObject{{QStringLiteral("section"), d.section},
                               {QStringLiteral("key"), d.key},
                               {QStringLiteral("before"), d.before},
                               {QStringLiteral("after"), d.after}});
    return out;
}

std::vector<TSettingsDifference> DifferencesOf(const QJsonArray& a) {
    std::vector<TSettingsDifference> out;
    for (const auto& v : a) {
        const QJsonObject o = v.toObject();
        out.push_back({o.value(QStringLiteral("section")).toString(),
                       o.value(QStringLiteral("key")).toString(),
                       o.value(QStringLiteral("before")).toString(),
                       o.value(QStringLiteral("after")).toString()});
    }
    return out;
}

// A statement with its values bound in order.
class TStatement {
  public:
    // The SQL is only remembered here. Preparing it waits for Run, so that a preparation error is
    // reported in the same way as an execution error.
    TStatement(const QString& connection, const QString& sql) : query_(Db(connection)), sql_(sql) {}
    TStatement& operator<<(const QVariant& v) {
        values_.push_back(v);
        return *this;
    }
    bool Run() {
        if (!query_.prepare(sql_))
            return false;
        // Values are bound by position, so the order of the << calls must match the order of the
        // question marks in the SQL.
        for (const QVariant& v : values_)
            query_.addBindValue(v);
        return query_.exec();
    }
    QSqlQuery& Query() { return query_; }
    QSqlError Error() const { return query_.lastError(); }

  private:
    QSqlQuery query_;
    QString sql_;
    std::vector<QVariant> values_;
};

// An empty text as '' rather than NULL.
QVariant Text(const QString& s) {
    // Qt binds a null QString as SQL NULL. The string built from "" is empty but not null, and so
    // reaches the database as ''.
    return s.isNull() ? QString::fromLatin1("") : s;
}

// A private folder for the SQLite file, and the file itself readable by its
// owner only (it holds the units' settings, the GPRS passwords among them).
bool PrepareSqliteFile(const QString& path, TRegistryError& error) {
    const QString dir = QFileInfo(path).absolutePath();
    // A folder that already exists keeps its permissions; only the parts created below get 0700.
    if (!QFileInfo(dir).isDir()) {
        const std::string d = QDir::cleanPath(dir).toStdString();
        // Makes each missing level in turn. For "/a/b" it stops at the slash after "a" to make
        // "/a", then at the end of the text to make "/a/b". Starting at 1 passes over the leading
        // slash, so the root is never attempted.
        for (std::size_t at = 1; at <= d.size(); ++at) {
            if (at != d.size() && d[at] != '/')
                continue;
            const std::string part = d.substr(0, at);
            // EEXIST is no failure: the upper levels usually exist already, and another process
            // may create one at the same moment.
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                error = {TRegistryError::TKind::Unavailable,
                         QStringLiteral("cannot make the folder %1: %2")
                             .arg(QString::fromStdString(part),
                                  QString::fromLocal8Bit(std::strerror(errno)))};
                return false;
            }
        }
    }
    const std::string file = path.toStdString();
    // The file is created here, before SQLite gets to it, so that it has owner-only permissions
    // from its first moment. Opening it for writing also reveals a missing permission early, with
    // the system's own reason.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = {TRegistryError::TKind::Unavailable,
                 QStringLiteral("cannot open %1: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
        return false;
    }
    struct stat st {};
    // Tightens a file that group or others can access, such as one with mode 0644, where 0644 &
    // 077 is 044. The file is changed only when it belongs to the current user.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0 && st.st_uid == ::geteuid())
        ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

}  // namespace

// UTC with fixed-width fields, as in 2026-01-02T03:04:05.006Z, makes the order of the texts the
// order of the times. The SQL compares and sorts these columns as text, so changing the format
// would break the "older" and "newer" conditions in Write and the queries.
QString RegistryTime(const QDateTime& t) {
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// An empty or NULL column gives an invalid time, which is how a session without a recorded end
// appears in the timeline.
QDateTime FromRegistryTime(const QString& text) {
    if (text.isEmpty())
        return {};
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    return t.isValid() ? t.toUTC() : t;
}

// Qt keeps connections in a table by name for the whole process. The atomic counter gives
// t3registry-0, t3registry-1 and so on, so two objects never share a connection, even when created
// on different threads.
TUnitRegistry::TUnitRegistry()
    : name_(QStringLiteral("t3registry-%1").arg(gConnections.fetch_add(1))) {}

TUnitRegistry::~TUnitRegistry() {
    Close();
}

bool TUnitRegistry::IsOpen() const {
    return open_;
}

// Can be called at any time, also twice or before Open; with no connection registered it only
// clears the flag.
void TUnitRegistry::Close() {
    if (QSqlDatabase::contains(name_)) {
        {
            // The inner block ends the life of this handle before removeDatabase, because Qt
            // requires that no handle or query still uses a connection being removed.
            QSqlDatabase db = Db(name_);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    open_ = false;
}

// A negative schemaTarget asks for the current schema. Every failure after the connection has been
// added removes it again through Close, so a later attempt starts afresh.
bool TUnitRegistry::Open(const TRegistryLocation& where, const TRegistryOptions& options,
                         TRegistryError& error, int schemaTarget) {
    // Reopening uses the same connection name, so the previous connection must be gone before
    // addDatabase registers it again.
    Close();
    error = {};
    where_ = where;
    if (!where.Enabled()) {
        error = {TRegistryError::TKind::Unavailable, QStringLiteral("no registry")};
        return false;
    }
    const bool postgres = Postgres();
    const QString driver = postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        error = {TRegistryError::TKind::Unavailable,
                 postgres ? QStringLiteral("Qt's PostgreSQL driver is not installed "
                                           "(Debian: libqt6sql6-psql)")
                          : QStringLiteral("Qt's SQLite driver is not installed "
                                           "(Debian: libqt6sql6-sqlite)")};
        return false;
    }
    if (!postgres && !PrepareSqliteFile(where.sqlitePath, error))
        return false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name_);
        if (postgres) {
            if (!where.host.isEmpty())
                db.setHostName(where.host);
            if (where.port > 0)
                db.setPort(where.port);
            if (!where.database.isEmpty())
                db.setDatabaseName(where.database);
            if (!where.user.isEmpty())
                db.setUserName(where.user);
            QStringList opts = where.options;
            bool timeout = false;
            // A connect_timeout given with the location wins; the default from the options is
            // added only when there is none.
            for (const QString& o : opts)
                timeout = timeout || o.startsWith(QLatin1String("connect_timeout="));
            if (!timeout)
                opts << QStringLiteral("connect_timeout=%1").arg(options.connectTimeoutS);
            db.setConnectOptions(opts.join(QLatin1Char(';')));
        } else {
            db.setDatabaseName(where.sqlitePath);
            // This is how long, in milliseconds, SQLite itself waits for another connection's lock
            // before reporting it as busy.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.lockWaitMs));
        }
        if (!db.open()) {
            error = ErrorOf(db.lastError(), postgres);
            // No record has been looked at yet, so a failure to connect must not count as a
            // refusal of one. Failed would say just that, hence the change to Unavailable.
            if (error.kind == TRegistryError::TKind::Failed)
                error.kind = TRegistryError::TKind::Unavailable;
            error.text = where.Describe() + QStringLiteral(": ") + error.text;
            // `db` is still in scope here, so it is emptied by hand before Close removes the
            // connection.
            db = QSqlDatabase();
            Close();
            return false;
        }
        if (!postgres) {
            QSqlQuery wal(db);
            // With write-ahead logging, readers can carry on while another connection writes a
            // record.
            if (!wal.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
                error = ErrorOf(wal.lastError(), false);
                if (error.kind == TRegistryError::TKind::Failed)
                    error.kind = TRegistryError::TKind::Unavailable;
                error.text = where.Describe() + QStringLiteral(": ") + error.text;
                // A query holds on to its connection just as a handle does, so both are let go
                // before Close.
                wal = QSqlQuery();
                db = QSqlDatabase();
                Close();
                return false;
            }
            wal.finish();
            // In WAL mode this level syncs less often: a power cut may lose the latest commits but
            // does not corrupt the database.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        }
        int found = 0;
        QString text;
        // Passwords an older registry kept in the clear are sealed on the way.
        auto seal = [this](QByteArray& settings, QString& why) {
            // Asks for a key to be created if there is none yet. Without one the settings stay
            // untouched, and the migration gets false together with the reason.
            const TRegistryKey* key = Key(true, why);
            if (key)
                settings = SealSettingsSecrets(settings, *key);
            return key != nullptr;
        };
        const auto result = t3schema::Migrate(
            db, postgres, schemaTarget < 0 ? t3schema::Current : schemaTarget, found, text, seal);
        if (result != t3schema::TMigration::Done) {
            if (result == t3schema::TMigration::Newer) {
                error = {TRegistryError::TKind::Newer, text};
            } else {
                // A registry that cannot be opened is unavailable, whatever
                // the reason: its records wait, they are not refused.
                error.kind = text.contains(QLatin1String("locked"))
                                 ? TRegistryError::TKind::Locked
                                 : TRegistryError::TKind::Unavailable;
                error.text = text;
            }
            error.text = where.Describe() + QStringLiteral(": ") + error.text;
            db = QSqlDatabase();
            Close();
            return false;
        }
    }
    // Set only once the connection and the schema are both ready; until then Write turns every
    // record away as Unavailable.
    open_ = true;
    return true;
}

// Returns true only after COMMIT has succeeded; any statement that fails leads to ROLLBACK, so no
// part of a record stays behind. A record may be written again after an uncertain outcome:
// sessions, events and configurations are inserted by uid, and a uid already present is left as it
// is.
bool TUnitRegistry::Write(const TRegistryRecord& r, TRegistryError& error) {
    error = {};
    if (!open_) {
        error = {TRegistryError::TKind::Unavailable, QStringLiteral("the registry is not open")};
        return false;
    }
    // A password is sealed before anything is written; without a key the
    // record is refused rather than kept in the clear.
    QByteArray stored;
    // `stored` is the copy meant for the database. The record's own settings stay as they came,
    // because the comparison and the object number further down read from them.
    if (r.kind == TRegistryRecord::TKind::Event && r.event.hasSettings) {
        stored = r.event.settings;
        if (HasPlainSecrets(stored)) {
            QString why;
            const TRegistryKey* key = Key(true, why);
            if (!key) {
                error = {TRegistryError::TKind::Failed,
                         QStringLiteral("the GPRS passwords cannot be sealed (%1); the record "
                                        "is not kept")
                             .arg(why)};
                return false;
            }
            stored = SealSettingsSecrets(stored, *key);
        }
    }
    const bool postgres = Postgres();
    QSqlDatabase db = Db(name_);
    QSqlError failure;
    // Copies the error out, since the statement it came from is gone by the time it is examined.
    // After a failure the `ok` checks keep further statements from running, so the first cause is
    // the one reported.
    auto run = [&](TStatement& s) {
        if (s.Run())
            return true;
        failure = s.Error();
        return false;
    };
    {
        QSqlQuery begin(db);
        // BEGIN IMMEDIATE takes SQLite's write lock at once. A busy database is then noticed
        // before any work is done, and an event that first reads earlier configurations cannot get
        // stuck when it goes on to write.
        if (!begin.exec(postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"))) {
            // Nothing of the record was looked at: the database is not there
            // for it (gone, or locked).
            error = ErrorOf(begin.lastError(), postgres);
            if (error.kind == TRegistryError::TKind::Failed)
                error.kind = TRegistryError::TKind::Unavailable;
            return false;
        }
    }
    bool ok = true;
    switch (r.kind) {
        case TRegistryRecord::TKind::Start: {
            const TSessionStart& s = r.start;
            const QString started = RegistryTime(s.started);
            // Without an IMEI there is no row in units to maintain, but the session itself is
            // still recorded, with an empty imei.
            if (!s.imei.isEmpty()) {
                // Adds the unit or refreshes it. An empty field does not erase a known one: a
                // stored version stays when the new session reports "". The final WHERE lets a
                // session that is written late, but started before last_seen, change nothing here.
                TStatement unit(name_,
                                QStringLiteral("INSERT INTO units (imei, hardware, flash, version, "
                                               "first_seen, last_seen) VALUES (?, ?, ?, ?, ?, ?) "
                                               "ON CONFLICT (imei) DO UPDATE SET "
                                               "hardware = CASE WHEN excluded.hardware <> '' THEN "
                                               "excluded.hardware ELSE units.hardware END, "
                                               "flash = CASE WHEN excluded.flash <> '' THEN "
                                               "excluded.flash ELSE units.flash END, "
                                               "version = CASE WHEN excluded.version <> '' THEN "
                                               "excluded.version ELSE units.version END, "
                                               "last_seen = excluded.last_seen "
                                               "WHERE units.last_seen <= excluded.last_seen"));
                unit << s.imei << Text(s.hardware) << Text(s.flash) << Text(s.version) << started
                     << started;
                // The statement above sets first_seen only for a new unit, so a late record of an
                // older session moves the date back here.
                TStatement first(name_, QStringLiteral("UPDATE units SET first_seen = ? WHERE "
                                                       "imei = ? AND first_seen > ?"));
                first << started << s.imei << started;
                ok = run(unit) && run(first);
            }
            if (ok) {
                TStatement session(
                    name_, QStringLiteral("INSERT INTO sessions (uid, imei, started, link, phone, "
                                          "port, program, login, hardware, flash, version, host) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                          "ON CONFLICT (uid) DO NOTHING"));
                session << r.sessionUid << Text(s.imei) << started << Text(s.link) << Text(s.phone)
                        << Text(s.port) << Text(s.program) << Text(s.login) << Text(s.hardware)
                        << Text(s.flash) << Text(s.version) << Text(s.host);
                ok = run(session);
            }
            if (ok && !s.imei.isEmpty()) {
                // The strict comparison makes this the unit's latest session only if it is newer
                // than the one noted. With 10:00 noted, a late 09:00 changes nothing, and writing
                // the 10:00 start again does not reset its result or its problem count.
                TStatement last(name_, QStringLiteral("UPDATE units SET last_session = ?, "
                                                      "last_result = ?, last_problems = 0 WHERE "
                                                      "imei = ? AND (last_session IS NULL OR "
                                                      "last_session < ?)"));
                last << started << QString::fromLatin1(t3result::Open) << s.imei << started;
                ok = run(last);
            }
            break;
        }
        case TRegistryRecord::TKind::Event: {
            const TRegistryEvent& e = r.event;
            const QString at = RegistryTime(e.at);
            TStatement insert(name_, QStringLiteral("INSERT INTO events (uid, session_uid, imei, "
                                                    "at, seq, kind, result, detail) VALUES (?, ?, "
                                                    "?, ?, ?, ?, ?, ?) ON CONFLICT (uid) DO "
                                                    "NOTHING"));
            insert << e.uid << r.sessionUid << Text(r.imei) << at << r.seq << e.kind << e.result
                   << Json(e.detail);
            ok = run(insert);
            // Zero rows means the event was already there. Its problem is then not counted a
            // second time and its configuration is not handled again. The count must be read
            // before finish, which makes the query inactive.
            const bool inserted = ok && insert.Query().numRowsAffected() > 0;
            insert.Query().finish();
            if (ok && inserted && e.result != QLatin1String(t3result::Done) && !r.imei.isEmpty()) {
                // Any result other than Done counts as a problem, but only while the event's
                // session is the unit's latest. A late event of an earlier session does not add to
                // the newer session's count.
                TStatement problems(name_,
                                    QStringLiteral("UPDATE units SET last_problems = "
                                                   "last_problems + 1 WHERE imei = ? AND "
                                                   "last_session = (SELECT started FROM sessions "
                                                   "WHERE uid = ?)"));
                problems << r.imei << r.sessionUid;
                ok = run(problems);
            }
            if (ok && inserted && e.hasSettings) {
                // The unit's earlier configurations, newest first: each page
                // compares with the last record that held it.
                std::vector<QByteArray> earlier;
                QString previousUid;
                QStringList unknown;
                QString why;
                // No key is created here: a new one could not open what was sealed under another.
                // If none can be loaded, null is passed on and the comparison goes ahead without
                // it.
                const TRegistryKey* key = Key(false, why);
                if (!r.imei.isEmpty()) {
                    // Only strictly earlier records are read, newest first, which is the order
                    // DiffSettings relies on. The limit bounds the parsing; a section last seen
                    // more than 50 records ago counts as not held before.
                    TStatement prev(name_,
                                    QStringLiteral("SELECT event_uid, settings FROM "
                                                   "configurations WHERE imei = ? AND at < ? "
                                                   "ORDER BY at DESC LIMIT 50"));
                    prev << r.imei << at;
                    ok = run(prev);
                    while (ok && prev.Query().next()) {
                        // The uid kept is that of the newest earlier record, even when some
                        // sections end up compared with older ones.
                        if (previousUid.isEmpty())
                            previousUid = prev.Query().value(0).toString();
                        earlier.push_back(OpenSettingsSecrets(prev.Query().value(1).toByteArray(),
                                                              key, &unknown));
                    }
                    prev.Query().finish();
                }
                bool compared = false;
                // A password an earlier record holds under another key is
                // not compared: whether it changed is not known.
                QStringList state = unknown;
                // Entries the event lists under pageState join the ignored keys, which
                // DiffSettings matches in the form "section/key". An event without that list adds
                // nothing.
                for (const auto& v : e.detail.value(QStringLiteral("pageState")).toArray())
                    state << v.toString();
                // The comparison gets readable settings on both sides, since sealed text could
                // differ without a change of password. Its result carries the mask, so no password
                // enters the `changes` column.
                const auto differences = DiffSettings(earlier, e.settings, &compared, state);
                QJsonObject changes;
                // A JSON null says that there was nothing to compare with; Timeline turns it into
                // firstConfiguration.
                changes.insert(QStringLiteral("previous"),
                               compared ? QJsonValue(previousUid) : QJsonValue());
                // When no earlier record held any of the sections, DiffSettings reports every key
                // as new. An empty list is stored in that case, so a first configuration does not
                // look like a mass of changes.
                changes.insert(QStringLiteral("differences"),
                               compared ? DifferencesJson(differences) : QJsonArray());
                TStatement config(name_, QStringLiteral("INSERT INTO configurations (event_uid, "
                                                        "imei, at, pages, complete, settings, "
                                                        "changes) VALUES (?, ?, ?, ?, ?, ?, ?) "
                                                        "ON CONFLICT (event_uid) DO NOTHING"));
                // The sealed copy goes into the row, not e.settings. `complete` is stored as 1 or
                // 0, and ConfigurationAt selects on that 1.
                config << e.uid << Text(r.imei) << at << Text(e.pages.join(QLatin1Char(',')))
                       << (e.complete ? 1 : 0) << QVariant(stored) << Json(changes);
                ok = ok && run(config);
                const QString object = SettingsObjectNumber(e.settings);
                if (ok && e.complete && !object.isEmpty() && !r.imei.isEmpty()) {
                    // Only a complete configuration may set the unit's object number, and only if
                    // the present number does not come from a later record. One that arrives late
                    // therefore cannot bring back an old number.
                    TStatement number(name_, QStringLiteral("UPDATE units SET object_number = ?, "
                                                            "object_at = ? WHERE imei = ? AND "
                                                            "(object_at IS NULL OR object_at <= "
                                                            "?)"));
                    number << object << at << r.imei << at;
                    ok = run(number);
                }
            }
            break;
        }
        case TRegistryRecord::TKind::End: {
            const TSessionEnd& end = r.end;
            // Setting the same values again is harmless, so a repeated end needs no check. If the
            // session was never stored, no row matches and the record still counts as written.
            TStatement session(name_, QStringLiteral("UPDATE sessions SET ended = ?, result = ?, "
                                                     "reason = ? WHERE uid = ?"));
            session << RegistryTime(end.ended) << end.result << Text(end.reason) << r.sessionUid;
            ok = run(session);
            if (ok && !r.imei.isEmpty()) {
                // The unit shows the result of its latest session only; the end of an earlier one
                // changes just its own row in sessions.
                TStatement unit(name_, QStringLiteral("UPDATE units SET last_result = ? WHERE "
                                                      "imei = ? AND last_session = (SELECT "
                                                      "started FROM sessions WHERE uid = ?)"));
                unit << end.result << r.imei << r.sessionUid;
                ok = run(unit);
            }
            break;
        }
    }
    if (ok) {
        QSqlQuery commit(db);
        if (commit.exec(QStringLiteral("COMMIT")))
            return true;
        failure = commit.lastError();
    }
    error = ErrorOf(failure, postgres);
    // Ends the failed transaction so that the connection can begin the next one. Its own outcome
    // is not looked at, because the error to report has already been worked out.
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    if (postgres && error.kind == TRegistryError::TKind::Failed) {
        // A server that went away leaves errors of every kind behind; only a
        // connection that still answers can have refused the record itself.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT 1")))
            error.kind = TRegistryError::TKind::Unavailable;
    }
    return false;
}

namespace {

// UnitRowOf reads these columns by position, so the two must be changed together. The trailing
// space lets callers append their WHERE or ORDER BY.
const char* const UnitColumns =
    "SELECT imei, object_number, version, hardware, flash, last_session, last_result, "
    "last_problems FROM units ";

TUnitRow UnitRowOf(const QSqlQuery& r) {
    TUnitRow row;
    row.imei = r.value(0).toString();
    row.objectNumber = r.value(1).toString();
    row.version = r.value(2).toString();
    row.hardware = r.value(3).toString();
    row.flash = r.value(4).toString();
    row.lastSession = FromRegistryTime(r.value(5).toString());
    row.lastResult = r.value(6).toString();
    row.lastProblems = r.value(7).toInt();
    return row;
}

}  // namespace

bool TUnitRegistry::Units(std::vector<TUnitRow>& out, TRegistryError& error) {
    out.clear();
    error = {};
    // SQLite and PostgreSQL place NULL differently in a descending order. Sorting by "IS NULL"
    // first puts units without a session last on both, and the IMEI settles ties.
    TStatement q(name_, QString::fromLatin1(UnitColumns) +
                            QStringLiteral("ORDER BY last_session IS NULL, last_session DESC, "
                                           "imei"));
    // Rows are read once from first to last, so Qt need not keep earlier ones for going back. This
    // has to be set before the query runs.
    q.Query().setForwardOnly(true);
    if (!q.Run()) {
        error = ErrorOf(q.Error(), Postgres());
        return false;
    }
    while (q.Query().next())
        out.push_back(UnitRowOf(q.Query()));
    return true;
}

// Builds the timeline with three queries: the unit, its sessions by start time, then its events,
// each put into its session. If a later query fails, `out` still holds what the earlier ones read,
// so callers should go by the return value.
bool TUnitRegistry::Timeline(const QString& imei, TUnitTimeline& out, TRegistryError& error) {
    out = {};
    error = {};
    const bool postgres = Postgres();
    {
        TStatement q(name_, QString::fromLatin1(UnitColumns) + QStringLiteral("WHERE imei = ?"));
        q << imei;
        if (!q.Run()) {
            error = ErrorOf(q.Error(), postgres);
            return false;
        }
        // An unknown IMEI returns false with `error` still cleared, which sets it apart from a
        // failed query.
        if (!q.Query().next())
            return false;
        out.unit = UnitRowOf(q.Query());
    }
    // Maps a session's uid to its position in out.sessions. A position stays valid while the
    // vector grows, which a pointer would not.
    std::map<QString, std::size_t> index;
    {
        TStatement q(name_, QStringLiteral("SELECT uid, started, ended, link, phone, port, "
                                           "program, login, hardware, flash, version, result, "
                                           "reason, host FROM sessions WHERE imei = ? ORDER BY "
                                           "started, uid"));
        q << imei;
        q.Query().setForwardOnly(true);
        if (!q.Run()) {
            error = ErrorOf(q.Error(), postgres);
            return false;
        }
        QSqlQuery& r = q.Query();
        while (r.next()) {
            TTimelineSession s;
            s.uid = r.value(0).toString();
            s.start.imei = imei;
            s.start.started = FromRegistryTime(r.value(1).toString());
            s.ended = FromRegistryTime(r.value(2).toString());
            s.start.link = r.value(3).toString();
            s.start.phone = r.value(4).toString();
            s.start.port = r.value(5).toString();
            s.start.program = r.value(6).toString();
            s.start.login = r.value(7).toString();
            s.start.hardware = r.value(8).toString();
            s.start.flash = r.value(9).toString();
            s.start.version = r.value(10).toString();
            s.result = r.value(11).toString();
            s.reason = r.value(12).toString();
            s.start.host = r.value(13).toString();
            // Must come before the push_back: the size is then the position the session is about
            // to take, and its uid has not yet been moved away.
            index[s.uid] = out.sessions.size();
            out.sessions.push_back(std::move(s));
        }
    }
    // The left join keeps events without a configuration. The last column, c.event_uid, is NULL
    // for them, and that is what hasSettings goes by. Events at the same time are ordered by their
    // sequence number.
    TStatement q(name_, QStringLiteral("SELECT e.uid, e.session_uid, e.at, e.kind, e.result, "
                                       "e.detail, c.pages, c.complete, c.changes, c.event_uid "
                                       "FROM events e LEFT JOIN configurations c ON c.event_uid "
                                       "= e.uid WHERE e.imei = ? ORDER BY e.at, e.seq"));
    q << imei;
    q.Query().setForwardOnly(true);
    if (!q.Run()) {
        error = ErrorOf(q.Error(), postgres);
        return false;
    }
    QSqlQuery& r = q.Query();
    while (r.next()) {
        const auto it = index.find(r.value(1).toString());
        // An event whose session is not among those read for this IMEI has no place in the
        // timeline and is passed over.
        if (it == index.end())
            continue;
        TTimelineEvent e;
        e.uid = r.value(0).toString();
        e.at = FromRegistryTime(r.value(2).toString());
        e.kind = r.value(3).toString();
        e.result = r.value(4).toString();
        e.detail = JsonObject(r.value(5).toString());
        e.hasSettings = !r.value(9).isNull();
        if (e.hasSettings) {
            e.pages = r.value(6).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
            e.complete = r.value(7).toInt() != 0;
            const QJsonObject changes = JsonObject(r.value(8).toString());
            e.changes = DifferencesOf(changes.value(QStringLiteral("differences")).toArray());
            e.firstConfiguration = changes.value(QStringLiteral("previous")).isNull();
        }
        out.sessions[it->second].events.push_back(std::move(e));
    }
    return true;
}

namespace {

// ReadConfiguration depends on this column order. The join also means that a configuration is
// found only together with its event, which supplies the kind.
const char* const ConfigurationColumns =
    "SELECT c.event_uid, c.imei, c.at, e.kind, c.pages, c.complete, c.settings FROM "
    "configurations c JOIN events e ON e.uid = c.event_uid ";

// Copies the settings as stored, with sealed passwords still sealed; both callers run OpenSecrets
// on the result afterwards.
void ReadConfiguration(QSqlQuery& r, TRecordedConfiguration& out) {
    out.eventUid = r.value(0).toString();
    out.imei = r.value(1).toString();
    out.at = FromRegistryTime(r.value(2).toString());
    out.kind = r.value(3).toString();
    out.pages = r.value(4).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    out.complete = r.value(5).toInt() != 0;
    out.settings = r.value(6).toByteArray();
}

}  // namespace

// Returns false with a cleared error when no configuration has this uid, as distinct from a query
// that failed.
bool TUnitRegistry::Configuration(const QString& eventUid, TRecordedConfiguration& out,
                                  TRegistryError& error) {
    out = {};
    error = {};
    TStatement q(
        name_, QString::fromLatin1(ConfigurationColumns) + QStringLiteral("WHERE c.event_uid = ?"));
    q << eventUid;
    if (!q.Run()) {
        error = ErrorOf(q.Error(), Postgres());
        return false;
    }
    if (!q.Query().next())
        return false;
    ReadConfiguration(q.Query(), out);
    OpenSecrets(out);
    return true;
}

bool TUnitRegistry::ConfigurationAt(const QString& imei, const QDateTime& at,
                                    TRecordedConfiguration& out, TRegistryError& error) {
    out = {};
    error = {};
    // Finds the newest complete configuration at or before the given time. Records of single pages
    // are left out, since they would not show the unit's whole state.
    TStatement q(name_, QString::fromLatin1(ConfigurationColumns) +
                            QStringLiteral("WHERE c.imei = ? AND c.at <= ? AND c.complete = 1 "
                                           "ORDER BY c.at DESC LIMIT 1"));
    // An invalid time stands for now, which makes it a request for the latest complete
    // configuration.
    q << imei << RegistryTime(at.isValid() ? at : QDateTime::currentDateTimeUtc());
    if (!q.Run()) {
        error = ErrorOf(q.Error(), Postgres());
        return false;
    }
    if (!q.Query().next())
        return false;
    ReadConfiguration(q.Query(), out);
    OpenSecrets(out);
    return true;
}

// Loads the key on first use and keeps it, so later calls do not load it again. Open must have set
// where_ before, as the key file's path comes from there. The pointer refers to a member and must
// not outlive this object. Null means no key, with the reason in `error`.
const TRegistryKey* TUnitRegistry::Key(bool create, QString& error) {
    if (key_.Valid())
        return &key_;
    if (!key_.Load(where_.keyFile, create, error))
        return nullptr;
    return &key_;
}

// A key that cannot be loaded does not make the read fail: the reason is dropped and null is
// passed on. The caller has out.unknownSecrets to learn which passwords could not be opened.
void TUnitRegistry::OpenSecrets(TRecordedConfiguration& out) {
    QString why;
    const TRegistryKey* key = Key(false, why);
    out.settings = OpenSettingsSecrets(out.settings, key, &out.unknownSecrets);
}
