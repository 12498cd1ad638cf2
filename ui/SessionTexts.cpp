// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SessionTexts.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Every text the engine and the core layers hand to the window, as they
// write it. lupdate takes them from here into the "SessionText" context.
// The window's own log lines are here too: they travel the same queue and
// are kept in Russian in the saved log like the engine's.
struct TEntry {
    // UTF-8 text that serves as the key of the translation and as the mould that incoming texts
    // are matched against. IsFailureLogEntry also compares it byte by byte with FailureTable, so a
    // change of wording here has to be made there as well.
    const char* source;
    // Null where the source alone is enough. It takes part in the lookup, so changing it detaches
    // the row from its translation.
    const char* comment;  // tells apart entries of the same text, for translators
};

// QT_TRANSLATE_NOOP3 expands to a braced pair of source and comment, so its rows have no braces of
// their own. Known() keeps pointers to these rows, which is sound because the array lives as long
// as the program. The order of rows matters only between patterns with equally many literal
// characters, where the earlier one is tried first.
const TEntry Table[] = {
    // The connection's progress dialog.
    {QT_TRANSLATE_NOOP("SessionText", "Инициализация модема: ATZ"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Инициализация модема: AT"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Ожидания регистрации в сети: AT+CREG"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Набор номера: %1"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Проверяем версию"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Неверная версия устройства"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Проверка оболочки"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Ошибка при подключении!"), nullptr},
    // A label's state of the line.
    {QT_TRANSLATE_NOOP("SessionText", "СОЕДИНЕНИЕ УСТАНОВЛЕНО"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "СОЕДИНЕНИЕ РАЗОРВАНО"), nullptr},
    // The session log.
    {QT_TRANSLATE_NOOP("SessionText", "Ошибка при подключении: %1"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Ошибка при отключении: %1"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Несовместимая оболочка"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Ошибка при записи указателя не переданной истории!"),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Сеанс связи прерван: %1"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Не удалось сохранить %1: %2"), nullptr},
    // The unit registry.
    {QT_TRANSLATE_NOOP("SessionText", "Реестр блоков не используется: %1"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "Реестр блоков: не удаётся записать в %1: %2. Работа продолжается, записи "
                       "сохранятся, когда реестр станет доступен"),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "Реестр блоков: %1 снова доступен, ожидавшие записи сохранены"),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Реестр блоков: не сохранено записей: %1 (%2) в %3: %4"),
     nullptr},
    // The modem's failures.
    {QT_TRANSLATE_NOOP("SessionText", "ОШИБКА! Линия занята(BUSY)!"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "ОШИБКА! Не могу установить соединение или оно разорвано(NO CARRIER)!"),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "ОШИБКА! Нет сигнала в линии(NO DIALTONE)!"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "ОШИБКА! Обрыв Соединения(DISCONNECT)!"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "ОШИБКА! Нет ответа(NO ANSWER)!"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "ОШИБКА! Слишком много ошибока от модема!"), nullptr},
    // Messages at the end of a read or write of settings, what ended it, and
    // the pages they name.
    {QT_TRANSLATE_NOOP("SessionText", "Чтение настроек завершено"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Запись настроек завершена"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "Чтение настроек прервано: %1\nПрочитаны: %2\nНе прочитаны: %3"),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "Запись настроек прервана: %1\nЗаписаны: %2\nНе записаны: %3"),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Чтение настроек отменено\nПрочитаны: %1\nНе прочитаны: %2"),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Запись настроек отменена\nЗаписаны: %1\nНе записаны: %2"),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Блок не отвечает"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Ошибка порта: %1"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Значение на странице не число: %1"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Ошибка: %1"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Ошибка"), nullptr},
    QT_TRANSLATE_NOOP3("SessionText", "Общие", "page"),
    QT_TRANSLATE_NOOP3("SessionText", "Настройка событий, выходов", "page"),
    QT_TRANSLATE_NOOP3("SessionText", "Флаги", "page"),
    QT_TRANSLATE_NOOP3("SessionText", "История", "page"),
    QT_TRANSLATE_NOOP3("SessionText", "Инженерные номера", "page"),
    QT_TRANSLATE_NOOP3("SessionText", "GPS фиксация", "page"),
    // The server address the modem cannot take.
    {QT_TRANSLATE_NOOP("SessionText", "Предупреждение"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "Ваш модем не поддерживает имя сервера в виде %1\nЗначение не было "
                       "записано!!!"),
     nullptr},
    // The whole-history download.
    {QT_TRANSLATE_NOOP("SessionText", "Прочитано %1 из %2"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Прочитано %1 из %2, осталось %3"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "История пуста"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Скачано записей: %1"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Скачано записей: %1, с неверной КС: %2"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "Скачано записей: %1, перезаписано блоком во время скачивания: %2, из них "
                       "сохранено: %3"),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "Скачано записей: %1, с неверной КС: %2, перезаписано блоком во время "
                       "скачивания: %3, из них сохранено: %4"),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Скачивание прервано: %1 из %2"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Блок не отвечает: %1 из %2"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Ошибка чтения истории: %1 из %2"), nullptr},
    // The alarm channels of the events page.
    {QT_TRANSLATE_NOOP("SessionText", "Номер не используется"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Цифровой канал GSM"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Голосовой звонок"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "SMS в формате Orbisk"), nullptr},
    // The history list: record kinds, the checksum column, the titles.
    {QT_TRANSLATE_NOOP("SessionText", "По времени"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "По смещению"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "По событию"), nullptr},
    QT_TRANSLATE_NOOP3("SessionText", "ДА", "the record's checksum is right"),
    QT_TRANSLATE_NOOP3("SessionText", "НЕТ", "the record's checksum is wrong"),
    QT_TRANSLATE_NOOP3("SessionText", "Тип", "history column: kind of record"),
    QT_TRANSLATE_NOOP3("SessionText", "Дата", "history column"),
    QT_TRANSLATE_NOOP3("SessionText", "Широта", "history column"),
    QT_TRANSLATE_NOOP3("SessionText", "Долгота", "history column"),
    QT_TRANSLATE_NOOP3("SessionText", "Скорость", "history column"),
    QT_TRANSLATE_NOOP3("SessionText", "Вх1", "history column: input 1"),
    QT_TRANSLATE_NOOP3("SessionText", "Вх2", "history column: input 2"),
    QT_TRANSLATE_NOOP3("SessionText", "Высота над уровнем моря (м)", "history column"),
    QT_TRANSLATE_NOOP3("SessionText", "Кол-во спутников", "history column"),
    QT_TRANSLATE_NOOP3("SessionText", "Уровень приема (dBHz)", "history column"),
    QT_TRANSLATE_NOOP3("SessionText", "КС", "history column: record checksum right"),
    QT_TRANSLATE_NOOP3("SessionText", "Запись", "history column: the raw record"),
    // The GPS page's almanac and ephemeris.
    {QT_TRANSLATE_NOOP("SessionText", "Чтение альманахов и эфемерид прервано, файл %1 не записан"),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "Не получено от приёмника: %1; файл %2 оставлен без изменений"),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Не получено от приёмника: %1; файл %2 записан без этого"),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "время и уход часов приёмника"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "альманах"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "альманах спутников %1"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "эфемериды"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "Устройство не открыло связь с приёмником GPS (GPSACCESS_ON), файл %1 не "
                       "записан"),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "Устройство не открыло связь с приёмником GPS (GPSACCESS_ON)"),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "Строка 2 файла не уход часов приёмника (4 пары): ничего не загружено"),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Загрузка неполная: %1"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "альманах не всех спутников (нет %1)"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "альманах не передан"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "эфемерид нет"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "эфемериды не переданы"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Загрузка альманахов и эфемерид прервана"), nullptr},
    // The almanac file.
    {QT_TRANSLATE_NOOP("SessionText", "строка %1: %2"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "в файле меньше трёх строк"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "не шестнадцатеричные пары"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "неверная контрольная сумма кадра"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "альманах спутника не на своём месте"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "повреждён кадр альманаха"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "повреждён кадр эфемерид"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "не кадр альманаха или эфемерид"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "не удалось открыть файл %1: %2"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "%1 - папка, а не файл"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "%1 - не обычный файл"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "файл слишком велик (больше 1 МБ): %1"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "ошибка чтения файла %1"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "файл %1, %2"), nullptr},
    // Every file the program writes (link/AtomicFile.cpp), and the history
    // page's exports.
    {QT_TRANSLATE_NOOP("SessionText", "Не указано имя файла: %1"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Не удалось создать файл %1: %2"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Не удалось записать файл %1: %2"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Не удалось заменить файл %1: %2"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "%1; прежний файл не изменён"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "нет места на диске"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "диск доступен только для чтения"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "нет прав на запись"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Слишком много строк для файла %1: %2"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Неизвестный формат файла (нужен .csv, .gpx или .kml): %1"),
     nullptr},
    // The scale bar of the track.
    QT_TRANSLATE_NOOP3("SessionText", "%1 км", "kilometres"),
    QT_TRANSLATE_NOOP3("SessionText", "%1 м", "metres"),
    // The firmware update.
    {QT_TRANSLATE_NOOP("SessionText", "Перепрошивка панели"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Выйти без перепрошивки"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Прервать"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Доступна следующая версия для перепрошивки:"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Файл прошивки:"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Перепрошивка прервана!"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "Прошивка панели неполна: панель ждёт в загрузчике новой записи. Через "
                       "модем запись продолжится с места обрыва, по кабелю начнётся сначала."),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "Это не прошивка, а её заменитель для пробы обновления на симуляторе."),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Завершить перепрошивку"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Перепрошивка успешно завершена!"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "В процессе перепрошивки возникли ошибки!"), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Идет переход в режим перепрошивки..."), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Идет очистка памяти..."), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Идет загрузка новой версии прошивки..."), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Идет перепрошивка..."), nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "ОШИБКА! Прошивка не обновлена! Не удалось активировать загрузчик."),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "ОШИБКА! Прошивка не обновлена! Не удалось стереть содержимое флэш."),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "ОШИБКА! Прошивка не обновлена! Не удалось записать строку из файла "
                       "прошивки."),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "ОШИБКА! Прошивка не обновлена! Не удалось завершить запись прошивки."),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "ОШИБКА! Прошивка не обновлена! Запись прервана."), nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "ОШИБКА! Прошивка не обновлена! В образе нет данных с адреса 0000, ничего "
                       "не отправлено."),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "ОШИБКА! Прошивка не обновлена! Строка %1 образа не годится для записи, "
                       "ничего не отправлено."),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "Запись прошивки начата сначала: прерванная запись была другого образа."),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText",
                       "Запись прошивки начата сначала: прерванная запись была в панель с другим "
                       "IMEI."),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Не удалось прочитать файл прошивки."), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Строка %1: это не запись Intel HEX."), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Строка %1: неверная контрольная сумма записи."), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Файл кончается на строке %1, без записи конца файла."),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Строка %1: прошивка выходит за адрес 1FFFF."), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Строка %1: неизвестный тип записи %2."), nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Строка %1: данные по адресу %2 уже заданы строкой %3."),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Строка %1: запись конца файла, а данных в файле нет."),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Строка %1: данные начинаются с адреса %2, а не с 0000."),
     nullptr},
    {QT_TRANSLATE_NOOP("SessionText", "Строка %1: пропуск в данных, нет байтов с адреса %2 по %3."),
     nullptr},
    // Units of durations ("1 сут 2 ч 3 мин 4 сек", "2 сут. 3 час. 10 мин.").
    QT_TRANSLATE_NOOP3("SessionText", "сут", "unit: days"),
    QT_TRANSLATE_NOOP3("SessionText", "ч", "unit: hours"),
    QT_TRANSLATE_NOOP3("SessionText", "мин", "unit: minutes"),
    QT_TRANSLATE_NOOP3("SessionText", "сек", "unit: seconds"),
    QT_TRANSLATE_NOOP3("SessionText", "сут.", "unit: days"),
    QT_TRANSLATE_NOOP3("SessionText", "час.", "unit: hours"),
    QT_TRANSLATE_NOOP3("SessionText", "мин.", "unit: minutes"),
};

