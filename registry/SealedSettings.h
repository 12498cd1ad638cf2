// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A settings file's bytes as the registry stores them: the two GPRS
// passwords (IsSecretSetting) sealed in place, each value's text replaced
// by the sealed form, every other byte as it was.

#include <QByteArray>
#include <QStringList>

class TRegistryKey;

// True when a password in the file is neither empty nor sealed.
bool HasPlainSecrets(const QByteArray& settings);

// The passwords sealed with `key`; values already sealed and empty ones stay.
QByteArray SealSettingsSecrets(const QByteArray& settings, const TRegistryKey& key);

// The passwords opened again. A value `key` cannot open (no key, another
// machine's key, a damaged value) is left out of the file, and its name
// ("formGPRS/etPswd") goes into `unknown`: never a sealed text in its place.
// `key` may be null.
QByteArray OpenSettingsSecrets(const QByteArray& settings, const TRegistryKey* key,
                               QStringList* unknown);
