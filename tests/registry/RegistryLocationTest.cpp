// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the registry lives, as a user writes it on the command line or in
// the settings: what reaches libpq, and what is refused before it can.
#include <gtest/gtest.h>

#include <QDir>

#include "registry/RegistryLocation.h"

namespace {

// Feeds location strings to TRegistryLocation::Parse and checks the fields or the refusal that
// come back, then checks how ChooseRegistry picks among its sources. The first two tests are
// tables walked by a loop: good URLs are compared field by field, bad ones by a fragment of the
// error text. The last test reuses one location and one error across its calls, so each check
// belongs to the call just above it.
struct TGood {
    const char* url;
    const char* host;
    int port;
    const char* database;
    const char* user;
    const char* options;
};

}  // namespace

TEST(RegistryLocation, PostgresUrlsReachLibpqFieldByField) {
    const TGood cases[] = {
        {"postgresql://t3@db.example:5433/workshop", "db.example", 5433, "workshop", "t3", ""},
        {"postgres://db.example/workshop", "db.example", -1, "workshop", "", ""},
        {"postgresql:///workshop?host=/run/postgresql", "/run/postgresql", -1, "workshop", "", ""},
        {"postgresql://%2Frun%2Fpostgresql/workshop", "/run/postgresql", -1, "workshop", "", ""},
        {"postgresql://[::1]:5432/t3", "::1", 5432, "t3", "", ""},
        {"postgresql:///?service=workshop", "", -1, "", "", "service=workshop"},
        {"postgresql://db/t3?sslmode=require&connect_timeout=3", "db", -1, "t3", "",
         "sslmode=require,connect_timeout=3"},
    };
    for (const TGood& c : cases) {
        TRegistryLocation loc;
        QString error;
        ASSERT_TRUE(TRegistryLocation::Parse(QString::fromLatin1(c.url), loc, error))
            << c.url << ": " << error.toStdString();
        EXPECT_EQ(loc.kind, TRegistryLocation::TKind::Postgres) << c.url;
        EXPECT_EQ(loc.host.toStdString(), c.host) << c.url;
        EXPECT_EQ(loc.port, c.port) << c.url;
        EXPECT_EQ(loc.database.toStdString(), c.database) << c.url;
        EXPECT_EQ(loc.user.toStdString(), c.user) << c.url;
        // The list is joined with commas so that one string in the table can hold it. A host
        // parameter moves into the host field and is not repeated here, while service stays an
        // option.
        EXPECT_EQ(loc.options.join(QLatin1Char(',')).toStdString(), c.options) << c.url;
    }
}

TEST(RegistryLocation, RefusesPasswordsAndWhatCouldAddKeywords) {
    struct TBad {
        const char* url;
        // Only a fragment of the error, so the wording around it may change but these words must
        // stay.
        const char* says;
    };
    const TBad cases[] = {
        // A password on a command line shows in ps and in the shell's history.
        {"postgresql://t3:secret@db/t3", "password"},
        {"postgresql://t3:@db/t3", "password"},
        {"postgresql://db/t3?password=secret", "password"},
        // QPSQL joins keywords unquoted: a blank or a quote would smuggle one in.
        {"postgresql://db/t3?sslmode=disable%20password=x", "letters, digits"},
        {"postgresql://db/t3?application_name=a'b", "letters, digits"},
        {"postgresql://db/t3?options=-c%20x=1", "is not one the registry takes"},
        {"postgresql://db%20host=evil/t3", "letters, digits"},
        {"postgresql://db:99999/t3", "port"},
        {"postgresql://a,b/t3", "several hosts"},
        {"mysql://db/t3", "no registry location"},
        {"registry.sqlite", "no registry location"},
        {"", "empty"},
    };
    for (const TBad& c : cases) {
        TRegistryLocation loc;
        QString error;
        // EXPECT rather than ASSERT, so one URL wrongly accepted does not hide the rows after it.
        EXPECT_FALSE(TRegistryLocation::Parse(QString::fromLatin1(c.url), loc, error)) << c.url;
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << c.url << ": " << error.toStdString();
        // Two rows carry this word as their password, so an error that quotes the URL back fails
        // here.
        EXPECT_FALSE(error.contains(QLatin1String("secret"))) << "the password is repeated";
    }
}

TEST(RegistryLocation, CommandLineThenSettingsThenTheDataFolder) {
    TRegistryLocation loc;
    QString error;
    // With both URLs empty the registry is a file named registry.sqlite in the data folder.
    ASSERT_TRUE(ChooseRegistry(false, {}, {}, QStringLiteral("/data/t3config"), loc, error));
    EXPECT_EQ(loc.kind, TRegistryLocation::TKind::Sqlite);
    EXPECT_EQ(loc.sqlitePath, QStringLiteral("/data/t3config/registry.sqlite"));

    ASSERT_TRUE(ChooseRegistry(false, {}, QStringLiteral("postgresql://db/t3"),
                               QStringLiteral("/d"), loc, error));
    EXPECT_EQ(loc.host, QStringLiteral("db"));

    // Both URLs are given and the command line wins. The third slash already belongs to the path,
    // which gives /tmp/r.sqlite.
    ASSERT_TRUE(ChooseRegistry(false, QStringLiteral("sqlite:///tmp/r.sqlite"),
                               QStringLiteral("postgresql://db/t3"), QStringLiteral("/d"), loc,
                               error));
    EXPECT_EQ(loc.sqlitePath, QStringLiteral("/tmp/r.sqlite"));

    // The switch wins over an explicit location, and it succeeds without a data folder.
    ASSERT_TRUE(ChooseRegistry(true, QStringLiteral("sqlite:///tmp/r.sqlite"), {}, {}, loc, error));
    EXPECT_FALSE(loc.Enabled());

    // The word none turns the registry off, whereas an empty setting falls through to the data
    // folder.
    ASSERT_TRUE(
        ChooseRegistry(false, {}, QStringLiteral("none"), QStringLiteral("/d"), loc, error));
    EXPECT_FALSE(loc.Enabled());

    // A password is refused in the settings too, and the prefix tells the user which entry to
    // correct.
    EXPECT_FALSE(ChooseRegistry(false, {}, QStringLiteral("postgresql://u:pw@db/t3"),
                                QStringLiteral("/d"), loc, error));
    EXPECT_TRUE(error.startsWith(QLatin1String("[Registry] Url: "))) << error.toStdString();
}
