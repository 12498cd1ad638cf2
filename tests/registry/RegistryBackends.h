// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two databases every registry test runs on: a SQLite file in a
// temporary folder, and a PostgreSQL server of the test's own.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "registry/RegistryLocation.h"
#include "registry/UnitRegistry.h"
#include "tests/support/PgServer.h"

enum class TBackend { Sqlite, Postgres };

inline std::string BackendName(const ::testing::TestParamInfo<TBackend>& info) {
    return info.param == TBackend::Sqlite ? "Sqlite" : "Postgres";
}

class TRegistryBackend : public ::testing::TestWithParam<TBackend> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        if (GetParam() == TBackend::Postgres) {
            pg_ = std::make_unique<TPgServer>();
            ASSERT_TRUE(pg_->Ready()) << pg_->Error().toStdString();
            QString error;
            ASSERT_TRUE(TRegistryLocation::Parse(pg_->Url(), location_, error))
                << error.toStdString();
        } else {
            location_ = TRegistryLocation::Sqlite(dir_.filePath(QStringLiteral("registry.sqlite")));
        }
        location_.keyFile = dir_.filePath(QStringLiteral("registry.key"));
    }

    const TRegistryLocation& Location() const { return location_; }
    // Another key for the passwords (another machine's, or none).
    void UseKeyFile(const QString& path) { location_.keyFile = path; }
    TPgServer& Server() { return *pg_; }
    bool Postgres() const { return GetParam() == TBackend::Postgres; }
    QString Dir() const { return dir_.path(); }

    // A registry opened on this backend, or a failed assertion.
    std::unique_ptr<TUnitRegistry> OpenRegistry(int schemaTarget = -1) {
        auto r = std::make_unique<TUnitRegistry>();
        TRegistryError error;
        EXPECT_TRUE(r->Open(location_, TRegistryOptions{}, error, schemaTarget))
            << error.text.toStdString();
        return r;
    }

    // A statement straight on the registry's connection; its first value.
    static QVariant Sql(TUnitRegistry& r, const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(r.ConnectionName(), false));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }

  private:
    QTemporaryDir dir_;
    std::unique_ptr<TPgServer> pg_;
    TRegistryLocation location_;
};

inline QDateTime At(int minutes) {
    return QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC).addSecs(60LL * minutes);
}
