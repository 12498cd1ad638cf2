// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/TimeZone.h"

int LocalBiasMinutes(std::time_t moment) {
    // localtime_r alone may keep a zone read earlier; pick up the current one.
    tzset();
    std::tm local{};
    if (localtime_r(&moment, &local) == nullptr) {
        return 0;
    }
    return static_cast<int>(-local.tm_gmtoff / 60);
}

std::int64_t UtcToLocal(std::int64_t utc, std::time_t displayMoment) {
    return utc - static_cast<std::int64_t>(LocalBiasMinutes(displayMoment)) * 60;
}

std::int64_t LocalToUtc(std::int64_t local, std::time_t displayMoment) {
    return local + static_cast<std::int64_t>(LocalBiasMinutes(displayMoment)) * 60;
}

std::int64_t UtcToLocal(std::int64_t utc) {
    return UtcToLocal(utc, std::time(nullptr));
}

std::int64_t LocalToUtc(std::int64_t local) {
    return LocalToUtc(local, std::time(nullptr));
}
