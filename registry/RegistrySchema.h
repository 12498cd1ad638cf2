// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QSqlDatabase;

// The registry's tables and their versions. A database carries the version
// it was built to in registry_schema; opening one brings it forward step by
// step, all steps in one transaction (so a failure leaves it as it was), and
// refuses one of a newer version without touching it.
//
//   1  units, sessions, events, configurations
//   2  sessions.host: which machine ran the session (for a registry that
//      several workshop machines share)
//   3  the GPRS passwords in configurations.settings sealed (no table
//      changes; the stored text of each value becomes "enc1:...")
//   4  fleet_lists, fleet_units: the unit lists that fleet runs on several
//      machines work through together
namespace t3schema {

inline constexpr int Current = 4;

// Seals the passwords of one recorded settings file in place; false with
// `error` when it cannot (no key), which fails the step.
using TSealSettings = std::function<bool(QByteArray& settings, QString& error)>;

enum class TMigration {
    Done,    // the database is at `target` now
    Newer,   // it is of a later version than this program knows: untouched
    Failed,  // a step failed and was rolled back
};

// Brings the database to `target` (Current unless a test asks for an older
// one). `found` is the version it had.
TMigration Migrate(QSqlDatabase& db, bool postgres, int target, int& found, QString& error,
                   const TSealSettings& seal);

}  // namespace t3schema
