// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "pages/PageBase.h"

namespace Ui {
class formPhones;
}

// Up to ten service phone numbers of the unit in the grid SG1 (rows 1 to 10
// of column 1; row 0 and column 0 are the grid's headers), the switch that
// enables them and the dispatcher link. The numbers are saved by the page
// itself, in a section of their own.
class TformPhones : public TformIncl {
    Q_OBJECT

  public:
    static constexpr int PhoneCount = 10;
    static constexpr int PhoneColumn = 1;
    static constexpr int MaxPhoneChars = 30;

    explicit TformPhones(QWidget* parent = nullptr);
    ~TformPhones() override;

    // Base clear, then the grid reset (headers, row numbers, no numbers).
    void ClearValues() override;
    // Base load, then the ten numbers and the enabling rule.
    void LoadFromIni(const TIniFile& ini) override;
    void SaveToIni(TIniFile& ini) override;
    // Base defaults, then the enabling rule; the numbers stay.
    void LoadDefaults() override;
    // Also the ten numbers: phone numbers no longer than one command line
    // carries (MaxPhoneChars limits typing only).
    std::vector<TValueProblem> CheckIni(const TIniFile& ini) override;
    // The switch without numbers, and the dispatcher link without the switch.
    QString RuleNote(const QString& section, const QString& key, const QString& given,
                     const QString& made) const override;

    // The numbers by their rows; the dispatcher's time by its button.
    QString SettingCaption(const QString& section, const QString& key) const override;

    // The dispatcher controls follow the switch: without engineering
    // numbers the link is off and cannot be chosen.
    Q_INVOKABLE void EnablingRule();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  protected:
    void Retranslate() override;

  private:
    // The grid's titles ("№", "Телефон").
    void RetranslateGridTitles();

  private:
    void ResetGrid();
    void SetTimeEditable(bool on);

    std::unique_ptr<Ui::formPhones> ui_;
};
