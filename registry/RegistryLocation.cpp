// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/RegistryLocation.h"

#include <QByteArray>
#include <QDir>
#include <QUrl>

namespace {

// libpq keywords a registry URL may carry besides host, port, database and
// user. A password is not among them, nor anything that runs code.
const char* const AllowedKeywords[] = {
    "service",  "sslmode",        "sslrootcert",     "sslcert",          "sslkey",
    "sslcrl",   "sslcompression", "connect_timeout", "application_name", "target_session_attrs",
    "passfile", "gssencmode",     "krbsrvname",
};

// What a value may hold. QPSQL joins the keywords into libpq's connection
// string without quoting them, so a blank, a quote or a backslash in a value
// could add keywords of its own: such a value is refused, not escaped.
bool PlainValue(const QString& v) {
    // Empty is refused here, so callers for which an empty value means "not given" must test for
    // that first. Letters are ASCII only, and a percent sign left after decoding is refused too.
    if (v.isEmpty())
        return false;
    for (const QChar ch : v) {
        const char16_t c = ch.unicode();
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                        (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-' ||
                        c == u'/' || c == u':' || c == u'+' || c == u'~';
        if (!ok)
            return false;
    }
    return true;
}

// Called on parts already split, so an encoded separator such as %26 or %3D stays part of its
// value.
QString Decoded(const QString& part) {
    return QUrl::fromPercentEncoding(part.toUtf8());
}

const QString PasswordAdvice = QStringLiteral(
    "give the password through the PostgreSQL password file (PGPASSFILE, else ~/.pgpass) or a "
    "service file (?service=NAME), never in the URL");

// Splits the URL by hand into user, host, port, database and options:
// "user@db:5433/units?sslmode=require" gives user "user", host "db", port 5433, database "units"
// and one option. The result is built in `loc` and copied to `out` only at the end, so a refused
// URL leaves `out` as it was.
bool ParsePostgres(const QString& url, TRegistryLocation& out, QString& error) {
    // Parse has already matched one of the two schemes, so the separator is there.
    const int schemeEnd = url.indexOf(QStringLiteral("://"));
    QString rest = url.mid(schemeEnd + 3);
    QString query;
    // The order of the cuts matters: fragment, then query, then path. A query value may hold
    // slashes, as in "db?sslrootcert=/etc/ca.pem", and would be taken for the path if the slash
    // were looked for first.
    const int fragment = rest.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        rest.truncate(fragment);
    const int q = rest.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        query = rest.mid(q + 1);
        rest.truncate(q);
    }
    const int slash = rest.indexOf(QLatin1Char('/'));
    QString authority = slash >= 0 ? rest.left(slash) : rest;
    const QString path = slash >= 0 ? rest.mid(slash + 1) : QString();

    TRegistryLocation loc;
    loc.kind = TRegistryLocation::TKind::Postgres;
    // The last @ ends the user part, so any earlier one falls into the user name, where the
    // character check at the end refuses it.
    const int at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        const QString userInfo = authority.left(at);
        authority = authority.mid(at + 1);
        // A colon is enough, even with nothing after it. The message leaves the URL out, so the
        // password is not repeated in it.
        if (userInfo.contains(QLatin1Char(':'))) {
            error = QStringLiteral("the registry URL holds a password; ") + PasswordAdvice;
            return false;
        }
        loc.user = Decoded(userInfo);
    }
    if (authority.contains(QLatin1Char(','))) {
        error = QStringLiteral("the registry URL names several hosts; name one");
        return false;
    }
    QString host = authority;
    // An IPv6 address stands in brackets because its own colons would be mistaken for the one
    // before the port.
    if (host.startsWith(QLatin1Char('['))) {
        const int close = host.indexOf(QLatin1Char(']'));
        if (close < 0) {
            error = QStringLiteral("the registry URL's host is not closed by ]");
            return false;
        }
        // For "[::1]:5433" the host becomes "::1" and the tail ":5433"; `authority` is reused to
        // carry that tail, and its first character is skipped when the port is read.
        const QString tail = host.mid(close + 1);
        host = host.mid(1, close - 1);
        if (tail.startsWith(QLatin1Char(':')))
            authority = tail;
        else if (!tail.isEmpty()) {
            error = QStringLiteral("the registry URL has something after its host: ") + tail;
            return false;
        } else
            authority.clear();
        if (!authority.isEmpty()) {
            bool ok = false;
            loc.port = authority.mid(1).toInt(&ok);
            // A colon with no digits after it fails here as well, since an empty string is not a
            // number.
            if (!ok) {
                error = QStringLiteral("the registry URL's port is not a number");
                return false;
            }
        }
    } else {
        const int colon = host.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            bool ok = false;
            loc.port = host.mid(colon + 1).toInt(&ok);
            if (!ok) {
                error = QStringLiteral("the registry URL's port is not a number");
                return false;
            }
            host.truncate(colon);
        }
        host = Decoded(host);
    }
    loc.host = host;
    // Everything after the first slash, further slashes included; empty when the URL names no
    // database.
    loc.database = Decoded(path);

    // Empty items, as from a doubled or trailing &, are skipped.
    for (const QString& item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const int eq = item.indexOf(QLatin1Char('='));
        // The keyword is decoded before it is compared, so a percent-encoded spelling of
        // "password" is refused like the plain one. An item without = has an empty value.
        const QString key = Decoded(eq >= 0 ? item.left(eq) : item);
        const QString value = eq >= 0 ? Decoded(item.mid(eq + 1)) : QString();
        if (key == QLatin1String("password")) {
            error = QStringLiteral("the registry URL holds a password; ") + PasswordAdvice;
            return false;
        }
        // The query comes after the authority and path and replaces what they gave; of two equal
        // keywords here the last one wins. This is also how a socket folder is named as the host,
        // since a slash is allowed in the value.
        if (key == QLatin1String("host"))
            loc.host = value;
        else if (key == QLatin1String("port")) {
            bool ok = false;
            loc.port = value.toInt(&ok);
            if (!ok) {
                error = QStringLiteral("the registry URL's port is not a number");
                return false;
            }
        } else if (key == QLatin1String("dbname"))
            loc.database = value;
        else if (key == QLatin1String("user"))
            loc.user = value;
        else {
            bool known = false;
            // An exact match, case included. Only keywords from the list go further, so the
            // keyword itself needs no character check.
            for (const char* k : AllowedKeywords)
                known = known || key == QLatin1String(k);
            if (!known) {
                error = QStringLiteral(
                            "the registry URL's keyword \"%1\" is not one the registry "
                            "takes (service, sslmode, connect_timeout, ...)")
                            .arg(key);
                return false;
            }
            // Unlike host, database and user, an option may not be empty: "sslmode=" is refused.
            if (!PlainValue(value)) {
                error = QStringLiteral(
                            "the registry URL's %1 must be letters, digits and . _ - "
                            "/ : + ~ only")
                            .arg(key);
                return false;
            }
            loc.options << key + QLatin1Char('=') + value;
        }
    }
    // The value -1 stands for no port given and skips the check; Describe leaves such a port out.
    // The check waits until here so that it covers a port from either place in the URL.
    if (loc.port != -1 && (loc.port < 1 || loc.port > 65535)) {
        error = QStringLiteral("the registry URL's port must be from 1 to 65535");
        return false;
    }
    // Checked after the query, so values from both places and in decoded form are covered. An
    // empty field is allowed and means not given.
    for (const QString* field : {&loc.host, &loc.database, &loc.user})
        if (!field->isEmpty() && !PlainValue(*field)) {
            error = QStringLiteral(
                "the registry URL's host, database and user must be letters, "
                "digits and . _ - / : + ~ only");
            return false;
        }
    out = loc;
    return true;
}

}  // namespace

