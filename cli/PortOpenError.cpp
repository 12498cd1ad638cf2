// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PortOpenError.h"

#include <cerrno>

#include "link/PortHolder.h"
#include "link/XComErr.h"
#include "ui/Language.h"
#include "ui/PortErrorText.h"

// Turns the exception from a failed port open into text for the user. The advice is picked from
// the system error number and the device name, and the failure text puts it on a new line below
// the exception's own message.
std::string PortOpenAdviceText(const std::exception& error, const std::string& device) {
    int systemError = 0;
    // Any other exception type leaves 0 here, so no system error number reaches the advice.
    if (const auto* e = dynamic_cast<const EDeviceError*>(&error))
        systemError = e->SystemError();
    const std::string holder = systemError == EBUSY ? PortHolder(device) : std::string();
    const QString name = QString::fromStdString(device);
    const QString advice = PortOpenAdvice(systemError, name, PortKindOf(name),
                                          QString::fromStdString(holder), t3lang::EnglishText);
    return advice.toStdString();
}

std::string PortOpenFailureText(const std::exception& error, const std::string& device) {
    std::string text = std::string("Ошибка при открытии Com порта! ") + error.what();
    const std::string advice = PortOpenAdviceText(error, device);
    if (!advice.empty())
        text += "\n" + advice;
    return text;
}
