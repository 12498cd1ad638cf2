// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The page table: which reader and writer each page has, and the worker
// commands that run the history and GPS operations.
#include "session/Controller.h"
#include "session/Targets.h"

void TController::RegisterPageOperations() {
    using namespace t3target;
    RegisterPage(
        PageCommon, [](TController& c) { c.ReadCommonPage(); },
        [](TController& c) { c.WriteCommonPage(); });
    RegisterPage(
        PageGprs, [](TController& c) { c.ReadGprsPage(); },
        [](TController& c) { c.WriteGprsPage(); });
    // The GPS page is shown by read all and write all but has nothing to read or write.
    RegisterPage(PageGps, nullptr, nullptr);
    RegisterPage(
        PageEvents, [](TController& c) { c.ReadEventsPage(); },
        [](TController& c) { c.WriteEventsPage(); });
    RegisterPage(
        PageFlags, [](TController& c) { c.ReadFlagsPage(); }, nullptr);
    RegisterPage(
        PageHistory, [](TController& c) { c.ReadHistoryPage(); }, nullptr);
    RegisterPage(
        PagePhones, [](TController& c) { c.ReadPhonesPage(); },
        [](TController& c) { c.WritePhonesPage(); });

    operations_[cmdEraseHistory] = [](TController& c) { c.EraseHistory(); };
    operations_[cmdHistoryNext] = [](TController& c) { c.HistoryNextPage(); };
    operations_[cmdHistoryPrev] = [](TController& c) { c.HistoryPrevPage(); };
    operations_[cmdReadAlmanac] = [](TController& c) { c.SaveAlmanacEphemeris(); };
    operations_[cmdLoadAlmanac] = [](TController& c) { c.LoadAlmanacEphemeris(); };
}