// The entries that report a failure: a session, an exchange or a file that
// did not come off. Their log lines show in the status bar too.
const char* const FailureTable[] = {
    "Ошибка при подключении!",
    "Ошибка при подключении: %1",
    "Ошибка при отключении: %1",
    "Несовместимая оболочка",
    "Ошибка при записи указателя не переданной истории!",
    "Сеанс связи прерван: %1",
    "Не удалось сохранить %1: %2",
    "ОШИБКА! Линия занята(BUSY)!",
    "ОШИБКА! Не могу установить соединение или оно разорвано(NO CARRIER)!",
    "ОШИБКА! Нет сигнала в линии(NO DIALTONE)!",
    "ОШИБКА! Обрыв Соединения(DISCONNECT)!",
    "ОШИБКА! Нет ответа(NO ANSWER)!",
    "ОШИБКА! Слишком много ошибока от модема!",
    "Ошибка чтения истории: %1 из %2",
    "Блок не отвечает: %1 из %2",
    "Чтение альманахов и эфемерид прервано, файл %1 не записан",
    "Не получено от приёмника: %1; файл %2 оставлен без изменений",
    "Не получено от приёмника: %1; файл %2 записан без этого",
    "Устройство не открыло связь с приёмником GPS (GPSACCESS_ON), файл %1 не записан",
    "Устройство не открыло связь с приёмником GPS (GPSACCESS_ON)",
    "Загрузка неполная: %1",
    "Загрузка альманахов и эфемерид прервана",
    // A read or write of settings that a failure ended (a cancel is the
    // user's own and no failure).
    "Чтение настроек прервано: %1\nПрочитаны: %2\nНе прочитаны: %3",
    "Запись настроек прервана: %1\nЗаписаны: %2\nНе записаны: %3",
    "Блок не отвечает",
    // The service write of a firmware file.
    "ОШИБКА! Прошивка не обновлена! Не удалось активировать загрузчик.",
    "ОШИБКА! Прошивка не обновлена! Не удалось стереть содержимое флэш.",
    "ОШИБКА! Прошивка не обновлена! Не удалось записать строку из файла прошивки.",
    "ОШИБКА! Прошивка не обновлена! Не удалось завершить запись прошивки.",
    "ОШИБКА! Прошивка не обновлена! Запись прервана.",
    "ОШИБКА! Прошивка не обновлена! В образе нет данных с адреса 0000, ничего не отправлено.",
    "ОШИБКА! Прошивка не обновлена! Строка %1 образа не годится для записи, ничего не "
    "отправлено.",
};

