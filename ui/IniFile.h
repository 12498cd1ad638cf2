// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "link/AtomicFile.h"

// An INI file with the semantics the program's files have always had:
// sections and keys match without regard to letter case, keys keep their
// order, texts on disk are Windows-1251. Values go in and out as QString.
//
// Nothing touches the disk until Save, which writes the file as every file
// of the program is written (WriteFileAtomically): a crash or a full disk
// never leaves half a file, and a failed save leaves the old one as it was.
class TIniFile {
  public:
    // Loads the file if it exists; a missing or unreadable file reads as empty.
    explicit TIniFile(const QString& path);
    // The text `bytes` (Windows-1251) as the file at `path`, which is not read.
    TIniFile(const QString& path, const QByteArray& bytes);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const QString& Path() const { return path_; }
    // False when the file existed but could not be read (permissions, a folder).
    bool Loaded() const { return loaded_; }

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // The sections, and the keys of one section, in the order of the file
    // (then in the order they were first written).
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // An integer that does not parse yields the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // "1"/"0" on disk; any non-zero integer is true, anything unparsable the default.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    // The text Save would write (Windows-1251 bytes).
    QByteArray Bytes() const;
    // `access` says who may read the file (a settings file that holds the
    // GPRS passwords is Private). On failure `error` says why.
    bool Save(TFileAccess access, QString* error = nullptr) const;

  private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
    QString path_;
    bool loaded_ = true;
};
