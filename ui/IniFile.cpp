// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/IniFile.h"

#include <QFile>

#include <SimpleIni.h>

#include "link/AtomicFile.h"
#include "link/Cp1251.h"

// Keeps an INI file in memory as Windows-1251 bytes in SimpleIni and shows it to callers as
// QString. Names and values pass through Bytes1251 on the way in and FromBytes1251 on the way out.
// The constructors load the whole text, reads and writes then work on that copy, and Save hands
// the bytes to WriteFileAtomically.
struct TIniFile::TImpl {
    CSimpleIniA ini;  // the case-insensitive kind
};

namespace {

std::string Bytes1251(const QString& text) {
    return Utf8ToCp1251(text.toStdString());
}

QString FromBytes1251(const char* bytes) {
    return bytes ? QString::fromStdString(Cp1251ToUtf8(bytes)) : QString();
}

// Leaves `out` alone on failure. A number too large for int, such as 3000000000, fails like a word
// does.
bool ParseInt(const QString& text, int& out) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        out = v;
    return ok;
}

}  // namespace

TIniFile::TIniFile(const QString& path) : impl_(std::make_unique<TImpl>()), path_(path) {
    // Set before loading, as they steer the parsing: bytes are not taken for UTF-8, and a repeated
    // key holds one value. Without spaces a line is written "key=value".
    impl_->ini.SetUnicode(false);
    impl_->ini.SetMultiKey(false);
    impl_->ini.SetSpaces(false);
    QFile file(path);
    // loaded_ stays true here, so a file yet to be created is told apart from one that cannot be
    // read.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        loaded_ = false;
        return;
    }
    const QByteArray data = file.readAll();
    // SimpleIni's errors are negative, while some of its success codes are above zero.
    loaded_ = impl_->ini.LoadData(data.constData(), static_cast<size_t>(data.size())) >= 0;
}

TIniFile::TIniFile(const QString& path, const QByteArray& bytes)
    : impl_(std::make_unique<TImpl>()), path_(path) {
    impl_->ini.SetUnicode(false);
    impl_->ini.SetMultiKey(false);
    impl_->ini.SetSpaces(false);
    loaded_ = impl_->ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size())) >= 0;
}

// Stands here because TImpl is complete in this file alone.
TIniFile::~TIniFile() = default;

bool TIniFile::SectionExists(const QString& section) const {
    return impl_->ini.SectionExists(Bytes1251(section).c_str());
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return impl_->ini.KeyExists(Bytes1251(section).c_str(), Bytes1251(key).c_str());
}

namespace {

// Sorts by load order, since SimpleIni does not list names in the order of the file. The entries
// point into the INI data, so the names are copied out as QString.
QStringList Names(CSimpleIniA::TNamesDepend names) {
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto& n : names)
        out << FromBytes1251(n.pItem);
    return out;
}

}  // namespace

QStringList TIniFile::Sections() const {
    CSimpleIniA::TNamesDepend names;
    impl_->ini.GetAllSections(names);
    return Names(names);
}

QStringList TIniFile::Keys(const QString& section) const {
    CSimpleIniA::TNamesDepend names;
    impl_->ini.GetAllKeys(Bytes1251(section).c_str(), names);
    return Names(names);
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const char* v = impl_->ini.GetValue(Bytes1251(section).c_str(), Bytes1251(key).c_str());
    return v ? FromBytes1251(v) : def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    int v = def;
    // A missing key and an unparsable one both end in the default.
    if (!ValueExists(section, key) || !ParseInt(ReadString(section, key, {}), v))
        return def;
    return v;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    // The default travels as 1 or 0 and comes back unchanged when nothing parses; -3 reads as
    // true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // With multiple keys off, this replaces the value of a key that exists and otherwise adds the
    // key, with its section if need be.
    impl_->ini.SetValue(Bytes1251(section).c_str(), Bytes1251(key).c_str(),
                        Bytes1251(value).c_str());
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray TIniFile::Bytes() const {
    std::string out;
    impl_->ini.Save(out);
    return QByteArray::fromStdString(out);
}

bool TIniFile::Save(TFileAccess access, QString* error) const {
    std::string why;
    const std::string bytes = Bytes().toStdString();
    // The path goes out in the system's file name encoding, while the content stays Windows-1251.
    if (WriteFileAtomically(QFile::encodeName(path_).toStdString(), bytes, why, access))
        return true;
    if (error)
        *error = QString::fromStdString(why);
    return false;
}
