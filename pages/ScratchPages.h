// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A second set of the settings pages that nobody sees, hosted among
// themselves: a settings file is judged on them before the pages in use
// take it, so that a file that is refused leaves those as they were.

#include <memory>
#include <vector>

class QWidget;
class TController;
class TDeploymentDefaults;
class TIniFile;
class TQuietPageHost;
class TformIncl;

class TScratchPages {
  public:
    // `deployment` must outlive the pages.
    explicit TScratchPages(const TDeploymentDefaults& deployment);
    ~TScratchPages();
    TScratchPages(const TScratchPages&) = delete;
    TScratchPages& operator=(const TScratchPages&) = delete;

    // In the window's creation order.
    const std::vector<TformIncl*>& Pages() const { return pages_; }

  private:
    std::unique_ptr<QWidget> owner_;
    std::vector<TformIncl*> pages_;
    std::unique_ptr<TQuietPageHost> host_;
};
