// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/RegistrySchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <iterator>
#include <utility>
#include <vector>

#include "registry/SealedSettings.h"

namespace t3schema {

namespace {

// Statements of each step; {blob} is the binary type of the database.
const char* const Version1[] = {
    "CREATE TABLE registry_schema (version INTEGER NOT NULL)",
    "INSERT INTO registry_schema (version) VALUES (0)",
    "CREATE TABLE units ("
    " imei TEXT PRIMARY KEY,"
    " hardware TEXT NOT NULL DEFAULT '',"
    " flash TEXT NOT NULL DEFAULT '',"
    " version TEXT NOT NULL DEFAULT '',"
    " object_number TEXT NOT NULL DEFAULT '',"
    " object_at TEXT,"
    " first_seen TEXT NOT NULL,"
    " last_seen TEXT NOT NULL,"
    " last_session TEXT,"
    " last_result TEXT NOT NULL DEFAULT '',"
    " last_problems INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE sessions ("
    " uid TEXT PRIMARY KEY,"
    " imei TEXT NOT NULL DEFAULT '',"
    " started TEXT NOT NULL,"
    " ended TEXT,"
    " link TEXT NOT NULL DEFAULT '',"
    " phone TEXT NOT NULL DEFAULT '',"
    " port TEXT NOT NULL DEFAULT '',"
    " program TEXT NOT NULL DEFAULT '',"
    " login TEXT NOT NULL DEFAULT '',"
    " hardware TEXT NOT NULL DEFAULT '',"
    " flash TEXT NOT NULL DEFAULT '',"
    " version TEXT NOT NULL DEFAULT '',"
    " result TEXT NOT NULL DEFAULT 'open',"
    " reason TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX sessions_by_unit ON sessions (imei, started)",
    "CREATE TABLE events ("
    " uid TEXT PRIMARY KEY,"
    " session_uid TEXT NOT NULL,"
    " imei TEXT NOT NULL DEFAULT '',"
    " at TEXT NOT NULL,"
    " seq INTEGER NOT NULL,"
    " kind TEXT NOT NULL,"
    " result TEXT NOT NULL,"
    " detail TEXT NOT NULL)",
    "CREATE INDEX events_by_unit ON events (imei, at)",
    "CREATE TABLE configurations ("
    " event_uid TEXT PRIMARY KEY,"
    " imei TEXT NOT NULL DEFAULT '',"
    " at TEXT NOT NULL,"
    " pages TEXT NOT NULL,"
    " complete INTEGER NOT NULL,"
    " settings {blob} NOT NULL,"
    " changes TEXT NOT NULL)",
    "CREATE INDEX configurations_by_unit ON configurations (imei, at)",
};

// Rows may already exist in sessions when this step runs, so the new NOT NULL column carries a
// default: without one SQLite refuses the ALTER, and PostgreSQL fails as soon as the table has a
// row. Sessions recorded before the step get an empty host.
const char* const Version2[] = {
    "ALTER TABLE sessions ADD COLUMN host TEXT NOT NULL DEFAULT ''",
    "CREATE INDEX units_by_last_session ON units (last_session)",
};

// Version 3 changes values, not tables: done in code.
const char* const* const Version3 = nullptr;

// {time} is a time the server compares (a lease against its own clock).
const char* const Version4[] = {
    "CREATE TABLE fleet_lists ("
    " name TEXT PRIMARY KEY,"
    " created {time} NOT NULL,"
    " created_by TEXT NOT NULL)",
    "CREATE TABLE fleet_units ("
    " list_name TEXT NOT NULL REFERENCES fleet_lists (name) ON DELETE CASCADE,"
    " seq INTEGER NOT NULL,"
    " called INTEGER NOT NULL,"
    " unit_key TEXT NOT NULL,"
    " state TEXT NOT NULL DEFAULT 'waiting',"
    " taken_by TEXT NOT NULL DEFAULT '',"
    " lease_until {time},"
    " queued {time} NOT NULL,"
    " attempts INTEGER NOT NULL DEFAULT 0,"
    " calls INTEGER NOT NULL DEFAULT 0,"
    " imei TEXT NOT NULL DEFAULT '',"
    " line TEXT NOT NULL DEFAULT '',"
    " exit_code INTEGER NOT NULL DEFAULT -1,"
    " seconds DOUBLE PRECISION NOT NULL DEFAULT 0,"
    " files TEXT NOT NULL DEFAULT '',"
    " reason TEXT NOT NULL DEFAULT '',"
    " finished {time},"
    " PRIMARY KEY (list_name, called, unit_key))",
    "CREATE INDEX fleet_units_by_turn ON fleet_units (list_name, called, state, queued, seq)",
};

// One migration step. The count travels beside the pointer because an array's length is lost once
// it is held as a pointer; with a count of 0 the pointer is not read, which lets a step have no
// statements at all.
struct TStep {
    const char* const* statements;
    int count;
};

// The position is the meaning: entry 0 brings a database to version 1, entry 3 to version 4. A
// database runs just the steps above its recorded version, so a change to an older entry does not
// reach registries already past it; a change to the tables needs a new entry at the end.
const TStep Steps[] = {
    {Version1, static_cast<int>(std::size(Version1))},
    {Version2, static_cast<int>(std::size(Version2))},
    {Version3, 0},
    {Version4, static_cast<int>(std::size(Version4))},
};
// Migrate indexes Steps[version - 1] for versions up to Current, so this also keeps that index
// inside the array. Raising Current without adding a step, or the reverse, stops the build.
static_assert(std::size(Steps) == Current, "one step for each version");

// Runs one statement without parameters. A failure only fills `error`; rolling back is left to the
// caller.
bool Exec(QSqlDatabase& db, const QString& sql, QString& error) {
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    error = q.lastError().text();
    return false;
}

// 0 when the database has no registry yet.
bool ReadVersion(QSqlDatabase& db, bool postgres, int& version, QString& error) {
    QSqlQuery q(db);
    // The catalogue is asked first instead of simply trying to read the table: in PostgreSQL a
    // failed statement aborts the transaction, and the steps that build a new registry could then
    // not run in it. current_schema() is where an unqualified CREATE TABLE puts its tables, so a
    // registry in another schema is not mistaken for this one.
    const QString exists = postgres
                               ? QStringLiteral(
                                     "SELECT COUNT(*) FROM information_schema.tables WHERE "
                                     "table_schema = current_schema() AND table_name = "
                                     "'registry_schema'")
                               : QStringLiteral(
                                     "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                     "name = 'registry_schema'");
    if (!q.exec(exists) || !q.next()) {
        error = q.lastError().text();
        return false;
    }
    if (q.value(0).toInt() == 0) {
        version = 0;
        return true;
    }
    QSqlQuery v(db);
    // Step 1 inserts a single row and Migrate updates it in place, so MAX simply reads that row.
    if (!v.exec(QStringLiteral("SELECT MAX(version) FROM registry_schema")) || !v.next()) {
        error = v.lastError().text();
        return false;
    }
    version = v.value(0).toInt();
    return true;
}

// Every recorded settings file that still holds a password in the clear.
bool SealStoredSecrets(QSqlDatabase& db, const TSealSettings& seal, QString& error) {
    // Filled completely before the first UPDATE, so that no row is changed while the SELECT over
    // the same table is still being read. The inner block ends that query before the updates
    // begin.
    std::vector<std::pair<QString, QByteArray>> plain;
    {
        QSqlQuery q(db);
        // The rows are read once, in order; forward-only spares Qt from caching every settings
        // file in memory.
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT event_uid, settings FROM configurations"))) {
            error = q.lastError().text();
            return false;
        }
        while (q.next()) {
            const QByteArray settings = q.value(1).toByteArray();
            if (HasPlainSecrets(settings))
                plain.emplace_back(q.value(0).toString(), settings);
        }
    }
    for (auto& [uid, settings] : plain) {
        QString why;
        // `seal` may be an empty function, and calling one throws, hence the test before the call;
        // `why` then stays empty and the message says "no key". This is reached only for files
        // with a plain password, so a registry without any passes version 3 with no key at hand.
        if (!seal || !seal(settings, why)) {
            error = QStringLiteral(
                        "the GPRS passwords of the recorded configurations cannot be "
                        "sealed (%1)")
                        .arg(why.isEmpty() ? QStringLiteral("no key") : why);
            return false;
        }
        QSqlQuery u(db);
        u.prepare(QStringLiteral("UPDATE configurations SET settings = ? WHERE event_uid = ?"));
        // `settings` refers to the element in `plain`, which `seal` has just changed in place, so
        // the sealed bytes are what gets bound.
        u.addBindValue(settings);
        u.addBindValue(uid);
        if (!u.exec()) {
            error = u.lastError().text();
            return false;
        }
    }
    return true;
}

}  // namespace

// The version is read only after the lock is held, and every step and version update shares one
// transaction that is committed at the end. A target at or below the found version runs no step
// and still returns Done.
TMigration Migrate(QSqlDatabase& db, bool postgres, int target, int& found, QString& error,
                   const TSealSettings& seal) {
    error.clear();
    found = 0;
    // Two programs opening a new registry at once must not both build it:
    // SQLite takes its write lock at once, PostgreSQL an advisory lock that
    // ends with the transaction.
    if (!Exec(db, postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), error))
        return TMigration::Failed;
    // Leaves `error` as the failed call set it, since a rollback's own result is not looked at.
    // The rollback also lets go of the SQLite write lock or the PostgreSQL advisory lock.
    auto fail = [&] {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return TMigration::Failed;
    };
    // Programs exclude each other only if they ask for the same number, so it has to stay the same
    // from one release to the next. A program that waited here reads the version afterwards and
    // finds the steps the other one committed.
    if (postgres && !Exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(3620260026)"), error))
        return fail();
    if (!ReadVersion(db, postgres, found, error))
        return fail();
    // Comes before any step, so nothing has been written when the transaction is dropped. `found`
    // keeps the newer version for the caller.
    if (found > Current) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        error = QStringLiteral(
                    "the registry has schema version %1; this program knows versions "
                    "up to %2 (use a newer T3config with it; nothing was changed)")
                    .arg(found)
                    .arg(Current);
        return TMigration::Newer;
    }
    const QString blob = postgres ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    const QString time = postgres ? QStringLiteral("TIMESTAMPTZ") : QStringLiteral("TEXT");
    // With found 2 and target 4 this runs steps 3 and 4; with found 0 it runs from step 1. The
    // bound on Current keeps a larger target from reading past Steps.
    for (int version = found + 1; version <= target && version <= Current; ++version) {
        const TStep& step = Steps[version - 1];
        // Version 3 has no statements, so this call is its whole work. It shares the transaction
        // with the version update below: a database marked 3 has had its passwords sealed, and a
        // missing key leaves it at the version it had.
        if (version == 3 && !SealStoredSecrets(db, seal, error)) {
            error = QStringLiteral("schema version %1: %2").arg(version).arg(error);
            return fail();
        }
        for (int i = 0; i < step.count; ++i) {
            QString sql = QString::fromLatin1(step.statements[i]);
            // Statements without a placeholder pass through unchanged. SQLite has no time type of
            // its own, so {time} becomes TEXT there.
            sql.replace(QStringLiteral("{blob}"), blob);
            sql.replace(QStringLiteral("{time}"), time);
            if (!Exec(db, sql, error)) {
                error = QStringLiteral("schema version %1: %2").arg(version).arg(error);
                return fail();
            }
        }
        // Holds for step 1 too, because that step has just created the table with a row of version
        // 0; an UPDATE on an empty table would succeed and record nothing.
        QSqlQuery set(db);
        set.prepare(QStringLiteral("UPDATE registry_schema SET version = ?"));
        set.addBindValue(version);
        if (!set.exec()) {
            error = set.lastError().text();
            return fail();
        }
    }
    if (!Exec(db, QStringLiteral("COMMIT"), error))
        return fail();
    return TMigration::Done;
}

}  // namespace t3schema
