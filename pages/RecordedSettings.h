#pragma once

// Settings files held in memory, for the unit registry: the pages saved as
// a settings file's bytes, and such bytes loaded back into the pages.

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class TformIncl;
class TIniFile;

// The bytes a settings file of these pages would hold (Windows-1251), as
// "Сохранить" writes them.
QByteArray PagesSettingsBytes(const std::vector<TformIncl*>& pages);

// A settings file's bytes as an INI file to read (in a private temporary
// file, gone with the returned object); null with `error` when it cannot be
// made.
std::unique_ptr<TIniFile> SettingsFromBytes(const QByteArray& settings, QString* error = nullptr);