// Takes the path as it stands; Parse makes it absolute and clean before calling this.
TRegistryLocation TRegistryLocation::Sqlite(const QString& path) {
    TRegistryLocation loc;
    loc.kind = TKind::Sqlite;
    loc.sqlitePath = path;
    return loc;
}

// Text for people, not a URL to parse again: parts that are not set are left out, except that a
// missing host is shown as "(default host)".
QString TRegistryLocation::Describe() const {
    switch (kind) {
        case TKind::None:
            return QStringLiteral("no registry");
        case TKind::Sqlite:
            return QStringLiteral("SQLite ") + sqlitePath;
        case TKind::Postgres: {
            QString text = QStringLiteral("PostgreSQL ");
            if (!user.isEmpty())
                text += user + QLatin1Char('@');
            text += host.isEmpty() ? QStringLiteral("(default host)") : host;
            if (port > 0)
                text += QLatin1Char(':') + QString::number(port);
            if (!database.isEmpty())
                text += QLatin1Char('/') + database;
            if (!options.isEmpty())
                text += QLatin1Char('?') + options.join(QLatin1Char('&'));
            return text;
        }
    }
    return {};
}

// Tries "none", the PostgreSQL schemes, "sqlite:" and then bare paths, and sets `out` only when it
// returns true. Blanks around the text are dropped, and the scheme names and "none" match in any
// case.
bool TRegistryLocation::Parse(const QString& given, TRegistryLocation& out, QString& error) {
    const QString url = given.trimmed();
    error.clear();
    if (url.isEmpty()) {
        error = QStringLiteral("the registry URL is empty");
        return false;
    }
    if (url.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
        out = TRegistryLocation{};
        return true;
    }
    if (url.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        url.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return ParsePostgres(url, out, error);
    QString path;
    if (url.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        // Drops the 7 characters of "sqlite:", so "sqlite:data/r.db" gives the relative path
        // "data/r.db".
        path = url.mid(7);
        if (path.startsWith(QLatin1String("//")))
            path = path.mid(2);  // sqlite:///abs/path
    } else if (url.startsWith(QLatin1Char('/')) || url.startsWith(QLatin1String("./")) ||
               url.startsWith(QLatin1String("../"))) {
        path = url;
    } else {
        // A bare file name such as "r.db" ends here, as a path must begin with /, ./ or ../. Text
        // with an @ may be a mistyped URL with a password in it, so it is not repeated in the
        // message.
        error = QStringLiteral(
                    "\"%1\" is no registry location: give postgresql://..., "
                    "sqlite:PATH, a file path, or none")
                    .arg(url.contains(QLatin1Char('@')) ? QStringLiteral("(the URL)") : url);
        return false;
    }
    if (path.isEmpty()) {
        error = QStringLiteral("the registry's SQLite file is not named");
        return false;
    }
    // A relative path is fixed against the current folder now, so a later change of folder does
    // not move the registry: "./x/../r.db" in /tmp becomes "/tmp/r.db".
    out = Sqlite(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    return true;
}

// The first source that applies decides: the off switch, the command line, the settings, then a
// file in the data folder. A bad URL is an error and does not fall through to the next source, so
// records do not end up in a registry nobody asked for.
bool ChooseRegistry(bool switchedOff, const QString& commandLineUrl, const QString& settingsUrl,
                    const QString& dataDir, TRegistryLocation& out, QString& error) {
    error.clear();
    if (switchedOff) {
        out = TRegistryLocation{};
        return true;
    }
    if (!commandLineUrl.trimmed().isEmpty())
        return TRegistryLocation::Parse(commandLineUrl, out, error);
    if (!settingsUrl.trimmed().isEmpty()) {
        if (TRegistryLocation::Parse(settingsUrl, out, error))
            return true;
        // Names the setting, so the user can tell a bad entry there from a bad command line.
        error = QStringLiteral("[Registry] Url: ") + error;
        return false;
    }
    out = TRegistryLocation::Sqlite(dataDir + QStringLiteral("/registry.sqlite"));
    return true;
}
