// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A page with one control of every kind the page base knows, whose handlers
// count how often they fire.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QToolButton>
#include <memory>

#include "pages/ControlKinds.h"
#include "pages/PageBase.h"
#include "ui_TestPage.h"

class TformTest : public TformIncl {
  public:
    explicit TformTest(QWidget* parent = nullptr) : TformIncl(parent) {
        ui.setupUi(this);
        OnTextChange(ui.etText, this, [this] { ++fired["etText"]; });
        OnTextChange(ui.meMask, this, [this] { ++fired["meMask"]; });
        OnCheckChange(ui.cbCheck, this, [this] { ++fired["cbCheck"]; });
        OnBecomeChecked(ui.rbOne, this, [this] { ++fired["rbOne"]; });
        OnUserSelect(ui.cbList, this, [this] { ++fired["cbList"]; });
        OnPress(ui.sbSpeed, this, [this] { ++fired["sbSpeed"]; });
    }
    Ui::formTest ui;
    QMap<QString, int> fired;
};
