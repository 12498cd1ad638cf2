// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Where the unit registry lives: a SQLite file on this machine (the
// default), or a PostgreSQL database that a workshop's machines share.
//
// A PostgreSQL password is never part of a location: libpq finds it itself
// in the password file (PGPASSFILE, else ~/.pgpass) or in a service file
// (PGSERVICEFILE, ~/.pg_service.conf), so it never shows on a command line,
// in a settings file or in a message.
struct TRegistryLocation {
    enum class TKind { None, Sqlite, Postgres };

    TKind kind = TKind::None;
    QString sqlitePath;
    // PostgreSQL: what QPSQL hands to libpq. Empty fields are left to libpq
    // (its environment variables, the service file, its defaults).
    QString host;  // a host name, an address, or a Unix socket folder
    int port = -1;
    QString database;
    QString user;
    // Further libpq keywords ("service=workshop", "sslmode=require"), each
    // checked against a short list and a plain character set.
    QStringList options;

    // The key the GPRS passwords are sealed with (TRegistryKey), made on
    // first need; not part of where the registry is.
    QString keyFile;

    bool Enabled() const { return kind != TKind::None; }
    // For messages: "SQLite /home/x/.local/share/t3config/registry.sqlite",
    // "PostgreSQL t3@db.example:5432/t3registry".
    QString Describe() const;

    static TRegistryLocation Sqlite(const QString& path);
    // A location written as
    //   postgresql://[user@][host][:port][/database][?keyword=value&...]
    //   (postgres:// too; a socket folder as ?host=/run/postgresql or
    //   percent-encoded in place of the host)
    //   sqlite:PATH, or a file path beginning with / or ./
    //   none (no registry)
    // False, with `error` saying why, for anything else, and for a URL that
    // holds a password: that belongs in the password or service file.
    static bool Parse(const QString& url, TRegistryLocation& out, QString& error);
};

// The registry a front end uses: none when it is switched off
// (--no-registry), else the location given on the command line, else the
// one in the program's settings ([Registry] Url), else registry.sqlite in
// the data folder. False, with `error`, when the location given is unusable.
bool ChooseRegistry(bool switchedOff, const QString& commandLineUrl, const QString& settingsUrl,
                    const QString& dataDir, TRegistryLocation& out, QString& error);
