// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/FormGprs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "pages/ControlKinds.h"
#include "pages/PageHost.h"
#include "pages/RevealButton.h"
#include "pages/TypingLimit.h"
#include "session/Targets.h"
#include "ui/DeploymentDefaults.h"
#include "ui_FormGprs.h"

// Edits the GPRS settings and passes the state of the GPRS switch on to the events page. Clearing
// and loading defaults run the base class first and then choose the modem-restart item by its
// hint, so that choice stands. A change of cbGPRS runs OnGprsSwitch, which finds the other page
// through the host and reaches its controls by object name.
TformGPRS::TformGPRS(QWidget* parent) : TformIncl(parent), ui_(std::make_unique<Ui::formGPRS>()) {
    ui_->setupUi(this);
    LimitTypingByProperty(this);
    AttachRevealButton(ui_->btnShowPswdGPRS, ui_->etPswdGPRS);
    AttachRevealButton(ui_->btnShowPswd, ui_->etPswd);
    OnCheckChange(ui_->cbGPRS, this, [this] { OnGprsSwitch(); });
}

TformGPRS::~TformGPRS() = default;

void TformGPRS::ClearValues() {
    TformIncl::ClearValues();
    SelectRestartByHint();
}

void TformGPRS::LoadDefaults() {
    TformIncl::LoadDefaults();
    SelectRestartByHint();
    // Without a host the base defaults stay in the fields.
    if (!Host())
        return;
    const TDeploymentDefaults& deployment = Host()->Deployment();
    // Each value is looked up by the page's section and the field's object name, so renaming one
    // of these fields in the form changes its key.
    for (QLineEdit* edit : {ui_->etAccessPoint, ui_->etIp, ui_->etPswdGPRS, ui_->etPswd})
        edit->setText(deployment.Value(Section(), edit->objectName()));
}

void TformGPRS::SelectRestartByHint() {
    bool ok = false;
    const int index = HintOf(ui_->cbMRst).toInt(&ok);
    // With four items, hint "2" selects the third; "7", "-1", an empty hint or a word gives -1,
    // which leaves nothing selected.
    ui_->cbMRst->setCurrentIndex(ok && index >= 0 && index < ui_->cbMRst->count() ? index : -1);
}

void TformGPRS::OnGprsSwitch() {
    TformIncl* events = Host() ? Host()->Page(QString::fromLatin1(t3target::PageEvents)) : nullptr;
    if (!events)
        return;
    const bool on = ui_->cbGPRS->isChecked();

    // In mode 5 the unit stays on line for a set time only when it does not
    // keep a GPRS session anyway.
    auto* mode5 = events->findChild<QAbstractButton*>(QStringLiteral("RadioButton5"));
    auto* dutyNoFix = events->findChild<QAbstractButton*>(QStringLiteral("btnDontsleepF0"));
    // Outside this combination the time field keeps whatever enabled state it had.
    if (mode5 && dutyNoFix && mode5->isChecked() && !dutyNoFix->isChecked()) {
        for (const char* name : {"meGPRSTime", "lbGPRSTime"})
            if (auto* w = events->findChild<QWidget*>(QString::fromLatin1(name)))
                w->setEnabled(!on);
    }

    // The method is looked up by its exact signature before the call, so an events page without it
    // is left alone. The direct connection runs it before this method returns.
    if (events->metaObject()->indexOfMethod("ChannelRule(bool)") >= 0)
        QMetaObject::invokeMethod(events, "ChannelRule", Qt::DirectConnection, Q_ARG(bool, on));
}

void TformGPRS::Retranslate() {
    ui_->retranslateUi(this);
    RetranslateRevealButton(ui_->btnShowPswdGPRS);
    RetranslateRevealButton(ui_->btnShowPswd);
}
