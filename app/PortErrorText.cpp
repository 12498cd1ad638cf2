#include "app/PortErrorText.h"

#include <QCoreApplication>
#include <cerrno>

#include "link/XComErr.h"

QString PortOpenAdvice(int systemError, const QString& device) {
    switch (systemError) {
        case EACCES:
        case EPERM:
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
            return {};
    }
}

QString PortOpenMessage(const std::exception& error, const QString& device) {
    QString text = QCoreApplication::translate("PortErrorText", "Ошибка при открытии Com порта! %1")
                       .arg(QString::fromUtf8(error.what()));
    int systemError = 0;
    if (const auto* e = dynamic_cast<const EDeviceError*>(&error))
        systemError = e->SystemError();
    const QString advice = PortOpenAdvice(systemError, device);
    if (!advice.isEmpty())
        text += QStringLiteral("\n\n") + advice;
    return text;
}
