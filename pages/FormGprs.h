// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "pages/PageBase.h"

namespace Ui {
class formGPRS;
}

// The unit's GPRS data channel to the monitoring server. Its switch also
// drives the events page: the on-line time field in mode 5 and the alarm
// channel lists.
class TformGPRS : public TformIncl {
    Q_OBJECT

  public:
    explicit TformGPRS(QWidget* parent = nullptr);
    ~TformGPRS() override;

    // Base clear, then the modem-restart list shows the item its hint names.
    void ClearValues() override;
    // Base defaults, then the restart list by its hint index and the values
    // the deployment sets: access point, server address, both passwords.
    void LoadDefaults() override;

  protected:
    void Retranslate() override;

  private:
    // The restart list's hint is an item index, not an item text.
    void SelectRestartByHint();
    void OnGprsSwitch();

    std::unique_ptr<Ui::formGPRS> ui_;
};
