#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// An INI file with the semantics the program's files have always had:
// sections and keys match without regard to letter case, keys keep their
// order, texts on disk are Windows-1251. Values go in and out as QString.
//
// Nothing touches the disk until Save, which writes a temporary file in the
// same folder and renames it over the old one, so a crash never leaves half
// a file.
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
    // ownerOnly: a file created by this save is readable by its owner only
    // (it may hold page values, passwords among them); an existing file keeps
    // its mode. On failure `error` says why.
    bool Save(bool ownerOnly, QString* error = nullptr) const;

  private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
    QString path_;
    bool loaded_ = true;
};
