/*
 * Turns a failed attempt to open a port into text for the user. PortOpenMessage takes the
 * exception's text as its first line and, when the exception carries a system error number, passes
 * that number on to PortOpenAdvice for a second paragraph. The advice depends mainly on the
 * number; the kind of device, found by PortKindOf from the device node, matters just for the
 * permission errors. Nothing is kept between calls.
 */
#include "app/PortErrorText.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>

#include "link/XComErr.h"

TPortKind PortKindOf(const QString& device) {
    struct stat st {};
    // stat follows symbolic links, so a link to a port is judged by the node it points at. A path
    // that is missing or is no character device ends as Other.
    if (::stat(QFile::encodeName(device).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return TPortKind::Other;
    // The slaves of Unix 98 pseudo-terminals have the majors 136 to 143.
    const unsigned int major = ::major(st.st_rdev);
    return major >= 136 && major <= 143 ? TPortKind::PseudoTerminal : TPortKind::Serial;
}

QString PortOpenAdvice(int systemError, const QString& device) {
    // The node is examined now, after the failed open, so a device that has since vanished counts
    // as Other.
    return PortOpenAdvice(systemError, device, PortKindOf(device));
}

QString PortOpenAdvice(int systemError, const QString& device, TPortKind kind) {
    switch (systemError) {
        case EACCES:
        case EPERM:
            if (kind == TPortKind::PseudoTerminal)
                return QCoreApplication::translate(
                           "PortErrorText",
                           "Нет прав на открытие %1: псевдотерминал открывает только его "
                           "владелец, пользователь, запустивший программу на другом его конце.")
                    .arg(device);
            if (kind == TPortKind::Other)
                return QCoreApplication::translate("PortErrorText", "Нет прав на открытие %1.")
                    .arg(device);
            return QCoreApplication::translate(
                       "PortErrorText",
                       "Нет прав на открытие порта %1. Последовательные порты доступны "
                       "участникам группы dialout. Добавьте себя в неё командой\n"
                       "    sudo usermod -aG dialout $USER\n"
                       "и войдите в систему заново.")
                .arg(device);
        case EBUSY:
            return QCoreApplication::translate(
                       "PortErrorText",
                       "Порт %1 занят другой программой (терминалом, другим экземпляром "
                       "T3config или службой модема). Закройте её и подключитесь снова.")
                .arg(device);
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return QCoreApplication::translate(
                       "PortErrorText",
                       "Устройства %1 нет в системе. Проверьте, что кабель или адаптер "
                       "подключён, и выберите порт из списка заново.")
                .arg(device);
        case ENOTTY:
            return QCoreApplication::translate("PortErrorText",
                                               "%1 не является последовательным портом.")
                .arg(device);
        default:
            // An empty string tells PortOpenMessage to add no second paragraph.
            return {};
    }
}

QString PortOpenMessage(const std::exception& error, const QString& device) {
    QString text = QCoreApplication::translate("PortErrorText", "Ошибка при открытии Com порта! %1")
                       .arg(QString::fromUtf8(error.what()));
    // Zero matches no case in PortOpenAdvice, so an exception that is not an EDeviceError yields
    // the first line alone.
    int systemError = 0;
    if (const auto* e = dynamic_cast<const EDeviceError*>(&error))
        systemError = e->SystemError();
    const QString advice = PortOpenAdvice(systemError, device);
    if (!advice.isEmpty())
        text += QStringLiteral("\n\n") + advice;
    return text;
}
