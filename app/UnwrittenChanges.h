// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>
#include <map>
#include <vector>

class QTimer;
class TformIncl;

// Which pages hold values the unit has not been given: each page's
// settings (what it would save to a settings file) against those it held
// when it was last read from the unit, written to it, or loaded at start.
// It watches the value controls of the pages it tracks and says when a
// page may have changed, after the burst of changes is over.
class TUnwrittenChanges : public QObject {
    Q_OBJECT

  public:
    explicit TUnwrittenChanges(QObject* parent = nullptr);

    // The pages a write sends; no other page is ever marked. Settles them.
    void Track(const std::vector<TformIncl*>& pages);
    bool Tracks(const TformIncl* page) const;

    // The page's settings as they stand.
    static QStringList Values(TformIncl* page);
    // The unit holds what the page shows now, or `values` (what a write sent).
    void Settle(TformIncl* page);
    void SettleTo(TformIncl* page, const QStringList& values);
    // Every tracked page but `keep` settles (a set-up after a connection
    // changes what a page shows without the user).
    void SettleAllBut(const std::vector<TformIncl*>& keep);

    bool Changed(TformIncl* page) const;
    // The tracked pages that changed, in tracking order.
    std::vector<TformIncl*> ChangedPages() const;

    // While a read or a write runs its values come and go: no report until
    // Resume.
    void Pause();
    void Resume();

  signals:
    // A page may have changed or settled: the marks are to be shown anew.
    void MarksChanged();

  private:
    void Watch(TformIncl* page);
    void Schedule();

    std::vector<TformIncl*> pages_;
    std::map<const TformIncl*, QStringList> settled_;
    QTimer* report_ = nullptr;
    bool paused_ = false;
};