// Asks the translators installed at this moment and caches nothing, so a change of language shows
// at the next call. When no translator has the row, Qt returns the source, and the Russian text
// passes through.
QString Translated(const TEntry& entry) {
    return QCoreApplication::translate(t3text::Context, entry.source, entry.comment);
}

// Line ends as the memo and the boxes show them.
QString Normalised(QString text) {
    // Both the rows of Table and the incoming texts go through this, so a message that arrives
    // with CR LF still matches a row written with a bare \n. A CR that stands alone is kept.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

// Looks for one character from U+0400 to U+04FF. Translate takes a text without any, such as a
// number or a Latin file name, as having nothing to translate.
bool HasCyrillic(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF; });
}

// A row with placeholders, prepared for recognising its filled form. "Прочитано %1 из %2" gets the
// prefix "Прочитано " with its blank, an expression equal to ^Прочитано (.+?) из (.+?)$ and a
// literal count of 14: ten characters before %1 and four between the two.
struct TPattern {
    const TEntry* entry = nullptr;
    QString source;  // the entry, placeholders and all
    // A cheap test made before the expression is run. It is empty for a row that begins with its
    // placeholder, such as "%1 - папка, а не файл", and then lets every text through to the
    // expression.
    QString prefix;  // its text before the first placeholder
    QRegularExpression re;
    int literal = 0;  // characters that are not placeholders
};

