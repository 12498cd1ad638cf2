// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "pages/ControlKinds.h"

class QLabel;
class TController;
class TIniFile;
class TPageHost;

// The base of every settings page. A page is a .ui form whose controls are
// found by their component names; the five operations walk those controls
// in the order of the form and act on each by its kind (pages/ControlKinds.h).
// A control's default is its dynamic property `hint`. The INI section is the
// page's component name and each key is a control's component name.
class TformIncl : public QWidget {
    Q_OBJECT

  public:
    explicit TformIncl(QWidget* parent = nullptr);

    // Blanks the displayed values and removes the marks (before a read).
    virtual void ClearValues();
    // Removes the marks only (before a write).
    virtual void ClearMarks();
    virtual void LoadFromIni(const TIniFile& ini);
    virtual void SaveToIni(TIniFile& ini);
    // Sets each control from its hint; a hint that does not convert leaves
    // its control unchanged.
    virtual void LoadDefaults();

    // The values of `ini` that LoadFromIni could not take as they stand (a
    // non-number where a number belongs, an item the list does not have).
    virtual std::vector<TValueProblem> CheckIni(const TIniFile& ini);
    // Why one of the page's own rules makes `made` of the value `given` of
    // `key` (in `section`) that a settings file holds, said for a write that
    // sends it ("no engineering number is set, so it was sent off"); empty
    // when no rule of the page explains the change. Asked with the page as
    // the rule left it, on load or after a write.
    virtual QString RuleNote(const QString& section, const QString& key, const QString& given,
                             const QString& made) const;
    // How the page names the value of `key` (in `section`) where it is shown
    // away from the page, in a comparison with a file: the label that names
    // its control, or a button's own caption after its group's title
    // ("События для записи в историю: Вход 1"); the key itself when the
    // page has no name for it. In the language in force.
    virtual QString SettingCaption(const QString& section, const QString& key) const;

    // The values on the page that a write could not send (a number field in
    // use without a whole number), as page, control and text.
    std::vector<TValueProblem> SendProblems();

    // The page's share of the set-up after a connection (build gates).
    virtual void SetupForUnit(const TController& controller);

    // Whether the page tree offers the page now (the GPS page only for
    // units that have the receiver's pass-through).
    virtual bool ShownInTree() const { return true; }

    // The page's rule for a text the session shows in one of its labels,
    // run before the label takes the text: the line's state turns the label
    // green when the connection is made and red when it is lost.
    virtual void LabelTextRule(QLabel* label, const QString& text);

    // The window that hosts the page; set by the host before use.
    void SetHost(TPageHost* host) { host_ = host; }
    TPageHost* Host() const { return host_; }

    // The output queue's "Show": the host brings the page to the front.
    Q_INVOKABLE void BringToFront() { emit ShowRequested(this); }

    // Every field without a tooltip of its own gets its caption's text as
    // one, so a caption cut by a narrow window, or a field without a caption
    // in view, still says what the field is. The caption is the label whose
    // buddy the field is, or the label "lb" + the field's name, kind prefixes
    // aside ("lbetPeriodgsm" for etPeriodgsmS, "lbTimeBtn" for cbTimeBtn).
    // Run once the page's form is built (CreatePages) and at each change of
    // language.
    void GiveCaptionTooltips();

  signals:
    void ShowRequested(TformIncl* page);

  protected:
    QString Section() const { return objectName(); }
    // `own` after the title of the group box `control` sits in, if any.
    static QString InGroup(const QWidget* control, const QString& own);
    // A caption as it reads: without its mnemonic, outer blanks and a closing colon.
    static QString CleanCaption(const QString& text);

    // On QEvent::LanguageChange: Retranslate, then the texts that came as
    // data shown anew (ui/SessionTexts.h).
    void changeEvent(QEvent* event) override;
    // The page's captions in the language in force: its form's
    // retranslateUi and the captions the page sets from code. Values,
    // checks, selections and marks stay as they are.
    virtual void Retranslate() {}

  private:
    TPageHost* host_ = nullptr;
    bool tooltipsGiven_ = false;
};
