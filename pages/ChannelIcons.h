// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The pictures of the alarm channel kinds, drawn rather than shipped:
// number not used, GSM data call, SMS and voice call. Kinds are numbered 1
// to 5 as in DevConst::AlarmChannelNames; both SMS kinds share a picture.
namespace t3channelicons {

QIcon ForKind(int kind);

}  // namespace t3channelicons
