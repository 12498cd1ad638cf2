// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Language.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "ui/SessionTexts.h"

// The translations live in a static library: their resource is registered
// by hand (outside any namespace, as Q_INIT_RESOURCE wants).
static bool RegisterTranslations() {
    Q_INIT_RESOURCE(t3translations);
    return true;
}

namespace {

QString& CurrentLanguage() {
    static QString language = QString::fromLatin1(t3lang::Russian);
    return language;
}

// Qt's Russian leaves "OK" in Latin letters; a Russian box says "ОК".
class TRussianButtons : public QTranslator {
  public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        (void)disambiguation;
        (void)n;
        static const char* const contexts[] = {"QPlatformTheme", "QDialogButtonBox", "QGnomeTheme",
                                               "QMessageBox"};
        const bool ours = std::any_of(std::begin(contexts), std::end(contexts),
                                      [&](const char* c) { return std::strcmp(c, context) == 0; });
        if (!ours)
            return {};
        if (std::strcmp(source, "OK") == 0)
            return QStringLiteral("ОК");
        if (std::strcmp(source, "&OK") == 0)
            return QStringLiteral("&ОК");
        return {};
    }
};

std::vector<std::unique_ptr<QTranslator>>& Installed() {
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

}  // namespace

namespace t3lang {

QString Normalised(const QString& code) {
    const QString c = code.trimmed().toLower();
    for (const char* known : {Russian, English}) {
        const QString k = QString::fromLatin1(known);
        if (c == k || c.startsWith(k + QLatin1Char('_')) || c.startsWith(k + QLatin1Char('-')))
            return k;
    }
    return {};
}

QString FromUiLanguages(const QStringList& uiLanguages) {
    for (const QString& l : uiLanguages) {
        const QString known = Normalised(l);
        if (!known.isEmpty())
            return known;
    }
    return QString::fromLatin1(Russian);
}

QString FromSystem() {
    return FromUiLanguages(QLocale::system().uiLanguages());
}

QString Resolve(const QString& choice) {
    const QString known = Normalised(choice);
    return known.isEmpty() ? FromSystem() : known;
}

bool Apply(const QString& language) {
    static const bool registered = RegisterTranslations();
    (void)registered;
    const QString target = Normalised(language);
    if (target.isEmpty())
        return false;
    std::vector<std::unique_ptr<QTranslator>> fresh;
    if (target != QLatin1String(Russian)) {
        auto own = std::make_unique<QTranslator>();
        if (!own->load(QStringLiteral(":/translations/t3config_") + target + QStringLiteral(".qm")))
            return false;
        fresh.push_back(std::move(own));
    } else {
        // Qt's own texts (the buttons of its boxes and file dialogs) are
        // English; Qt's Russian for them where the system has it.
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            fresh.push_back(std::move(qt));
        // Installed after Qt's, so asked first.
        fresh.push_back(std::make_unique<TRussianButtons>());
    }
    for (auto& t : Installed())
        QCoreApplication::removeTranslator(t.get());
    Installed() = std::move(fresh);
    for (auto& t : Installed())
        QCoreApplication::installTranslator(t.get());
    CurrentLanguage() = target;
    // Installing posts QEvent::LanguageChange to every window; take them now,
    // so the interface is in the new language once this returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    for (QWidget* w : QApplication::topLevelWidgets())
        t3text::RetranslateShown(w);
    return true;
}

QString Current() {
    return CurrentLanguage();
}

QString EnglishText(const char* context, const char* source) {
    static const bool registered = RegisterTranslations();
    (void)registered;
    static QTranslator english;
    static const bool loaded = english.load(QStringLiteral(":/translations/t3config_") +
                                            QLatin1String(English) + QStringLiteral(".qm"));
    const QString text = loaded ? english.translate(context, source) : QString();
    return text.isEmpty() ? QString::fromUtf8(source) : text;
}

}  // namespace t3lang
