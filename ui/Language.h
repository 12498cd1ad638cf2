// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The language of the interface. Russian is the language the program is
// written in and needs no translation; English comes from the translation
// built into the program (translations/t3config_en.ts, compiled to .qm at
// build time and embedded as the resource :/translations/t3config_en.qm).
namespace t3lang {

inline constexpr const char* Russian = "ru";
inline constexpr const char* English = "en";
// The choice that follows the system's locale.
inline constexpr const char* System = "system";

// "ru" or "en" when `code` names a language the program has ("RU", "en_GB"
// and "en-US" included); empty otherwise.
QString Normalised(const QString& code);
// The language for the system's preferred languages (QLocale's
// uiLanguages, most preferred first): the first of them that is Russian or
// English; Russian when none is.
QString FromUiLanguages(const QStringList& uiLanguages);
QString FromSystem();
// The language a choice stands for: "ru", "en", or the system's for
// "system" and anything unknown.
QString Resolve(const QString& choice);

// Puts `language` ("ru" or "en") in force: replaces the program's
// translators, then retranslates every widget before it returns (each gets
// QEvent::LanguageChange). False when the translation could not be loaded;
// the interface then stays as it was.
bool Apply(const QString& language);
// The language in force ("ru" until Apply says otherwise).
QString Current();

// `source` (a Russian text of `context`) in English, whatever the language
// in force; `source` itself when the translation lacks it. For the command
// line, which speaks English and has no translators installed.
QString EnglishText(const char* context, const char* source);

}  // namespace t3lang
