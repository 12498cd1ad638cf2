// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

// The language: the menu that chooses it, windows.ini that remembers it, and
// every caption of the window put in it anew.

#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "app/MainWindowShared.h"
#include "ui/IniFile.h"
#include "ui/Language.h"

using t3mainwindow::MakeAction;
using t3mainwindow::Panels;
using t3mainwindow::TreeEntries;
using t3mainwindow::TTreeEntry;

namespace {

// windows.ini: the section and key of the language chosen.
const QString InterfaceSection = QStringLiteral("Interface");
const QString LanguageKey = QStringLiteral("Language");

// The caption, and the tooltip with the shortcut where there is one.
void SetActionText(QAction* a, const QString& text) {
    a->setText(text);
    // The shortcut is read back from the action, so it has to be set before this runs, as
    // BuildActions does. An action with Ctrl+S and the text "Save" gets the tooltip "Save
    // (Ctrl+S)"; one without a shortcut gets the text alone.
    const QKeySequence shortcut = a->shortcut();
    a->setToolTip(shortcut.isEmpty()
                      ? text
                      : text + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) +
                            QLatin1Char(')'));
}

}  // namespace

// Runs after BuildMenus, since it adds a submenu to mnuSettings_. Each entry carries its choice as
// data, which the handler passes to SetLanguageChoice.
void TformMain::BuildLanguageMenu() {
    mnuSettings_->addSeparator();
    mnuLanguage_ = mnuSettings_->addMenu(QString());
    mnuLanguage_->setObjectName(QStringLiteral("mnuLanguage"));
    // A QActionGroup is exclusive by default: checking one entry unchecks the others, so
    // CheckLanguageAction only has to check one.
    auto* group = new QActionGroup(this);
    auto add = [&](const char* name, const char* choice, const QString& caption) {
        QAction* a = MakeAction(this, name);
        a->setText(caption);
        a->setCheckable(true);
        a->setData(QString::fromLatin1(choice));
        group->addAction(a);
        mnuLanguage_->addAction(a);
        // Uses triggered and not toggled: setChecked in CheckLanguageAction emits only toggled, so
        // moving the mark from code does not store a choice again.
        connect(a, &QAction::triggered, this,
                [this, a] { SetLanguageChoice(a->data().toString()); });
        return a;
    };
    // Left without a caption, because this one is translated; RetranslateUi supplies it.
    actLangSystem_ = add("mnuLangSystem", t3lang::System, QString());
    mnuLanguage_->addSeparator();
    // Each language under its own name, whatever the language in force.
    actLangRu_ = add("mnuLangRu", t3lang::Russian, QStringLiteral("Русский"));
    actLangEn_ = add("mnuLangEn", t3lang::English, QStringLiteral("English"));
    CheckLanguageAction();
}

