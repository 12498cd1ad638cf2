// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Settings files held in memory, for the unit registry: the pages saved as
// a settings file's bytes, and such bytes loaded back into the pages.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TformIncl;
class TIniFile;

// The bytes a settings file of these pages would hold (Windows-1251), as
// "Сохранить" writes them.
QByteArray PagesSettingsBytes(const std::vector<TformIncl*>& pages);
// The keys of those bytes that are the pages' own state rather than the
// unit's values (which alarm channels a list offers, say), as
// "section/key": a comparison of two configurations leaves them out.
QStringList PagesStateKeys(const std::vector<TformIncl*>& pages);

// A settings file's bytes as an INI file to read (in a private temporary
// file, gone with the returned object); null with `error` when it cannot be
// made.
std::unique_ptr<TIniFile> SettingsFromBytes(const QByteArray& settings, QString* error = nullptr);
