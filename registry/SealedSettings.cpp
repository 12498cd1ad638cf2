// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/SealedSettings.h"

#include <QString>
#include <functional>

#include "registry/RegistryKey.h"
#include "registry/SettingsDifferences.h"

namespace {

// Calls `value` for each password line; it returns the line's new value, or
// false to leave the line out. Lines are kept with their own endings.
using TValueEdit =
    std::function<bool(const QString& section, const QString& key, QByteArray& value)>;

// Walks the file line by line, remembering the last [section] seen, and rebuilds it in `out`.
// Lines that are not passwords are copied byte for byte; for a password line only the part after
// the '=' is replaced.
QByteArray EachSecret(const QByteArray& settings, const TValueEdit& edit) {
    QByteArray out;
    out.reserve(settings.size() + 256);
    QString section;
    qsizetype at = 0;
    while (at < settings.size()) {
        qsizetype end = settings.indexOf('\n', at);
        // `end` is one past the newline, so the line includes it; a last line without a newline
        // runs to the end of the data.
        end = end < 0 ? settings.size() : end + 1;
        const QByteArray line = settings.mid(at, end - at);
        at = end;
        QByteArray body = line;
        QByteArray ending;
        // Prepending while chopping from the back keeps the order, so "\r\n" comes back as "\r\n".
        while (body.endsWith('\n') || body.endsWith('\r')) {
            ending.prepend(body.back());
            body.chop(1);
        }
        const QByteArray trimmed = body.trimmed();
        if (trimmed.startsWith('[') && trimmed.contains(']')) {
            section = QString::fromLatin1(trimmed.mid(1, trimmed.indexOf(']') - 1)).trimmed();
            out += line;
            continue;
        }
        const qsizetype eq = body.indexOf('=');
        // A position of 0 means a line with no key before the '=', and -1 a line without one;
        // neither can be a password.
        if (eq <= 0 || trimmed.startsWith(';') || trimmed.startsWith('#')) {
            out += line;
            continue;
        }
        const QString key = QString::fromLatin1(body.left(eq)).trimmed();
        if (!IsSecretSetting(section, key)) {
            out += line;
            continue;
        }
        QByteArray value = body.mid(eq + 1).trimmed();
        // The line's ending goes with it, so no blank line stays behind.
        if (!edit(section, key, value))
            continue;
        out += body.left(eq + 1) + value + ending;
    }
    return out;
}

}  // namespace

// Uses the walk only to look: the rebuilt copy is discarded.
bool HasPlainSecrets(const QByteArray& settings) {
    bool plain = false;
    EachSecret(settings, [&](const QString&, const QString&, QByteArray& value) {
        plain = plain || (!value.isEmpty() && !TRegistryKey::IsSealed(value));
        return true;
    });
    return plain;
}

QByteArray SealSettingsSecrets(const QByteArray& settings, const TRegistryKey& key) {
    return EachSecret(settings, [&](const QString&, const QString&, QByteArray& value) {
        // Skipping sealed values makes a second pass harmless; otherwise a value would be sealed
        // twice and opening it once would give sealed text.
        if (!value.isEmpty() && !TRegistryKey::IsSealed(value))
            value = key.Seal(value);
        return true;
    });
}

QByteArray OpenSettingsSecrets(const QByteArray& settings, const TRegistryKey* key,
                               QStringList* unknown) {
    return EachSecret(settings,
                      [&](const QString& section, const QString& name, QByteArray& value) {
                          // Plain and empty values pass through, so a file recorded before sealing
                          // can still be opened.
                          if (!TRegistryKey::IsSealed(value))
                              return true;
                          QByteArray plain;
                          // Opened into a separate buffer, so `value` changes only on success.
                          if (key && key->Open(value, plain)) {
                              value = plain;
                              return true;
                          }
                          if (unknown)
                              *unknown << section + QLatin1Char('/') + name;
                          return false;
                      });
}
