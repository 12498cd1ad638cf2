// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/ScratchPages.h"

#include <QWidget>

#include "pages/PageBase.h"
#include "pages/PageSet.h"
#include "pages/QuietPageHost.h"

TScratchPages::TScratchPages(const TDeploymentDefaults& deployment)
    : owner_(std::make_unique<QWidget>()) {
    pages_ = CreatePages(owner_.get());
    host_ = std::make_unique<TQuietPageHost>(pages_, deployment);
    for (TformIncl* page : pages_)
        page->SetHost(host_.get());
}

TScratchPages::~TScratchPages() {
    owner_.reset();  // the pages, before the host they point at
}