// Two ways to find a row: by hash for fixed texts, and one by one for texts with placeholders. The
// patterns stand in falling order of their literal count, and the searches rely on that, since
// they stop at the first match.
struct TTable {
    QHash<QString, const TEntry*> exact;  // normalised source -> the entry
    std::vector<TPattern> patterns;
};

// A placeholder is a percent sign and one digit from 1 to 9, so "%10" reads as %1 followed by a
// zero. Fill applies the same rule by hand; the two have to agree.
const QRegularExpression& Placeholder() {
    static const QRegularExpression re(QStringLiteral("%([1-9])"));
    return re;
}

// Built at the first call and constant from then on. It holds Russian sources and pointers to rows
// but no translations, so it stays valid when the language changes.
const TTable& Known() {
    static const TTable table = [] {
        TTable t;
        for (const TEntry& entry : Table) {
            const QString source = Normalised(QString::fromUtf8(entry.source));
            // A row without placeholders needs no expression and can be found by its whole text.
            if (!source.contains(Placeholder())) {
                // Inserting a key again replaces its value, so of two rows with the same text only
                // the later would be found, whatever their comments say.
                t.exact.insert(source, &entry);
                continue;
            }
            TPattern p;
            p.entry = &entry;
            p.source = source;
            QString re = QStringLiteral("^");
            // The end of the last placeholder handled; the literal text between it and the next
            // one is copied from here.
            int at = 0;
            auto it = Placeholder().globalMatch(source);
            while (it.hasNext()) {
                const auto m = it.next();
                const QString literal = source.mid(at, m.capturedStart() - at);
                // True for the first placeholder alone, because at then moves past it. Without the
                // test each later literal would overwrite the prefix.
                if (at == 0)
                    p.prefix = literal;
                // The literal is escaped because the rows contain brackets, dots and plus signs.
                // The group needs at least one character, so "Ошибка: " with nothing after it does
                // not fit "Ошибка: %1". Being lazy, it ends at the first place where the rest
                // fits: "Не удалось сохранить a: b: c" gives "a" and "b: c".
                re += QRegularExpression::escape(literal) + QStringLiteral("(.+?)");
                p.literal += static_cast<int>(literal.size());
                at = static_cast<int>(m.capturedEnd());
            }
            re += QRegularExpression::escape(source.mid(at)) + QStringLiteral("$");
            // Adds what follows the last placeholder. The total ranks the patterns: "Скачано
            // записей: %1, с неверной КС: %2" has 34 and "Скачано записей: %1" has 17. Tried
            // first, the shorter would also fit the longer text and swallow "5, с неверной КС: 1"
            // as its one argument.
            p.literal += static_cast<int>(source.size()) - at;
            // Lets the dot match line ends, so that an argument may itself run over several lines.
            p.re = QRegularExpression(re, QRegularExpression::DotMatchesEverythingOption);
            t.patterns.push_back(std::move(p));
        }
        // The entry that says most comes first ("Скачано записей: %1, с
        // неверной КС: %2" before "Скачано записей: %1").
        std::stable_sort(
            t.patterns.begin(), t.patterns.end(),
            [](const TPattern& a, const TPattern& b) { return a.literal > b.literal; });
        return t;
    }();
    return table;
}

