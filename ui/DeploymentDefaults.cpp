// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DeploymentDefaults.h"

#include "ui/IniFile.h"

// Looks a value up in two INI files, the user's before the installed one; both are loaded once, on
// construction, and a default-constructed object has neither and answers with `def`.
TDeploymentDefaults::TDeploymentDefaults() = default;

TDeploymentDefaults::TDeploymentDefaults(const QString& installedPath, const QString& userPath)
    : installed_(std::make_unique<TIniFile>(installedPath)),
      user_(std::make_unique<TIniFile>(userPath)) {}

// Defined here because unique_ptr needs the complete TIniFile, which the header only declares.
TDeploymentDefaults::~TDeploymentDefaults() = default;

bool TDeploymentDefaults::Has(const QString& section, const QString& key) const {
    return (user_ && user_->ValueExists(section, key)) ||
           (installed_ && installed_->ValueExists(section, key));
}

QString TDeploymentDefaults::Value(const QString& section, const QString& key,
                                   const QString& def) const {
    // Asks for the key, not for a text, so an empty value in the user's file still overrides.
    if (user_ && user_->ValueExists(section, key))
        return user_->ReadString(section, key, def);
    if (installed_ && installed_->ValueExists(section, key))
        return installed_->ReadString(section, key, def);
    return def;
}