// Sets every text afresh from its source string, so it can be repeated for each language. The
// actions, menus, log buttons and tree have to exist by then; the language menu may still be
// missing.
void TformMain::RetranslateUi() {
    QString title = windowTitle();
    // The title may end in a part added elsewhere, and rebuilding it would lose that. From "Name
    // v.1 (Update: 5)" the suffix " (Update: 5)" is kept and put after the new title; without the
    // marker indexOf gives -1 and the suffix is empty. The marker is matched literally, so it has
    // to read the same in every language.
    const int update = title.indexOf(QStringLiteral(" (Update: "));
    const QString suffix = update >= 0 ? title.mid(update) : QString();
    setWindowTitle(tr("Программа настройки Tarvik-3 v.") + QCoreApplication::applicationVersion() +
                   suffix);

    SetActionText(actConnect_, tr("Подключиться"));
    SetActionText(actDisconnect_, tr("Отключиться"));
    SetActionText(actRead_, tr("Прочитать настройки с данной страницы"));
    SetActionText(actReadAll_, tr("Прочитать все настройки"));
    SetActionText(actWrite_, tr("Записать настройки с данной страницы"));
    SetActionText(actWriteAll_, tr("Записать все настройки"));
    SetActionText(actDefault_, tr("Настройки по умолчанию на данной странице"));
    SetActionText(actDefaultAll_, tr("Все настройки по умолчанию"));
    SetActionText(actCancel_, tr("Прервать чтение или запись настроек"));
    SetActionText(actExit_, tr("Выход"));
    SetActionText(actUnits_, tr("Блоки…"));
    SetActionText(actSave_, tr("Сохранить"));
    SetActionText(actLoad_, tr("Загрузить"));
    SetActionText(actCompare_, tr("Сравнить с файлом…"));
    SetActionText(actMenuDefault_, tr("Настройки по умолчанию на данной странице"));
    SetActionText(actMenuDefaultAll_, tr("Все настройки по умолчанию"));
    SetActionText(actAbout_, tr("О программе"));
    SetActionText(actUpdate_, tr("Обновить версию прошивки"));
    SetActionText(actFleet_, tr("&Парк…"));

    mnuFile_->setTitle(tr("&Файл"));
    mnuConnection_->setTitle(tr("&Соединение"));
    mnuPanel_->setTitle(tr("&Панель"));
    mnuSettings_->setTitle(tr("&Настройки"));
    mnuHelp_->setTitle(tr("П&омощь"));
    if (mnuLanguage_) {
        mnuLanguage_->setTitle(tr("&Язык"));
        actLangSystem_->setText(tr("Как в системе"));
    }

    btnClearLog_->setText(tr("Очистить"));
    btnClearLog_->setToolTip(tr("Очистить журнал обмена"));
    btnSaveLog_->setText(tr("Сохранить"));
    btnSaveLog_->setToolTip(tr("Сохранить журнал обмена в текстовый файл"));

    // Only panels still flagged in panelCaption_ are rewritten; text that has replaced a caption
    // is left alone. An empty entry in Panels gives an empty text without a lookup.
    for (std::size_t i = 0; i < panels_.size(); ++i)
        if (panelCaption_[i] && panels_[i])
            panels_[i]->setText(Panels[i].text[0] ? tr(Panels[i].text) : QString());

    // Measured again for each language, as the widest caption differs. With a widest caption of
    // 180 pixels and a mark of 10, the minimum is 180 + 10 + 24 = 214.
    int captionWidth = 0;
    for (const TTreeEntry& entry : TreeEntries)
        captionWidth =
            std::max(captionWidth, tree_->fontMetrics().horizontalAdvance(tr(entry.caption)));
    // Every caption whole, with the mark of values not written.
    tree_->setMinimumWidth(captionWidth +
                           tree_->fontMetrics().horizontalAdvance(QStringLiteral(" *")) + 24);
    // The tree is empty until its pages are added, and then there are no items to rename.
    if (tree_->topLevelItemCount() > 0)
        RefreshPageTree();
}

void TformMain::changeEvent(QEvent* event) {
    // Qt sends LanguageChange when a translator is installed or removed, which can happen before
    // BuildActions has run; actConnect_ is still null then, and there is nothing to retranslate.
    if (event->type() == QEvent::LanguageChange && actConnect_) {
        RetranslateUi();
        RetranslateLog();
        CheckLanguageAction();
    }
    QMainWindow::changeEvent(event);
}

// Reads windows.ini on each call and keeps no copy. A value that normalises to empty counts as the
// system choice, so the result is never empty.
QString TformMain::LanguageChoice() const {
    const QString choice =
        TIniFile(paths_.WindowsIni()).ReadString(InterfaceSection, LanguageKey, QString());
    return t3lang::Normalised(choice).isEmpty() ? QString::fromLatin1(t3lang::System)
                                                : t3lang::Normalised(choice);
}

void TformMain::SetLanguageChoice(const QString& choice) {
    const QString normal = t3lang::Normalised(choice);
    const QString kept = normal.isEmpty() ? QString::fromLatin1(t3lang::System) : normal;
    // Stored before the language is applied, because CheckLanguageAction reads the choice back
    // from the file and would otherwise mark the old one. A failed save is only logged, and the
    // language still changes for this run.
    SetWindowsIni(InterfaceSection, {{LanguageKey, kept}});
    t3lang::Apply(t3lang::Resolve(kept));
    CheckLanguageAction();
}

void TformMain::CheckLanguageAction() {
    // changeEvent can get here before BuildLanguageMenu has made the entries.
    if (!actLangSystem_)
        return;
    // The remembered choice, unless the command line put another language
    // in force for this run.
    const QString choice = LanguageChoice();
    // The system entry is the fallback. If English is remembered but Russian is in force, the two
    // differ and Russian is marked; if the system choice is remembered and resolves to the
    // language in force, neither later test matches and the system entry stays.
    QAction* checked = actLangSystem_;
    if (t3lang::Resolve(choice) != t3lang::Current())
        checked = t3lang::Current() == QLatin1String(t3lang::English) ? actLangEn_ : actLangRu_;
    else if (choice == QLatin1String(t3lang::Russian))
        checked = actLangRu_;
    else if (choice == QLatin1String(t3lang::English))
        checked = actLangEn_;
    checked->setChecked(true);
}