// Declared ahead because TranslateList and Translate call each other. A caller that passes known
// must set it to false first: for a text without Cyrillic, or one nested too deep, it is left
// untouched.
QString Translate(const QString& text, int depth, bool* known = nullptr);

// "1 мин 5 сек", "2 сут. 3 час. 10 мин.": each unit translated in its place.
QString TranslateDuration(const QString& text) {
    // The entire text has to be made of numbers with units. Without this check the single letter
    // "ч" after a blank would be replaced inside ordinary sentences as well.
    static const QRegularExpression whole(
        QStringLiteral("^\\s*(\\d+\\s*(сут\\.?|час\\.|ч|мин\\.?|сек)\\s*)+$"));
    if (!whole.match(text).hasMatch())
        return {};
    // The lookbehind wants a digit or a blank before the unit without taking it into the match, so
    // the spacing is copied unchanged. "час." has to stand before "ч": the other way round, "3
    // час." would match only its "ч" and leave "ас." behind.
    static const QRegularExpression unit(
        QStringLiteral("(?<=\\d|\\s)(сут\\.?|час\\.|ч|мин\\.?|сек)"));
    QString out;
    qsizetype at = 0;
    auto it = unit.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        const auto known = Known().exact.constFind(m.captured(1));
        // Each of the seven forms the expression accepts has its row in Table. A form added to the
        // expression without a row would stay in Russian.
        out += known == Known().exact.constEnd() ? m.captured(1) : Translated(*known.value());
        at = m.capturedEnd();
    }
    // Whatever follows the last unit, a blank for instance, is kept.
    return out + text.mid(at);
}

