// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PortErrorText.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>

#include "link/PortHolder.h"
#include "link/XComErr.h"

namespace {

// Turns a failed attempt to open a port into text the user can act on. The system's error number
// and the kind of device pick one Russian sentence, which a translate function renders before the
// device name goes into it. PortOpenMessage takes the number from the exception, looks for the
// holder on EBUSY alone, and puts the advice below a fixed first line. A caller that gives no
// translate function gets WindowText, and so the translators installed in the application.
QString WindowText(const char* context, const char* source) {
    return QCoreApplication::translate(context, source);
}

}  // namespace

// stat follows symbolic links, so a link to a terminal is judged by its target. A path that cannot
// be examined counts as Other, like a plain file.
TPortKind PortKindOf(const QString& device) {
    struct stat st {};
    if (::stat(QFile::encodeName(device).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return TPortKind::Other;
    // The slaves of Unix 98 pseudo-terminals have the majors 136 to 143.
    const unsigned int major = ::major(st.st_rdev);
    // Major 136 gives PseudoTerminal and 144 gives Serial. Every other character device counts as
    // Serial too: /dev/null, with major 1, does.
    return major >= 136 && major <= 143 ? TPortKind::PseudoTerminal : TPortKind::Serial;
}

QString PortOpenAdvice(int systemError, const QString& device) {
    return PortOpenAdvice(systemError, device, PortKindOf(device));
}

QString PortOpenAdvice(int systemError, const QString& device, TPortKind kind,
                       const QString& holder, TTranslateText translate) {
    if (!translate)
        translate = WindowText;
    // Holds the Russian source; QT_TRANSLATE_NOOP only marks it for lupdate, and the lookup waits
    // until after the switch.
    const char* text = nullptr;
    switch (systemError) {
        case EACCES:
        case EPERM:
            if (kind == TPortKind::PseudoTerminal)
                text = QT_TRANSLATE_NOOP(
                    "PortErrorText",
                    "Нет прав на открытие %1: псевдотерминал открывает только его "
                    "владелец, пользователь, запустивший программу на другом его конце.");
            else if (kind == TPortKind::Other)
                text = QT_TRANSLATE_NOOP("PortErrorText", "Нет прав на открытие %1.");
            else
                text = QT_TRANSLATE_NOOP(
                    "PortErrorText",
                    "Нет прав на открытие порта %1. Последовательные порты доступны "
                    "участникам группы dialout. Добавьте себя в неё командой\n"
                    "    sudo usermod -aG dialout $USER\n"
                    "и войдите в систему заново.");
            break;
        case EBUSY:
            text = QT_TRANSLATE_NOOP(
                "PortErrorText",
                "Порт %1 занят другой программой (терминалом, другим экземпляром "
                "T3config или службой модема). Закройте её и подключитесь снова.");
            break;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            text = QT_TRANSLATE_NOOP("PortErrorText",
                                     "Устройства %1 нет в системе. Проверьте, что кабель или "
                                     "адаптер подключён, и выберите порт из списка заново.");
            break;
        case ENOTTY:
            text = QT_TRANSLATE_NOOP("PortErrorText", "%1 не является последовательным портом.");
            break;
        // Must leave here, as text is still null. Error number 0 comes this way too.
        default:
            return {};
    }
    // The name goes in after the lookup, because the translation is keyed by the text with %1
    // still in it.
    QString advice = translate("PortErrorText", text).arg(device);
    if (systemError == EBUSY && !holder.isEmpty()) {
        const char* heldBy = QT_TRANSLATE_NOOP("PortErrorText", "Порт держит %1.");
        advice += QLatin1Char(' ') + translate("PortErrorText", heldBy).arg(holder);
    }
    return advice;
}

QString PortOpenMessage(const std::exception& error, const QString& device) {
    QString text = QCoreApplication::translate("PortErrorText", "Ошибка при открытии Com порта! %1")
                       .arg(QString::fromUtf8(error.what()));
    // Stays 0 for an exception that is no EDeviceError, and 0 brings no advice.
    int systemError = 0;
    if (const auto* e = dynamic_cast<const EDeviceError*>(&error))
        systemError = e->SystemError();
    const QString holder =
        systemError == EBUSY ? QString::fromStdString(PortHolder(device.toStdString())) : QString();
    const QString advice = PortOpenAdvice(systemError, device, PortKindOf(device), holder);
    if (!advice.isEmpty())
        text += QStringLiteral("\n\n") + advice;
    return text;
}
