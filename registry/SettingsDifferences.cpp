// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/SettingsDifferences.h"

#include <SimpleIni.h>

#include <string>

#include "link/Cp1251.h"

namespace {

// Reads recorded settings files through SimpleIni into ordered lists of sections and keys, then
// looks values up, compares files or renders them as text. Each call parses the bytes it is given
// anew and keeps nothing afterwards. A comparison walks the sections of the later file, finds
// their earlier counterparts by name without regard to case, and reports changed, added and
// missing keys. Differences and, by default, displayed text carry the mask in place of a password,
// while a plain value lookup returns it as stored.
struct TEntry {
    QString key;
    QString value;
};

struct TSection {
    QString name;
    std::vector<TEntry> entries;
};

// The bytes go from Windows-1251 through UTF-8 into a QString; a null pointer gives a null string
// instead of being read.
QString Text(const char* bytes) {
    return bytes ? QString::fromStdString(Cp1251ToUtf8(bytes)) : QString();
}

// The file's sections and keys in the order of the file.
std::vector<TSection> Parse(const QByteArray& settings) {
    CSimpleIniA ini;  // the case-insensitive kind, raw bytes
    ini.SetUnicode(false);
    // With multi-key off, a key repeated within a section yields a single entry, so FindEntry has
    // no duplicates to choose between.
    ini.SetMultiKey(false);
    std::vector<TSection> out;
    // A negative result is SimpleIni's failure. The list is then empty, so callers treat an
    // unreadable file like one without sections.
    if (ini.LoadData(settings.constData(), static_cast<size_t>(settings.size())) < 0)
        return out;
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    // SimpleIni does not list names in file order by itself; sorting by load position restores it,
    // and the keys below need the same.
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto& s : sections) {
        TSection section{Text(s.pItem), {}};
        CSimpleIniA::TNamesDepend keys;
        ini.GetAllKeys(s.pItem, keys);
        keys.sort(CSimpleIniA::Entry::LoadOrder());
        for (const auto& k : keys)
            section.entries.push_back({Text(k.pItem), Text(ini.GetValue(s.pItem, k.pItem, ""))});
        out.push_back(std::move(section));
    }
    return out;
}

const TSection* FindSection(const std::vector<TSection>& sections, const QString& name) {
    for (const TSection& s : sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const TEntry* FindEntry(const TSection* section, const QString& key) {
    if (!section)
        return nullptr;
    for (const TEntry& e : section->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

// An empty password stays empty, so a reader can still tell "not set" from "set": "abc" becomes
// the mask, "" stays "".
QString Shown(const QString& section, const QString& key, const QString& value) {
    return IsSecretSetting(section, key) && !value.isEmpty()
               ? QString::fromLatin1(SecretSettingMask)
               : value;
}

}  // namespace

bool IsSecretSetting(const QString& section, const QString& key) {
    return section.compare(QLatin1String("formGPRS"), Qt::CaseInsensitive) == 0 &&
           (key.compare(QLatin1String("etPswdGPRS"), Qt::CaseInsensitive) == 0 ||
            key.compare(QLatin1String("etPswd"), Qt::CaseInsensitive) == 0);
}

QStringList SettingsSections(const QByteArray& settings) {
    QStringList out;
    for (const TSection& s : Parse(settings))
        out << s.name;
    return out;
}

QString SettingsValue(const QByteArray& settings, const QString& section, const QString& key) {
    const std::vector<TSection> sections = Parse(settings);
    const TEntry* e = FindEntry(FindSection(sections, section), key);
    return e ? e->value : QString();
}

QString SettingsObjectNumber(const QByteArray& settings) {
    return SettingsValue(settings, QStringLiteral("formCommon"), QStringLiteral("etObjNum"));
}

std::vector<TSettingsDifference> DiffSettings(const QByteArray& before, const QByteArray& after) {
    return DiffSettings(std::vector<QByteArray>{before}, after);
}

std::vector<TSettingsDifference> DiffSettings(const QByteArray& before, const QByteArray& after,
                                              const QStringList& ignored) {
    return DiffSettings(std::vector<QByteArray>{before}, after, nullptr, ignored);
}

std::vector<TSettingsDifference> DiffSettings(const std::vector<QByteArray>& earlier,
                                              const QByteArray& after, bool* compared,
                                              const QStringList& ignored) {
    auto skip = [&](const QString& section, const QString& key) {
        return !ignored.isEmpty() &&
               ignored.contains(section + QLatin1Char('/') + key, Qt::CaseInsensitive);
    };
    std::vector<std::vector<TSection>> was;
    for (const QByteArray& bytes : earlier)
        was.push_back(Parse(bytes));
    const std::vector<TSection> now = Parse(after);
    std::vector<TSettingsDifference> out;
    if (compared)
        *compared = false;
    for (const TSection& section : now) {
        // The first record holding the section wins. With earlier records {A} and {A, B}, section
        // A is compared with the first and B with the second.
        const TSection* old = nullptr;
        for (const auto& sections : was)
            if ((old = FindSection(sections, section.name)))
                break;
        if (old && compared)
            *compared = true;
        for (const TEntry& e : section.entries) {
            if (skip(section.name, e.key))
                continue;
            const TEntry* o = FindEntry(old, e.key);
            const QString previous = o ? o->value : QString();
            // The real values are compared before masking, so a changed password is still listed,
            // with the mask on both sides. A key that is new is listed even when its value is
            // empty, because being absent counts as a difference.
            if (o && previous == e.value)
                continue;
            out.push_back({section.name, e.key, Shown(section.name, e.key, previous),
                           Shown(section.name, e.key, e.value)});
        }
        if (!old)
            continue;
        // The loop above sees only keys that still exist; this one adds those that disappeared,
        // with an empty value after.
        for (const TEntry& o : old->entries)
            if (!FindEntry(&section, o.key) && !skip(section.name, o.key))
                out.push_back({section.name, o.key, Shown(section.name, o.key, o.value), {}});
    }
    return out;
}

QString SettingsForDisplay(const QByteArray& settings, bool showSecrets) {
    QString text;
    for (const TSection& s : Parse(settings)) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const TEntry& e : s.entries)
            text += e.key + QLatin1Char('=') +
                    (showSecrets ? e.value : Shown(s.name, e.key, e.value)) + QLatin1Char('\n');
    }
    return text;
}