// "альманах, эфемериды": a list of known items. A piece that starts with a
// digit belongs to the item before it ("альманах спутников 3, 7"); a piece
// that is no item joins the pieces after it until they make one ("Общие,
// Настройка событий, выходов").
QString TranslateList(const QString& text, int depth) {
    // An empty result means that the text is no list, and Translate then goes on as if this had
    // not been tried.
    if (!text.contains(QLatin1String(", ")))
        return {};
    QStringList items;
    for (const QString& piece : text.split(QStringLiteral(", "))) {
        // "альманах спутников 3, 7, эфемериды" splits into three pieces; "7" begins with a digit
        // and goes back to the first, which leaves the items "альманах спутников 3, 7" and
        // "эфемериды". The check for an empty list keeps back() from being called when the very
        // first piece begins with a digit.
        if (!items.isEmpty() && !piece.isEmpty() && piece.front().isDigit())
            items.back() += QStringLiteral(", ") + piece;
        else
            items << piece;
    }
    // A single item is the whole text again, which Translate has already tried before coming here.
    if (items.size() < 2)
        return {};
    QStringList out;
    for (qsizetype i = 0; i < items.size();) {
        QString item = items[i];
        QString shown;
        qsizetype next = i + 1;
        for (;;) {
            // The extra level counts towards the depth limit in Translate, which may come back
            // here for an item that has commas of its own.
            shown = Translate(item, depth + 1);
            // An item is settled when its translation differs from it, or when it has no Cyrillic
            // to translate, as with a name in Latin letters.
            if (shown != item || !HasCyrillic(item))
                break;
            // The whole text as one item was tried by the caller.
            if (next == items.size() || (i == 0 && next == items.size() - 1))
                return {};  // not a list of known items
            // Takes the next piece and tries again. In "Общие, Настройка событий, выходов" the
            // first piece is settled alone, "Настройка событий" is not, and with "выходов" added
            // it becomes the name of a page.
            item += QStringLiteral(", ") + items[next++];
        }
        out << shown;
        // Goes on after the last piece taken, which may be several places further than i + 1.
        i = next;
    }
    return out.join(QStringLiteral(", "));
}

