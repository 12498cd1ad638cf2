// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

class TIniFile;

// Values a deployment sets rather than the program: the defaults of the
// access point, the server and the two passwords, and the service access
// code. They come from the defaults file installed with the program; a
// defaults file in the user's settings folder overrides it key by key.
class TDeploymentDefaults {
  public:
    TDeploymentDefaults();
    TDeploymentDefaults(const QString& installedPath, const QString& userPath);
    ~TDeploymentDefaults();

    // The user's value, else the installed one, else `def`.
    QString Value(const QString& section, const QString& key, const QString& def = {}) const;
    bool Has(const QString& section, const QString& key) const;

  private:
    std::unique_ptr<TIniFile> installed_;
    std::unique_ptr<TIniFile> user_;
};
