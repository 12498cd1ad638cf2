// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/SettingsOutcome.h"

#include "session/Targets.h"

namespace {

// The page list of a message: captions, or a dash when there are none.
std::string PageList(const std::vector<std::string>& pages) {
    // The dash keeps the line readable when a command ended before its first page was done, or on
    // its last one.
    if (pages.empty())
        return "—";
    std::string out;
    for (const auto& page : pages) {
        if (!out.empty())
            out += ", ";
        out += PageCaption(page);
    }
    return out;
}

}  // namespace

// Found by a linear search on the exact component name. A page added without a row here still
// appears in messages, but under its raw name, such as "formGPRS".
std::string PageCaption(const std::string& page) {
    static const struct {
        const char* page;
        const char* caption;
    } captions[] = {
        {t3target::PageCommon, "Общие"},
        {t3target::PageGprs, "GPRS"},
        {t3target::PageEvents, "Настройка событий, выходов"},
        {t3target::PageFlags, "Флаги"},
        {t3target::PageHistory, "История"},
        {t3target::PagePhones, "Инженерные номера"},
        {t3target::PageGps, "GPS фиксация"},
    };
    for (const auto& c : captions)
        if (page == c.page)
            return c.caption;
    return page;
}

std::string SettingsOutcomeMessage(const TSettingsOutcome& o) {
    using TEnd = TSettingsOutcome::TEnd;
    switch (o.End) {
        case TEnd::Finished:
            // One page that went through gives no text; only read all and write all announce
            // success.
            if (!o.All)
                return {};
            return o.Write ? "Запись настроек завершена" : "Чтение настроек завершено";
        case TEnd::Cancelled:
        case TEnd::Failed: {
            std::string head;
            if (o.End == TEnd::Cancelled)
                head = o.Write ? "Запись настроек отменена" : "Чтение настроек отменено";
            else
                head = (o.Write ? "Запись настроек прервана: " : "Чтение настроек прервано: ") +
                       o.Reason;
            // Both lists are printed even when one is empty. A failed write with Done {formGPRS}
            // and NotDone {formFlags} gives the heading with Reason, then "Записаны: GPRS" and "Не
            // записаны: Флаги" on lines of their own. A cancel has the same two lists but no
            // Reason in its heading.
            return head + (o.Write ? "\nЗаписаны: " : "\nПрочитаны: ") + PageList(o.Done) +
                   (o.Write ? "\nНе записаны: " : "\nНе прочитаны: ") + PageList(o.NotDone);
        }
        case TEnd::None:
        case TEnd::Stopped:
            break;
    }
    return {};
}