// Replaces %1..%9 in one pass, so that a filled text is never read again.
QString Fill(const QString& pattern, const QStringList& args) {
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size() &&
            pattern[i + 1] >= QLatin1Char('1') && pattern[i + 1] <= QLatin1Char('9')) {
            const int n = pattern[i + 1].digitValue();
            // A number with no argument behind it is not replaced: with two arguments, "%3" is
            // copied as it stands.
            if (n <= args.size()) {
                out += args[n - 1];
                // This step and the loop's own together pass the two characters of the
                // placeholder.
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

// The entry `text` is, or fits; null for none.
const TEntry* EntryOf(const QString& text) {
    const TTable& table = Known();
    const QString normal = Normalised(text);
    const auto exact = table.exact.constFind(normal);
    if (exact != table.exact.constEnd())
        return exact.value();
    // Takes the rows in the same order as Translate, so a message is classified by the row that
    // also translates it. Keep the two searches in step. Durations and lists are left out here,
    // since they are no single row.
    for (const TPattern& p : table.patterns)
        if (normal.startsWith(p.prefix) && p.re.match(normal).hasMatch())
            return p.entry;
    return nullptr;
}

// Tries the fixed texts, then the patterns, then a duration, then a list, and returns the text
// unchanged when nothing fits. Arguments go through the same steps: in "Сеанс связи прерван: Блок
// не отвечает" the outer text fits a pattern, and its argument is found as a fixed text one level
// down.
QString Translate(const QString& text, int depth, bool* known) {
    // Levels 0 to 4 are worked on; anything nested deeper comes back as it is, which bounds the
    // recursion through arguments and list items.
    if (depth > 4 || !HasCyrillic(text))
        return text;
    const TTable& table = Known();
    const QString normal = Normalised(text);
    // Set in advance because several returns below mean success; the one path that finds nothing
    // takes it back at the end.
    if (known)
        *known = true;
    const auto exact = table.exact.constFind(normal);
    if (exact != table.exact.constEnd())
        return Translated(*exact.value());
    for (const TPattern& p : table.patterns) {
        if (!normal.startsWith(p.prefix))
            continue;
        const auto m = p.re.match(normal);
        if (!m.hasMatch())
            continue;
        // Each captured piece is translated by itself, and one that is not recognised, such as a
        // file name, is kept. The known flag is not passed down, so an unrecognised argument does
        // not make the whole message unknown.
        QStringList args;
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            args << Translate(m.captured(i), depth + 1);
        // Placeholders in the order of the entry, not of their numbers.
        QStringList byNumber(args.size());
        int k = 0;
        auto it = Placeholder().globalMatch(p.source);
        // Group k belongs to the k-th placeholder of the source. For a row reading "%2 из %1" the
        // first group would go to byNumber[1], and the translation is then free to use the numbers
        // in any order.
        while (it.hasNext() && k < args.size()) {
            const int n = it.next().captured(1).toInt();
            // There are as many slots as arguments, so the numbers in a row have to run from 1
            // without gaps: a row with only %1 and %3 would have two slots and none for %3.
            if (n >= 1 && n <= byNumber.size())
                byNumber[n - 1] = args[k];
            ++k;
        }
        // The arguments go into the translated pattern, whose word order may differ from the
        // Russian.
        return Fill(Normalised(Translated(*p.entry)), byNumber);
    }
    // Comes after the patterns, so this sees only what fitted no row, such as "1 мин 5 сек" or the
    // remaining time captured from a progress message.
    const QString duration = TranslateDuration(normal);
    if (!duration.isEmpty())
        return duration;
    // Last, because many rows contain ", " themselves and must be found whole before a text is cut
    // at its commas.
    const QString list = TranslateList(normal, depth);
    if (!list.isEmpty())
        return list;
    if (known)
        *known = false;
    return text;
}

// Name of the dynamic property that keeps a control's Russian source. Where it is present the
// control can be translated again after a change of language; where it is absent its text is taken
// as final.
const char* const SourceProperty = "t3source";

// Serves labels and everything derived from QAbstractButton. Other objects are ignored, and so is
// a null pointer, since qobject_cast passes null through.
void SetControlText(QObject* control, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
}

}  // namespace

namespace t3text {

// The source has to be the Russian text, filled or not, because the table is searched by Russian.
// A text already translated would not be recognised.
QString Shown(const QString& source) {
    const QString shown = Translate(source, 0);
    // Untranslated, the text stays exactly as it came (its CR LF included).
    return shown == Normalised(source) ? source : shown;
}

// The bytes are read as UTF-8, the encoding that the rows of Table are read in as well.
QString Shown(const std::string& source) {
    return Shown(QString::fromStdString(source));
}

QString Shown(const char* source) {
    return Shown(QString::fromUtf8(source));
}

namespace {

// The time stamp the queue puts before a log entry.
qsizetype StampLength(const QString& entry) {
    // The date, the time and the blank after each make 20 characters, which is the length
    // returned. An entry without a stamp of exactly this shape gives 0, so mid() with the result
    // yields the whole entry and callers need no case of their own.
    static const QRegularExpression stamp(
        QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d "));
    const auto m = stamp.match(entry);
    return m.hasMatch() ? m.capturedEnd() : 0;
}

// An exchange with the unit on one line: its line ends (a new line each, as
// the saved log keeps them; an answer on a paced line begins with one) as
// single blanks.
QString OneLineExchange(const QString& text) {
    // Only the two kinds of exchange line are flattened. Other entries keep their line ends, such
    // as the report of an interrupted read, which lists its pages on separate lines.
    if (!text.startsWith(QLatin1String("#Modem<-: ")) &&
        !text.startsWith(QLatin1String("@Modem->: ")))
        return text;
    // A run of line ends goes together with the blanks around it, so "AT \r\nOK" becomes "AT OK"
    // with one blank.
    static const QRegularExpression ends(QStringLiteral(" *[\r\n]+ *"));
    QString out = text;
    out.replace(ends, QStringLiteral(" "));
    // A line end that closed the exchange has just become a blank, which is of no use at the end
    // of a line.
    while (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}

}  // namespace

QString ShownLogEntry(const QString& source) {
    const qsizetype stamp = StampLength(source);
    if (stamp == 0)
        return OneLineExchange(Shown(source));
    // The stamp is cut off before the search, because rows are matched from the first character
    // and a stamp in front would hide them. It is put back unchanged, so the time reads the same
    // in either language.
    return source.left(stamp) + OneLineExchange(Shown(source.mid(stamp)));
}

bool IsKnownLogEntry(const QString& source) {
    return IsKnown(source.mid(StampLength(source)));
}

// Gives the Russian sources in the order of FailureTable with their placeholders unfilled, so a
// finished log line cannot be looked up in this list directly; IsFailureLogEntry does that.
QStringList FailureTexts() {
    QStringList out;
    for (const char* failure : FailureTable)
        out << QString::fromUtf8(failure);
    return out;
}

// Decides by the Russian row the entry fits, not by what is shown, so the answer does not depend
// on the language in force. A stamped "Сеанс связи прерван: Блок не отвечает" leads to the row
// "Сеанс связи прерван: %1", which is in FailureTable.
bool IsFailureLogEntry(const QString& source) {
    const TEntry* entry = EntryOf(source.mid(StampLength(source)));
    if (!entry)
        return false;
    // The comparison is byte for byte, placeholders included. Where a literal is broken across
    // source lines does not matter, since the compiler joins the pieces.
    for (const char* failure : FailureTable)
        if (std::strcmp(failure, entry->source) == 0)
            return true;
    return false;
}

// One text for each row, in the order of Table, with placeholders left in and translators'
// comments left out.
QStringList TableTexts() {
    QStringList out;
    for (const TEntry& entry : Table)
        out << QString::fromUtf8(entry.source);
    return out;
}

// Runs the translation for its flag and drops the result. The flag starts as false because
// Translate leaves it alone for a text without Cyrillic, which therefore counts as unknown.
bool IsKnown(const QString& text) {
    bool known = false;
    Translate(text, 0, &known);
    return known;
}

// For text that may or may not come from the table. A recognised one is kept with its source, so
// that it follows later changes of language.
void ShowText(QObject* control, const QString& text) {
    if (IsKnown(text)) {
        ShowSource(control, text);
        return;
    }
    // Without this a source kept from an earlier message would survive, and the next
    // RetranslateShown would put that old message over the new text.
    ForgetSource(control);
    SetControlText(control, text);
}

void ShowSource(QObject* control, const QString& source) {
    if (!control)
        return;
    // Keeps the Russian source and not the translation, as only the source can be turned into
    // another language later.
    control->setProperty(SourceProperty, source);
    SetControlText(control, Shown(source));
}

void ForgetSource(QObject* control) {
    // Setting an invalid QVariant removes a dynamic property, after which the control counts as
    // having no source.
    if (control && control->property(SourceProperty).isValid())
        control->setProperty(SourceProperty, QVariant());
}

// Prefers the kept source, so a control filled by ShowSource answers in Russian whatever language
// it shows. Without one the visible text of a label or button is returned, and for other objects
// an empty string.
QString SourceOf(const QObject* control) {
    if (!control)
        return {};
    const QVariant kept = control->property(SourceProperty);
    if (kept.isValid())
        return kept.toString();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    return {};
}

// Has to run after the translators are exchanged, as Shown asks those installed at that moment.
// Apply in ui/Language.cpp keeps this order and calls it for each top-level widget.
void RetranslateShown(QWidget* root) {
    if (!root)
        return;
    QList<QObject*> controls = root->findChildren<QObject*>();
    // findChildren searches the whole tree below root but leaves out root itself, which may be a
    // label or button with a source of its own.
    controls.prepend(root);
    for (QObject* control : controls) {
        const QVariant kept = control->property(SourceProperty);
        // The property stays in place, so the same control can be translated again at the next
        // change.
        if (kept.isValid())
            SetControlText(control, Shown(kept.toString()));
    }
}

}  // namespace t3text
