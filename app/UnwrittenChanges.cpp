// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UnwrittenChanges.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

#include "pages/PageBase.h"
#include "pages/PageSet.h"

// Tells when pages hold values the unit has not been given, by comparing each page's present
// settings with the list stored when it last settled. Track comes first: it connects the pages'
// controls and takes the first settled lists. A control change starts a single zero-interval
// timer, so a burst of changes ends in one MarksChanged once the event loop runs again. The signal
// names no page; ChangedPages does the comparing. While paused the timer still fires but reports
// nothing, and Resume starts it again.
TUnwrittenChanges::TUnwrittenChanges(QObject* parent) : QObject(parent) {
    report_ = new QTimer(this);
    report_->setSingleShot(true);
    report_->setInterval(0);
    connect(report_, &QTimer::timeout, this, [this] {
        if (!paused_)
            emit MarksChanged();
    });
}

void TUnwrittenChanges::Track(const std::vector<TformIncl*>& pages) {
    pages_ = pages;
    for (TformIncl* page : pages_) {
        Watch(page);
        Settle(page);
    }
}

bool TUnwrittenChanges::Tracks(const TformIncl* page) const {
    return std::find(pages_.begin(), pages_.end(), page) != pages_.end();
}

QStringList TUnwrittenChanges::Values(TformIncl* page) {
    QStringList out;
    // Each setting becomes one "section/key=value" string, so comparing two lists also notices a
    // setting that appeared, vanished or moved.
    for (const TPageSetting& s : PageSettings({page}))
        out << s.section + QLatin1Char('/') + s.key + QLatin1Char('=') + s.value;
    return out;
}

void TUnwrittenChanges::Settle(TformIncl* page) {
    SettleTo(page, Values(page));
}

void TUnwrittenChanges::SettleTo(TformIncl* page, const QStringList& values) {
    // An untracked page gets no settled list, which keeps Changed false for it.
    if (!Tracks(page))
        return;
    settled_[page] = values;
    Schedule();
}

void TUnwrittenChanges::SettleAllBut(const std::vector<TformIncl*>& keep) {
    for (TformIncl* page : pages_)
        if (std::find(keep.begin(), keep.end(), page) == keep.end())
            Settle(page);
}

bool TUnwrittenChanges::Changed(TformIncl* page) const {
    const auto it = settled_.find(page);
    // A page that never settled counts as unchanged, not as changed.
    return it != settled_.end() && it->second != Values(page);
}

std::vector<TformIncl*> TUnwrittenChanges::ChangedPages() const {
    std::vector<TformIncl*> out;
    for (TformIncl* page : pages_)
        if (Changed(page))
            out.push_back(page);
    return out;
}

void TUnwrittenChanges::Pause() {
    paused_ = true;
}

void TUnwrittenChanges::Resume() {
    paused_ = false;
    Schedule();
}

void TUnwrittenChanges::Schedule() {
    report_->start();
}

void TUnwrittenChanges::Watch(TformIncl* page) {
    // Every kind of control a page saves tells of its changes; which of them
    // matter is decided by comparing the settings, not here.
    auto changed = [this] { Schedule(); };
    // Only the controls that exist at this moment are connected; one added to the page later would
    // not start the timer.
    for (auto* e : page->findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textChanged, this, changed);
    for (auto* b : page->findChildren<QAbstractButton*>())
        connect(b, &QAbstractButton::toggled, this, changed);
    for (auto* c : page->findChildren<QComboBox*>())
        connect(c, &QComboBox::currentIndexChanged, this, changed);
    for (auto* s : page->findChildren<QSpinBox*>())
        connect(s, &QSpinBox::valueChanged, this, changed);
    for (auto* t : page->findChildren<QTableWidget*>())
        connect(t, &QTableWidget::itemChanged, this, changed);
}
