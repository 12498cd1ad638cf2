// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "registry/RegistryKey.h"
#include "registry/RegistryLocation.h"
#include "registry/RegistryRecords.h"

// How long the registry waits for what is not there at once.
struct TRegistryOptions {
    // A SQLite file another program holds locked: wait this long, then give up.
    int lockWaitMs = 5000;
    // A PostgreSQL server that does not answer (unless the URL sets
    // connect_timeout itself).
    int connectTimeoutS = 5;
};

struct TRegistryError {
    enum class TKind {
        None,
        Locked,       // another program holds the SQLite file
        Unavailable,  // the database cannot be opened or reached
        Newer,        // a registry of a later version: left as it is
        Failed,       // a statement failed
    };
    TKind kind = TKind::None;
    QString text;

    bool Lasting() const { return kind == TKind::Newer; }
};

// One connection to the unit registry, on the thread that opened it (Qt's
// rule for database connections). Every value goes to the database as a
// bound parameter; no text from a unit or a file becomes part of a
// statement. Writes are idempotent: a record written twice (a retry after an
// answer that was lost) is kept once.
class TUnitRegistry {
  public:
    TUnitRegistry();
    ~TUnitRegistry();
    TUnitRegistry(const TUnitRegistry&) = delete;
    TUnitRegistry& operator=(const TUnitRegistry&) = delete;

    // Opens the database, creating it (a SQLite file readable by its owner
    // only, in write-ahead-log mode) and bringing its schema forward as
    // needed. `schemaTarget` below t3schema::Current builds an older schema
    // (for tests of the migration).
    bool Open(const TRegistryLocation& where, const TRegistryOptions& options,
              TRegistryError& error, int schemaTarget = -1);
    bool IsOpen() const;
    void Close();
    const TRegistryLocation& Location() const { return where_; }

    // One record in one transaction.
    bool Write(const TRegistryRecord& record, TRegistryError& error);

    // Every unit, the one with the latest session first.
    bool Units(std::vector<TUnitRow>& out, TRegistryError& error);
    // A unit's sessions and what each did, oldest first. False (with an
    // empty error) when the registry does not know the IMEI.
    bool Timeline(const QString& imei, TUnitTimeline& out, TRegistryError& error);
    // A recorded configuration by its event.
    bool Configuration(const QString& eventUid, TRecordedConfiguration& out, TRegistryError& error);
    // The unit's configuration as last recorded at or before `at` (a read,
    // a backup, or a write that went in whole); false with an empty error
    // when there is none.
    bool ConfigurationAt(const QString& imei, const QDateTime& at, TRecordedConfiguration& out,
                         TRegistryError& error);

    // The database connection's name (for tests that look inside).
    const QString& ConnectionName() const { return name_; }

  private:
    bool Postgres() const { return where_.kind == TRegistryLocation::TKind::Postgres; }
    // The passwords' key: null with `error` when there is none (made only
    // with `create`, for a record that holds a password).
    const TRegistryKey* Key(bool create, QString& error);
    void OpenSecrets(TRecordedConfiguration& out);

    TRegistryLocation where_;
    QString name_;
    bool open_ = false;
    TRegistryKey key_;
};

// Registry times: UTC, milliseconds, sortable as text.
QString RegistryTime(const QDateTime& t);
QDateTime FromRegistryTime(const QString& text);
