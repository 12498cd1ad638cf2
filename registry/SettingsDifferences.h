// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Recorded settings files (the pages' sections, Windows-1251 text, keys
// matched without regard to letter case) read and compared without the
// pages themselves.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "registry/RegistryRecords.h"

// The two GPRS passwords: never shown, never stored in a comparison.
bool IsSecretSetting(const QString& section, const QString& key);
inline constexpr const char* SecretSettingMask = "********";

// The sections a settings file holds, in its order.
QStringList SettingsSections(const QByteArray& settings);
// One value (empty when the file lacks it).
QString SettingsValue(const QByteArray& settings, const QString& section, const QString& key);
// The object number the Common page saved (formCommon / etObjNum).
QString SettingsObjectNumber(const QByteArray& settings);

// What `after` holds otherwise than `before`, over the sections of `after`
// only (a record of one page says nothing about the others): each key whose
// value differs, each key `before` lacks and each key of those sections that
// `after` lacks. Secrets show as the mask, and only that they changed.
std::vector<TSettingsDifference> DiffSettings(const QByteArray& before, const QByteArray& after);
// The same against a unit's earlier records, newest first: each section of
// `after` against the newest of them that holds it (a read of one page
// stands between two reads of all). `compared`: whether any held one.
// `ignored`: keys left out ("section/key", letter case ignored).
std::vector<TSettingsDifference> DiffSettings(const std::vector<QByteArray>& earlier,
                                              const QByteArray& after, bool* compared = nullptr,
                                              const QStringList& ignored = {});
std::vector<TSettingsDifference> DiffSettings(const QByteArray& before, const QByteArray& after,
                                              const QStringList& ignored);

// The file as text to show (UTF-8), the passwords masked unless asked for.
QString SettingsForDisplay(const QByteArray& settings, bool showSecrets = false);
