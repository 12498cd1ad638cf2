// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The key the unit registry seals the two GPRS passwords with before they
// reach its database, so that a reader of the tables (every user of a shared
// PostgreSQL registry) sees no password. libsodium's secretbox: a random
// nonce for each value, kept beside its cipher text.
//
// The key file holds 32 random bytes as one line of base64, readable by its
// owner only. Machines that share one registry share the file too (copied
// by hand), so each can open what the others recorded.

#include <QByteArray>
#include <QString>

class TRegistryKey {
  public:
    // The file `[Registry] KeyFile=` names, else registry.key in the
    // program's settings folder.
    static QString DefaultPath(const QString& configDir);

    // Reads the key from `path`; with `create`, a missing file is made first
    // (0600, in a folder made 0700, a fresh random key; two programs making
    // it at once end with one key). False with `error` otherwise.
    bool Load(const QString& path, bool create, QString& error);
    bool Valid() const { return key_.size() == KeySize; }

    // "enc1:" followed by base64 of the nonce and the sealed bytes.
    QByteArray Seal(const QByteArray& plain) const;
    // False when `sealed` is not one of ours or this key did not seal it.
    bool Open(const QByteArray& sealed, QByteArray& plain) const;

    static bool IsSealed(const QByteArray& value);

    static constexpr int KeySize = 32;
    static constexpr const char* Tag = "enc1:";

  private:
    QByteArray key_;
};
