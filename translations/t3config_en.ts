<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>PortErrorText</name>
    <message>
        <source>Нет прав на открытие порта %1. Последовательные порты доступны участникам группы dialout. Добавьте себя в неё командой
    sudo usermod -aG dialout $USER
и войдите в систему заново.</source>
        <translation>You have no permission to open port %1. Serial ports are open to members of the dialout group. Add yourself to it with
    sudo usermod -aG dialout $USER
and log in again.</translation>
    </message>
    <message>
        <source>Порт %1 занят другой программой (терминалом, другим экземпляром T3config или службой модема). Закройте её и подключитесь снова.</source>
        <translation>Port %1 is in use by another program (a terminal, another T3config, or a modem service). Close it and connect again.</translation>
    </message>
    <message>
        <source>Устройства %1 нет в системе. Проверьте, что кабель или адаптер подключён, и выберите порт из списка заново.</source>
        <translation>There is no device %1. Check that the cable or adapter is plugged in, and choose the port from the list again.</translation>
    </message>
    <message>
        <source>%1 не является последовательным портом.</source>
        <translation>%1 is not a serial port.</translation>
    </message>
    <message>
        <source>Ошибка при открытии Com порта! %1</source>
        <translation>Cannot open the serial port! %1</translation>
    </message>
    <message>
        <source>Порт держит %1.</source>
        <translation>It is held by %1.</translation>
    </message>
    <message>
        <source>Нет прав на открытие %1: псевдотерминал открывает только его владелец, пользователь, запустивший программу на другом его конце.</source>
        <translation>You have no permission to open %1: a pseudo-terminal opens only for its owner, the user who started the program at its other end.</translation>
    </message>
    <message>
        <source>Нет прав на открытие %1.</source>
        <translation>You have no permission to open %1.</translation>
    </message>
</context>
<context>
    <name>RevealButton</name>
    <message>
        <source>Показать пароль, пока кнопка нажата</source>
        <translation>Show the password while the button is held down</translation>
    </message>
</context>
<context>
    <name>SessionText</name>
    <message>
        <source>Инициализация модема: ATZ</source>
        <translation>Initialising the modem: ATZ</translation>
    </message>
    <message>
        <source>Инициализация модема: AT</source>
        <translation>Initialising the modem: AT</translation>
    </message>
    <message>
        <source>Ожидания регистрации в сети: AT+CREG</source>
        <translation>Waiting for network registration: AT+CREG</translation>
    </message>
    <message>
        <source>Набор номера: %1</source>
        <translation>Dialling %1</translation>
    </message>
    <message>
        <source>Проверяем версию</source>
        <translation>Checking the firmware version</translation>
    </message>
    <message>
        <source>Неверная версия устройства</source>
        <translation>Unsupported unit version</translation>
    </message>
    <message>
        <source>Проверка оболочки</source>
        <translation>Checking the firmware shell</translation>
    </message>
    <message>
        <source>Ошибка при подключении!</source>
        <translation>Connection failed!</translation>
    </message>
    <message>
        <source>Ошибка при подключении: %1</source>
        <translation>Connection error: %1</translation>
    </message>
    <message>
        <source>Ошибка при отключении: %1</source>
        <translation>Error while disconnecting: %1</translation>
    </message>
    <message>
        <source>Несовместимая оболочка</source>
        <translation>Incompatible firmware shell</translation>
    </message>
    <message>
        <source>Ошибка при записи указателя не переданной истории!</source>
        <translation>Could not write the unsent-history pointer!</translation>
    </message>
    <message>
        <source>Сеанс связи прерван: %1</source>
        <translation>Session interrupted: %1</translation>
    </message>
    <message>
        <source>Не удалось сохранить %1: %2</source>
        <translation>Could not save %1: %2</translation>
    </message>
    <message>
        <source>ОШИБКА! Линия занята(BUSY)!</source>
        <translation>ERROR! The line is busy (BUSY)!</translation>
    </message>
    <message>
        <source>ОШИБКА! Не могу установить соединение или оно разорвано(NO CARRIER)!</source>
        <translation>ERROR! Cannot connect, or the connection was lost (NO CARRIER)!</translation>
    </message>
    <message>
        <source>ОШИБКА! Нет сигнала в линии(NO DIALTONE)!</source>
        <translation>ERROR! No dial tone (NO DIALTONE)!</translation>
    </message>
    <message>
        <source>ОШИБКА! Обрыв Соединения(DISCONNECT)!</source>
        <translation>ERROR! The connection dropped (DISCONNECT)!</translation>
    </message>
    <message>
        <source>ОШИБКА! Нет ответа(NO ANSWER)!</source>
        <translation>ERROR! No answer (NO ANSWER)!</translation>
    </message>
    <message>
        <source>ОШИБКА! Слишком много ошибока от модема!</source>
        <translation>ERROR! Too many errors from the modem!</translation>
    </message>
    <message>
        <source>Чтение настроек завершено</source>
        <translation>Settings read.</translation>
    </message>
    <message>
        <source>Запись настроек завершена</source>
        <translation>Settings written.</translation>
    </message>
    <message>
        <source>Предупреждение</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Ваш модем не поддерживает имя сервера в виде %1
Значение не было записано!!!</source>
        <translation>Your modem does not support the server name %1
The value was not written!</translation>
    </message>
    <message>
        <source>Прочитано %1 из %2</source>
        <translation>Read %1 of %2</translation>
    </message>
    <message>
        <source>Прочитано %1 из %2, осталось %3</source>
        <translation>Read %1 of %2, %3 left</translation>
    </message>
    <message>
        <source>История пуста</source>
        <translation>The history is empty</translation>
    </message>
    <message>
        <source>Скачано записей: %1</source>
        <translation>Records downloaded: %1</translation>
    </message>
    <message>
        <source>Скачано записей: %1, с неверной КС: %2</source>
        <translation>Records downloaded: %1, with a bad checksum: %2</translation>
    </message>
    <message>
        <source>Скачивание прервано: %1 из %2</source>
        <translation>Download interrupted: %1 of %2</translation>
    </message>
    <message>
        <source>Ошибка чтения истории: %1 из %2</source>
        <translation>Error reading the history: %1 of %2</translation>
    </message>
    <message>
        <source>Номер не используется</source>
        <translation>Number not used</translation>
    </message>
    <message>
        <source>Цифровой канал GSM</source>
        <translation>GSM data call</translation>
    </message>
    <message>
        <source>Голосовой звонок</source>
        <translation>Voice call</translation>
    </message>
    <message>
        <source>SMS в формате Orbisk</source>
        <translation>SMS in Orbisk format</translation>
    </message>
    <message>
        <source>По времени</source>
        <translation>By time</translation>
    </message>
    <message>
        <source>По смещению</source>
        <translation>By distance</translation>
    </message>
    <message>
        <source>По событию</source>
        <translation>By event</translation>
    </message>
    <message>
        <source>ДА</source>
        <comment>the record&apos;s checksum is right</comment>
        <translation>YES</translation>
    </message>
    <message>
        <source>НЕТ</source>
        <comment>the record&apos;s checksum is wrong</comment>
        <translation>NO</translation>
    </message>
    <message>
        <source>Тип</source>
        <comment>history column: kind of record</comment>
        <translation>Type</translation>
    </message>
    <message>
        <source>Дата</source>
        <comment>history column</comment>
        <translation>Date</translation>
    </message>
    <message>
        <source>Широта</source>
        <comment>history column</comment>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>Долгота</source>
        <comment>history column</comment>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>Скорость</source>
        <comment>history column</comment>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Вх1</source>
        <comment>history column: input 1</comment>
        <translation>In1</translation>
    </message>
    <message>
        <source>Вх2</source>
        <comment>history column: input 2</comment>
        <translation>In2</translation>
    </message>
    <message>
        <source>Высота над уровнем моря (м)</source>
        <comment>history column</comment>
        <translation>Altitude (m)</translation>
    </message>
    <message>
        <source>Кол-во спутников</source>
        <comment>history column</comment>
        <translation>Satellites</translation>
    </message>
    <message>
        <source>Уровень приема (dBHz)</source>
        <comment>history column</comment>
        <translation>Signal (dBHz)</translation>
    </message>
    <message>
        <source>КС</source>
        <comment>history column: record checksum right</comment>
        <translation>Checksum</translation>
    </message>
    <message>
        <source>Запись</source>
        <comment>history column: the raw record</comment>
        <translation>Record</translation>
    </message>
    <message>
        <source>Чтение альманахов и эфемерид прервано, файл %1 не записан</source>
        <translation>Reading the almanac and ephemeris was interrupted; file %1 not written</translation>
    </message>
    <message>
        <source>Не получено от приёмника: %1; файл %2 оставлен без изменений</source>
        <translation>Not received from the receiver: %1; file %2 left unchanged</translation>
    </message>
    <message>
        <source>Не получено от приёмника: %1; файл %2 записан без этого</source>
        <translation>Not received from the receiver: %1; file %2 written without it</translation>
    </message>
    <message>
        <source>время и уход часов приёмника</source>
        <translation>the receiver&apos;s time and clock drift</translation>
    </message>
    <message>
        <source>альманах</source>
        <translation>almanac</translation>
    </message>
    <message>
        <source>альманах спутников %1</source>
        <translation>almanac of satellites %1</translation>
    </message>
    <message>
        <source>эфемериды</source>
        <translation>ephemeris</translation>
    </message>
    <message>
        <source>Устройство не открыло связь с приёмником GPS (GPSACCESS_ON), файл %1 не записан</source>
        <translation>The unit did not open the link to the GPS receiver (GPSACCESS_ON); file %1 not written</translation>
    </message>
    <message>
        <source>Устройство не открыло связь с приёмником GPS (GPSACCESS_ON)</source>
        <translation>The unit did not open the link to the GPS receiver (GPSACCESS_ON)</translation>
    </message>
    <message>
        <source>Строка 2 файла не уход часов приёмника (4 пары): ничего не загружено</source>
        <translation>Line 2 of the file is not the receiver&apos;s clock drift (4 pairs): nothing loaded</translation>
    </message>
    <message>
        <source>Загрузка неполная: %1</source>
        <translation>Incomplete load: %1</translation>
    </message>
    <message>
        <source>альманах не всех спутников (нет %1)</source>
        <translation>almanac incomplete (missing %1)</translation>
    </message>
    <message>
        <source>альманах не передан</source>
        <translation>almanac not sent</translation>
    </message>
    <message>
        <source>эфемерид нет</source>
        <translation>no ephemeris</translation>
    </message>
    <message>
        <source>эфемериды не переданы</source>
        <translation>ephemeris not sent</translation>
    </message>
    <message>
        <source>Загрузка альманахов и эфемерид прервана</source>
        <translation>Loading the almanac and ephemeris was interrupted</translation>
    </message>
    <message>
        <source>строка %1: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>в файле меньше трёх строк</source>
        <translation>the file has fewer than three lines</translation>
    </message>
    <message>
        <source>не шестнадцатеричные пары</source>
        <translation>not hexadecimal pairs</translation>
    </message>
    <message>
        <source>неверная контрольная сумма кадра</source>
        <translation>bad frame checksum</translation>
    </message>
    <message>
        <source>альманах спутника не на своём месте</source>
        <translation>satellite almanac out of place</translation>
    </message>
    <message>
        <source>повреждён кадр альманаха</source>
        <translation>damaged almanac frame</translation>
    </message>
    <message>
        <source>повреждён кадр эфемерид</source>
        <translation>damaged ephemeris frame</translation>
    </message>
    <message>
        <source>не кадр альманаха или эфемерид</source>
        <translation>not an almanac or ephemeris frame</translation>
    </message>
    <message>
        <source>не удалось открыть файл %1: %2</source>
        <translation>cannot open file %1: %2</translation>
    </message>
    <message>
        <source>%1 - папка, а не файл</source>
        <translation>%1 is a folder, not a file</translation>
    </message>
    <message>
        <source>%1 - не обычный файл</source>
        <translation>%1 is not a regular file</translation>
    </message>
    <message>
        <source>файл слишком велик (больше 1 МБ): %1</source>
        <translation>file too large (over 1 MB): %1</translation>
    </message>
    <message>
        <source>ошибка чтения файла %1</source>
        <translation>error reading file %1</translation>
    </message>
    <message>
        <source>файл %1, %2</source>
        <translation>file %1, %2</translation>
    </message>
    <message>
        <source>Не указано имя файла: %1</source>
        <translation>No file name given: %1</translation>
    </message>
    <message>
        <source>Не удалось создать файл %1: %2</source>
        <translation>Could not create file %1: %2</translation>
    </message>
    <message>
        <source>Не удалось записать файл %1: %2</source>
        <translation>Could not write file %1: %2</translation>
    </message>
    <message>
        <source>Слишком много строк для файла %1: %2</source>
        <translation>Too many rows for file %1: %2</translation>
    </message>
    <message>
        <source>Неизвестный формат файла (нужен .csv, .gpx или .kml): %1</source>
        <translation>Unknown file format (.csv, .gpx or .kml expected): %1</translation>
    </message>
    <message>
        <source>%1 км</source>
        <comment>kilometres</comment>
        <translation>%1 km</translation>
    </message>
    <message>
        <source>%1 м</source>
        <comment>metres</comment>
        <translation>%1 m</translation>
    </message>
    <message>
        <source>Перепрошивка панели</source>
        <translation>Unit firmware update</translation>
    </message>
    <message>
        <source>Выйти без перепрошивки</source>
        <translation>Exit without updating</translation>
    </message>
    <message>
        <source>Завершить перепрошивку</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>Перепрошивка успешно завершена!</source>
        <translation>Firmware updated successfully!</translation>
    </message>
    <message>
        <source>В процессе перепрошивки возникли ошибки!</source>
        <translation>The firmware update failed!</translation>
    </message>
    <message>
        <source>Идет переход в режим перепрошивки...</source>
        <translation>Starting the boot loader...</translation>
    </message>
    <message>
        <source>Идет очистка памяти...</source>
        <translation>Erasing the memory...</translation>
    </message>
    <message>
        <source>Идет загрузка новой версии прошивки...</source>
        <translation>Loading the new firmware...</translation>
    </message>
    <message>
        <source>Идет перепрошивка...</source>
        <translation>Writing the firmware...</translation>
    </message>
    <message>
        <source>ОШИБКА! Прошивка не обновлена! Не удалось активировать загрузчик.</source>
        <translation>ERROR! Firmware not updated! Could not start the boot loader.</translation>
    </message>
    <message>
        <source>ОШИБКА! Прошивка не обновлена! Не удалось стереть содержимое флэш.</source>
        <translation>ERROR! Firmware not updated! Could not erase the flash.</translation>
    </message>
    <message>
        <source>ОШИБКА! Прошивка не обновлена! Не удалось записать строку из файла прошивки.</source>
        <translation>ERROR! Firmware not updated! Could not write a line of the firmware file.</translation>
    </message>
    <message>
        <source>ОШИБКА! Прошивка не обновлена! Не удалось завершить запись прошивки.</source>
        <translation>ERROR! Firmware not updated! Could not finish writing the firmware.</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл прошивки.</source>
        <translation>Could not read the firmware file.</translation>
    </message>
    <message>
        <source>Строка %1: это не запись Intel HEX.</source>
        <translation>Line %1: not an Intel HEX record.</translation>
    </message>
    <message>
        <source>Строка %1: неверная контрольная сумма записи.</source>
        <translation>Line %1: bad record checksum.</translation>
    </message>
    <message>
        <source>Файл кончается на строке %1, без записи конца файла.</source>
        <translation>The file ends at line %1 without an end-of-file record.</translation>
    </message>
    <message>
        <source>Строка %1: прошивка выходит за адрес 1FFFF.</source>
        <translation>Line %1: the firmware goes past address 1FFFF.</translation>
    </message>
    <message>
        <source>сут</source>
        <comment>unit: days</comment>
        <translation>d</translation>
    </message>
    <message>
        <source>ч</source>
        <comment>unit: hours</comment>
        <translation>h</translation>
    </message>
    <message>
        <source>мин</source>
        <comment>unit: minutes</comment>
        <translation>min</translation>
    </message>
    <message>
        <source>сек</source>
        <comment>unit: seconds</comment>
        <translation>s</translation>
    </message>
    <message>
        <source>сут.</source>
        <comment>unit: days</comment>
        <translation>d</translation>
    </message>
    <message>
        <source>час.</source>
        <comment>unit: hours</comment>
        <translation>h</translation>
    </message>
    <message>
        <source>мин.</source>
        <comment>unit: minutes</comment>
        <translation>min</translation>
    </message>
    <message>
        <source>СОЕДИНЕНИЕ УСТАНОВЛЕНО</source>
        <translation>CONNECTED</translation>
    </message>
    <message>
        <source>СОЕДИНЕНИЕ РАЗОРВАНО</source>
        <translation>DISCONNECTED</translation>
    </message>
    <message>
        <source>Реестр блоков не используется: %1</source>
        <translation>The unit registry is not used: %1</translation>
    </message>
    <message>
        <source>Реестр блоков: не удаётся записать в %1: %2. Работа продолжается, записи сохранятся, когда реестр станет доступен</source>
        <translation>Unit registry: cannot write to %1: %2. Work goes on; the records are saved once the registry can be written</translation>
    </message>
    <message>
        <source>Реестр блоков: %1 снова доступен, ожидавшие записи сохранены</source>
        <translation>Unit registry: %1 can be written again; the waiting records are saved</translation>
    </message>
    <message>
        <source>Реестр блоков: не сохранено записей: %1 (%2) в %3: %4</source>
        <translation>Unit registry: %1 records not saved (%2) in %3: %4</translation>
    </message>
    <message>
        <source>Скачано записей: %1, перезаписано блоком во время скачивания: %2, из них сохранено: %3</source>
        <translation>Records downloaded: %1, overwritten by the unit during the download: %2, of them kept: %3</translation>
    </message>
    <message>
        <source>Скачано записей: %1, с неверной КС: %2, перезаписано блоком во время скачивания: %3, из них сохранено: %4</source>
        <translation>Records downloaded: %1, with a bad checksum: %2, overwritten by the unit during the download: %3, of them kept: %4</translation>
    </message>
    <message>
        <source>Блок не отвечает: %1 из %2</source>
        <translation>The unit does not answer: %1 of %2</translation>
    </message>
    <message>
        <source>Чтение настроек прервано: %1
Прочитаны: %2
Не прочитаны: %3</source>
        <translation>Reading the settings stopped: %1
Read: %2
Not read: %3</translation>
    </message>
    <message>
        <source>Запись настроек прервана: %1
Записаны: %2
Не записаны: %3</source>
        <translation>Writing the settings stopped: %1
Written: %2
Not written: %3</translation>
    </message>
    <message>
        <source>Чтение настроек отменено
Прочитаны: %1
Не прочитаны: %2</source>
        <translation>Reading the settings cancelled
Read: %1
Not read: %2</translation>
    </message>
    <message>
        <source>Запись настроек отменена
Записаны: %1
Не записаны: %2</source>
        <translation>Writing the settings cancelled
Written: %1
Not written: %2</translation>
    </message>
    <message>
        <source>Блок не отвечает</source>
        <translation>The unit does not answer</translation>
    </message>
    <message>
        <source>Ошибка порта: %1</source>
        <translation>Port error: %1</translation>
    </message>
    <message>
        <source>Значение на странице не число: %1</source>
        <translation>A value on the page is no number: %1</translation>
    </message>
    <message>
        <source>Ошибка: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Общие</source>
        <comment>page</comment>
        <translation>General</translation>
    </message>
    <message>
        <source>Настройка событий, выходов</source>
        <comment>page</comment>
        <translation>Events and outputs</translation>
    </message>
    <message>
        <source>Флаги</source>
        <comment>page</comment>
        <translation>Event flags</translation>
    </message>
    <message>
        <source>История</source>
        <comment>page</comment>
        <translation>History</translation>
    </message>
    <message>
        <source>Инженерные номера</source>
        <comment>page</comment>
        <translation>Engineering numbers</translation>
    </message>
    <message>
        <source>GPS фиксация</source>
        <comment>page</comment>
        <translation>GPS fix</translation>
    </message>
    <message>
        <source>Не удалось заменить файл %1: %2</source>
        <translation>Could not replace file %1: %2</translation>
    </message>
    <message>
        <source>%1; прежний файл не изменён</source>
        <translation>%1; the old file is unchanged</translation>
    </message>
    <message>
        <source>нет места на диске</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>диск доступен только для чтения</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>нет прав на запись</source>
        <translation>no permission to write</translation>
    </message>
    <message>
        <source>Прервать</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Доступна следующая версия для перепрошивки:</source>
        <translation>Version available for update:</translation>
    </message>
    <message>
        <source>Файл прошивки:</source>
        <translation>Firmware file:</translation>
    </message>
    <message>
        <source>Перепрошивка прервана!</source>
        <translation>The firmware update was stopped!</translation>
    </message>
    <message>
        <source>Прошивка панели неполна: панель ждёт в загрузчике новой записи. Через модем запись продолжится с места обрыва, по кабелю начнётся сначала.</source>
        <translation>The unit&apos;s firmware is incomplete: the unit waits in its boot loader for a new write. Through a modem the write goes on where it stopped; over the cable it starts again from the beginning.</translation>
    </message>
    <message>
        <source>Это не прошивка, а её заменитель для пробы обновления на симуляторе.</source>
        <translation>This is not firmware but a stand-in for trying the update on the simulator.</translation>
    </message>
    <message>
        <source>ОШИБКА! Прошивка не обновлена! Запись прервана.</source>
        <translation>ERROR! Firmware not updated! The write was stopped.</translation>
    </message>
    <message>
        <source>ОШИБКА! Прошивка не обновлена! В образе нет данных с адреса 0000, ничего не отправлено.</source>
        <translation>ERROR! Firmware not updated! The image holds no data from address 0000; nothing was sent.</translation>
    </message>
    <message>
        <source>ОШИБКА! Прошивка не обновлена! Строка %1 образа не годится для записи, ничего не отправлено.</source>
        <translation>ERROR! Firmware not updated! Row %1 of the image cannot be written; nothing was sent.</translation>
    </message>
    <message>
        <source>Запись прошивки начата сначала: прерванная запись была другого образа.</source>
        <translation>The firmware write starts again from the beginning: the interrupted write was of another image.</translation>
    </message>
    <message>
        <source>Запись прошивки начата сначала: прерванная запись была в панель с другим IMEI.</source>
        <translation>The firmware write starts again from the beginning: the interrupted write was into a unit with another IMEI.</translation>
    </message>
    <message>
        <source>Строка %1: неизвестный тип записи %2.</source>
        <translation>Line %1: unknown record type %2.</translation>
    </message>
    <message>
        <source>Строка %1: данные по адресу %2 уже заданы строкой %3.</source>
        <translation>Line %1: the data at address %2 were already given by line %3.</translation>
    </message>
    <message>
        <source>Строка %1: запись конца файла, а данных в файле нет.</source>
        <translation>Line %1: the end-of-file record, and no data in the file.</translation>
    </message>
    <message>
        <source>Строка %1: данные начинаются с адреса %2, а не с 0000.</source>
        <translation>Line %1: the data start at address %2, not at 0000.</translation>
    </message>
    <message>
        <source>Строка %1: пропуск в данных, нет байтов с адреса %2 по %3.</source>
        <translation>Line %1: a gap in the data, no bytes from address %2 to %3.</translation>
    </message>
</context>
<context>
    <name>TFormAbout</name>
    <message>
        <source>О программе</source>
        <translation>About T3config</translation>
    </message>
    <message>
        <source>&lt;b&gt;T3config&lt;/b&gt; %1&lt;br&gt;Программа настройки Tarvik-3</source>
        <translation>&lt;b&gt;T3config&lt;/b&gt; %1&lt;br&gt;Tarvik-3 configuration tool</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;%1&quot;&gt;Руководство пользователя&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;%1&quot;&gt;User&apos;s manual&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Настройка, обслуживание и перепрошивка блоков Tarvik-3&lt;br&gt;через кабель или GSM-модем (CSD).</source>
        <translation>Configures, services and updates the firmware of Tarvik-3 units&lt;br&gt;over their cable or a GSM modem (CSD).</translation>
    </message>
    <message>
        <source>&lt;br&gt;Встроенный образ прошивки — заменитель для проверки&lt;br&gt;программы, а не прошивка производителя.</source>
        <translation>&lt;br&gt;The built-in firmware image is a stand-in for testing&lt;br&gt;the program, not the maker&apos;s firmware.</translation>
    </message>
</context>
<context>
    <name>TSettingsComparison</name>
    <message>
        <source>каналы тревожных номеров и SMS следуют за переключателем GPRS: страница записывается целиком</source>
        <translation>the alarm numbers&apos; channels and SMS follow the GPRS switch: the whole page is written</translation>
    </message>
    <message>
        <source>режим работы записывается с событиями для флагов и параметрами режимов: страница записывается целиком</source>
        <translation>the operating mode is written with the flag events and the modes&apos; settings: the whole page is written</translation>
    </message>
    <message>
        <source>диспетчерская связь следует за переключателем инженерных номеров: страница записывается целиком</source>
        <translation>the dispatcher link follows the engineering numbers switch: the whole page is written</translation>
    </message>
    <message>
        <source>в файле нет ни одного инженерного номера, и переключатель уходит выключенным: страница записывается целиком</source>
        <translation>the file has no engineering number, so the switch goes out off: the whole page is written</translation>
    </message>
    <message>
        <source>уходит со всей страницей</source>
        <translation>goes out with its whole page</translation>
    </message>
    <message>
        <source>в файле «%1», страница делает из него «%2»</source>
        <translation>the file says “%1”, the page makes it “%2”</translation>
    </message>
    <message>
        <source>нет в файле, страница берёт «%1»</source>
        <translation>not in the file, the page takes “%1”</translation>
    </message>
    <message>
        <source>запись страницы его не меняет: его ставят кнопки страницы</source>
        <translation>a page write does not change it: the page&apos;s buttons set it</translation>
    </message>
    <message>
        <source>да</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>no</translation>
    </message>
    <message>
        <source>Страница</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>Параметр</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Блок</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Примечание</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>неизвестен</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>записан с другим ключом реестра: не сравнивается и не записывается, в блоке остаётся свой</source>
        <translation>recorded under another registry key: neither compared nor written, the unit keeps its own</translation>
    </message>
</context>
<context>
    <name>TTrackCharts</name>
    <message>
        <source>Скорость, км/ч</source>
        <translation>Speed, km/h</translation>
    </message>
    <message>
        <source>Высота, м</source>
        <translation>Altitude, m</translation>
    </message>
    <message>
        <source>Скорость и высота по времени; щелчок по линии выбирает запись</source>
        <translation>Speed and altitude over time; click a line to select its record</translation>
    </message>
</context>
<context>
    <name>TTrackView</name>
    <message>
        <source>, %1 км/ч</source>
        <translation>, %1 km/h</translation>
    </message>
    <message>
        <source>, высота %1 м</source>
        <translation>, altitude %1 m</translation>
    </message>
    <message>
        <source>Трек: щелчок по точке выбирает её запись в списке; стрелки влево и вправо переходят к соседним точкам</source>
        <translation>Track: click a point to select its record in the list; the left and right arrow keys move to the neighbouring points</translation>
    </message>
    <message>
        <source>Нет записей с координатами</source>
        <translation>No records with a position</translation>
    </message>
    <message>
        <source>Начало и конец</source>
        <translation>Start and end</translation>
    </message>
    <message>
        <source>Начало</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Конец</source>
        <translation>End</translation>
    </message>
    <message>
        <source>С</source>
        <comment>north</comment>
        <translation>N</translation>
    </message>
    <message>
        <source>%1, %2 км</source>
        <translation>%1, %2 km</translation>
    </message>
</context>
<context>
    <name>TdlgCompare</name>
    <message>
        <source>Сравнение с файлом</source>
        <translation>Comparison with a file</translation>
    </message>
    <message>
        <source>Только &amp;отличия</source>
        <translation>Only &amp;differences</translation>
    </message>
    <message>
        <source>&amp;Прочитать из блока</source>
        <translation>&amp;Read from the unit</translation>
    </message>
    <message>
        <source>Прочитать сравниваемые страницы из блока и сравнить заново</source>
        <translation>Read the compared pages from the unit and compare again</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Файл: %1</source>
        <translation>File: %1</translation>
    </message>
    <message>
        <source>Сравнить с файлом</source>
        <translation>Compare with a file</translation>
    </message>
    <message>
        <source>Файл настроек (*.ini)</source>
        <translation>Settings file (*.ini)</translation>
    </message>
    <message>
        <source>Все файлы (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл настроек %1: %2</source>
        <translation>Could not read the settings file %1: %2</translation>
    </message>
    <message>
        <source>Файл настроек %1 не сравнивается:</source>
        <translation>The settings file %1 is not compared:</translation>
    </message>
    <message>
        <source>Файл настроек %1 не сравнивается, страницы не могут взять эти значения:</source>
        <translation>The settings file %1 is not compared, the pages cannot take these values:</translation>
    </message>
    <message>
        <source>Не прочитаны из блока в этом сеансе: %1.
Сравнение берёт значения блока со страниц. Прочитать эти страницы сейчас?</source>
        <translation>Not read from the unit in this session: %1.
The comparison takes the unit&apos;s values from the pages. Read these pages now?</translation>
    </message>
    <message>
        <source>Блок: значения страниц; связи с блоком нет.</source>
        <translation>Unit: the pages&apos; values; no link to the unit.</translation>
    </message>
    <message>
        <source>Блок: значения страниц, прочитанные из блока в этом сеансе.</source>
        <translation>Unit: the pages&apos; values, read from the unit in this session.</translation>
    </message>
    <message>
        <source>Блок: значения страниц; не прочитаны из блока в этом сеансе: %1.</source>
        <translation>Unit: the pages&apos; values; not read from the unit in this session: %1.</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Отличаются: %1 из %2. Запись отличий отправит строк: %3.</source>
        <translation>Differing: %1 of %2. Writing the differences sends lines: %3.</translation>
    </message>
    <message>
        <source>Прер&amp;вать</source>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>Прервать чтение или запись настроек (Esc)</source>
        <translation>Stop reading or writing the settings (Esc)</translation>
    </message>
    <message>
        <source>&amp;Записать отличия</source>
        <translation>&amp;Write differences</translation>
    </message>
    <message>
        <source>Записать в блок только отличающиеся параметры и прочитать их обратно</source>
        <translation>Write only the differing parameters to the unit and read them back</translation>
    </message>
    <message>
        <source>Записывать нечего: блок держит то, что даёт файл.</source>
        <translation>Nothing to write: the unit holds what the file gives.</translation>
    </message>
    <message>
        <source>Отличия не записаны, эти значения не уходят в блок:</source>
        <translation>The differences were not written, these values do not go to the unit:</translation>
    </message>
    <message>
        <source>Запись отличий…</source>
        <translation>Writing the differences…</translation>
    </message>
    <message>
        <source>Чтение из блока…</source>
        <translation>Reading from the unit…</translation>
    </message>
    <message>
        <source>Чтение прервано; прочитаны: %1. Значения остальных страниц — какие были на страницах.</source>
        <translation>Reading stopped; read: %1. The other pages&apos; values are what the pages showed.</translation>
    </message>
    <message>
        <source>не записано</source>
        <translation>not written</translation>
    </message>
    <message>
        <source>записано, не проверено</source>
        <translation>written, not verified</translation>
    </message>
    <message>
        <source>записано, но блок держит «%1»</source>
        <translation>written, but the unit holds “%1”</translation>
    </message>
    <message>
        <source>записано и проверено</source>
        <translation>written and verified</translation>
    </message>
    <message>
        <source>блок не принял</source>
        <translation>refused by the unit</translation>
    </message>
    <message>
        <source>блок не ответил</source>
        <translation>the unit did not answer</translation>
    </message>
    <message>
        <source>ушло, но держит ли блок — неизвестно</source>
        <translation>sent, but whether the unit holds it is unknown</translation>
    </message>
    <message>
        <source>Отличия записаны и проверены: %1.</source>
        <translation>Differences written and verified: %1.</translation>
    </message>
    <message>
        <source>Отличия записаны не все.</source>
        <translation>Not all differences were written.</translation>
    </message>
    <message>
        <source>Отличия записаны не все:</source>
        <translation>Not all differences were written:</translation>
    </message>
    <message>
        <source>Сначала прочитайте страницы из блока: отличия известны только для прочитанных в этом сеансе</source>
        <translation>Read the pages from the unit first: the differences are known only for pages read in this session</translation>
    </message>
    <message>
        <source>Сеанс закончился: страницы не прочитаны.</source>
        <translation>The session has ended: the pages were not read.</translation>
    </message>
    <message>
        <source>Сеанс закончился: отличия не записаны.</source>
        <translation>The session has ended: the differences were not written.</translation>
    </message>
    <message>
        <source>Сравнение с записанной конфигурацией</source>
        <translation>Comparison with a recorded configuration</translation>
    </message>
    <message>
        <source>Из реестра блоков: %1</source>
        <translation>From the units registry: %1</translation>
    </message>
    <message>
        <source>Записанная конфигурация не сравнивается (%1), страницы не могут взять эти значения:</source>
        <translation>The recorded configuration is not compared (%1), the pages cannot take these values:</translation>
    </message>
    <message>
        <source>Запись реестра</source>
        <translation>Recorded</translation>
    </message>
</context>
<context>
    <name>TdlgConnect</name>
    <message>
        <source>Симулятор Tarvik-3</source>
        <translation>Tarvik-3 simulator</translation>
    </message>
    <message>
        <source>Подключение к Tarvik3</source>
        <translation>Connect to Tarvik-3</translation>
    </message>
    <message>
        <source>Последовательный порт: кабель устройства или GSM-модем. Можно ввести путь вручную, например /dev/pts/3</source>
        <translation>Serial port: the unit&apos;s cable or a GSM modem. A path can be typed, for example /dev/pts/3</translation>
    </message>
    <message>
        <source>Номер, который набирает модем; пустой номер: прямое подключение кабелем</source>
        <translation>The number the modem dials; empty for a direct cable connection</translation>
    </message>
    <message>
        <source>Ждать регистрации в сети GSM?</source>
        <translation>Wait for GSM network registration?</translation>
    </message>
    <message>
        <source>Com-&amp;порт:</source>
        <translation>&amp;Port:</translation>
    </message>
    <message>
        <source>&amp;Номер телефона:</source>
        <translation>P&amp;hone number:</translation>
    </message>
    <message>
        <source>ОК</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Журнал как блок: </source>
        <translation>Log as unit: </translation>
    </message>
    <message>
        <source>Открыть журнал как блок…</source>
        <translation>Open log as unit…</translation>
    </message>
    <message>
        <source>Сохранённый журнал сеанса (или протокол t3sim) как симулятор блока: он отвечает так, как отвечал блок в журнале</source>
        <translation>A saved session log (or a t3sim transcript) as the simulated unit: it answers as the unit in the log answered</translation>
    </message>
    <message>
        <source>файл не прочитать</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>файл пуст</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>файл больше 64 МБ, это не журнал сеанса</source>
        <translation>the file is larger than 64 MB, not a session log</translation>
    </message>
    <message>
        <source>в нём нет обмена с блоком</source>
        <translation>it holds no exchange with the unit</translation>
    </message>
    <message>
        <source>строка %1 не читается:
%2</source>
        <translation>line %1 does not read:
%2</translation>
    </message>
    <message>
        <source>Журнал %1 не открыть как блок: %2</source>
        <translation>The log %1 cannot be opened as a unit: %2</translation>
    </message>
    <message>
        <source>Открыть журнал как блок</source>
        <translation>Open log as unit</translation>
    </message>
    <message>
        <source>Журнал сеанса (*.txt *.log);;Все файлы (*)</source>
        <translation>Session log (*.txt *.log);;All files (*)</translation>
    </message>
</context>
<context>
    <name>TdlgHistoryDownload</name>
    <message>
        <source>Скачивание истории</source>
        <translation>History download</translation>
    </message>
    <message>
        <source>Скачивается вся история устройства</source>
        <translation>Downloading the unit&apos;s whole history</translation>
    </message>
    <message>
        <source>Прерывается…</source>
        <translation>Stopping…</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Прервать скачивание; прочитанное сохранится, и следующее скачивание продолжит с этого места</source>
        <translation>Stop the download; what was read is kept, and the next download goes on from here</translation>
    </message>
</context>
<context>
    <name>TdlgSplash</name>
    <message>
        <source>Подключение</source>
        <translation>Connecting</translation>
    </message>
    <message>
        <source>Состояние подключения</source>
        <translation>Connection status</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ОК</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TformEvents</name>
    <message>
        <source>Подтверждение</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Предупреждение</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Вы уверены, что хотите перевести устройство в спящий режим?</source>
        <translation>Are you sure you want to put the unit to sleep?</translation>
    </message>
    <message>
        <source>ВНИМАНИЕ! Устройство не будет доступно в течение %1 !</source>
        <translation>WARNING! The unit will not be reachable for %1!</translation>
    </message>
    <message>
        <source>Вы уверены?</source>
        <translation>Are you sure?</translation>
    </message>
    <message>
        <source>%1, канал</source>
        <translation>%1, channel</translation>
    </message>
</context>
<context>
    <name>TformFlags</name>
    <message>
        <source>Батарея разряжена</source>
        <translation>Battery low</translation>
    </message>
    <message>
        <source>Вход 1</source>
        <translation>Input 1</translation>
    </message>
    <message>
        <source>Вход 2</source>
        <translation>Input 2</translation>
    </message>
</context>
<context>
    <name>TformFleet</name>
    <message>
        <source>Парк</source>
        <translation>Fleet</translation>
    </message>
    <message>
        <source>&amp;Параметры t3cli fleet:</source>
        <translation>t3cli fleet &amp;options:</translation>
    </message>
    <message>
        <source>Линии, команда и её параметры, как для t3cli fleet в командной строке</source>
        <translation>The lines, the command and its options, as for t3cli fleet on the command line</translation>
    </message>
    <message>
        <source>&amp;Запустить</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>&amp;Остановить</source>
        <translation>S&amp;top</translation>
    </message>
    <message>
        <source>Каждая линия закрывает свой сеанс, отчёт сохраняется</source>
        <translation>Each line closes its session; the report is saved</translation>
    </message>
    <message>
        <source>Открыть &amp;отчёт…</source>
        <translation>Open &amp;report…</translation>
    </message>
    <message>
        <source>Линия</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Телефон</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Код</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Ход</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>Файлы</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>Причина</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Открыть отчёт парка</source>
        <translation>Open a fleet report</translation>
    </message>
    <message>
        <source>Отчёт парка (*.csv *.json);;Все файлы (*)</source>
        <translation>Fleet report (*.csv *.json);;All files (*)</translation>
    </message>
    <message>
        <source>Отчёт не читается: %1</source>
        <translation>The report does not read: %1</translation>
    </message>
    <message>
        <source>Отчёт: %1</source>
        <translation>Report: %1</translation>
    </message>
    <message>
        <source>Укажите линии и команду, например:
%1</source>
        <translation>Give the lines and the command, for example:
%1</translation>
    </message>
    <message>
        <source>Не удалось запустить %1</source>
        <translation>Could not start %1</translation>
    </message>
    <message>
        <source>Парк запускается…</source>
        <translation>The fleet run is starting…</translation>
    </message>
    <message>
        <source>Остановка: каждая линия закрывает свой сеанс…</source>
        <translation>Stopping: each line closes its session…</translation>
    </message>
    <message>
        <source>Парк прерван</source>
        <translation>The fleet run was broken off</translation>
    </message>
    <message>
        <source>Парк не запущен (код %1): %2</source>
        <translation>The fleet run did not start (code %1): %2</translation>
    </message>
    <message>
        <source>ожидает</source>
        <translation>waiting</translation>
    </message>
    <message>
        <source>идёт</source>
        <translation>working</translation>
    </message>
    <message>
        <source>повторный вызов</source>
        <translation>to be called again</translation>
    </message>
    <message>
        <source>готово</source>
        <translation>done</translation>
    </message>
    <message>
        <source>ошибка</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>прервано</source>
        <translation>interrupted</translation>
    </message>
    <message>
        <source>не начато</source>
        <translation>not reached</translation>
    </message>
    <message>
        <source>будет вызван снова</source>
        <translation>will be called again</translation>
    </message>
    <message>
        <source>чтение</source>
        <translation>reading</translation>
    </message>
    <message>
        <source>запись</source>
        <translation>writing</translation>
    </message>
    <message>
        <source>проверка</source>
        <translation>verifying</translation>
    </message>
    <message>
        <source>история</source>
        <translation>history</translation>
    </message>
    <message>
        <source>прошивка</source>
        <translation>flashing</translation>
    </message>
    <message>
        <source>подключено</source>
        <translation>connected</translation>
    </message>
    <message>
        <source>подключение</source>
        <translation>connecting</translation>
    </message>
    <message>
        <source>осталось %1</source>
        <translation>%1 left</translation>
    </message>
    <message>
        <source>Блоков: %1; готово: %2, не готово: %3, идёт: %4, ожидает: %5</source>
        <translation>Units: %1; done: %2, not done: %3, working: %4, waiting: %5</translation>
    </message>
    <message>
        <source>Парк завершён, код %1</source>
        <translation>The fleet run has ended, code %1</translation>
    </message>
    <message>
        <source>отчёт: %1</source>
        <translation>report: %1</translation>
    </message>
    <message>
        <source>Параметры не читаются: %1</source>
        <translation>The options do not read: %1</translation>
    </message>
</context>
<context>
    <name>TformGPS</name>
    <message>
        <source>Выбрать файл</source>
        <translation>Choose a file</translation>
    </message>
    <message>
        <source>TXT (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>Файл не читается: %1</source>
        <translation>The file does not read: %1</translation>
    </message>
    <message>
        <source>Сохранён: %1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>Альманах: неделя %1, опорное время %2 (%3 с от начала недели), возраст %4 дн.</source>
        <translation>Almanac: week %1, reference time %2 (%3 s into the week), %4 days old</translation>
    </message>
    <message>
        <source>Спутников: %1, исправных: %2</source>
        <translation>Satellites: %1, healthy: %2</translation>
    </message>
    <message>
        <source>Альманаха в файле нет</source>
        <translation>The file holds no almanac</translation>
    </message>
    <message>
        <source>Эфемериды: %1 спутников, возраст %2 ч</source>
        <translation>Ephemeris: %1 satellites, %2 hours old</translation>
    </message>
    <message>
        <source>Эфемерид нет</source>
        <translation>No ephemeris</translation>
    </message>
    <message>
        <source>Альманах устарел (%1 дней)</source>
        <translation>The almanac is out of date (%1 days)</translation>
    </message>
    <message>
        <source>Исправных спутников %1, меньше %2: приёмник будет искать спутники дольше</source>
        <translation>%1 healthy satellites, fewer than %2: the receiver will take longer to find satellites</translation>
    </message>
    <message>
        <source>Альманах устарел (%1 дней). Загрузить?</source>
        <translation>The almanac is out of date (%1 days). Load it?</translation>
    </message>
    <message>
        <source>Подтверждение</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>В альманахе %1 исправных спутников, меньше %2: приёмник будет искать спутники дольше.</source>
        <translation>The almanac has %1 healthy satellites, fewer than %2: the receiver will take longer to find satellites.</translation>
    </message>
    <message>
        <source>Предупреждение</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Эфемериды: %1 спутников, возраст %2 дн.</source>
        <translation>Ephemeris: %1 satellites, %2 days old</translation>
    </message>
</context>
<context>
    <name>TformHistory</name>
    <message>
        <source>Microsoft Excel(*.xls)</source>
        <translation>Microsoft Excel (*.xls)</translation>
    </message>
    <message>
        <source>CSV, UTF-8 с заголовком (*.csv)</source>
        <translation>CSV, UTF-8 with a header (*.csv)</translation>
    </message>
    <message>
        <source>GPX 1.1 (*.gpx)</source>
        <translation>GPX 1.1 (*.gpx)</translation>
    </message>
    <message>
        <source>KML (*.kml)</source>
        <translation>KML (*.kml)</translation>
    </message>
    <message>
        <source>CSV, UTF-8 (*.csv)</source>
        <translation>CSV, UTF-8 (*.csv)</translation>
    </message>
    <message>
        <source>прочитано %1 из %2</source>
        <translation>%1 of %2 read</translation>
    </message>
    <message>
        <source>Формат координат XX ° XX &apos; XX.XX &quot; X</source>
        <translation>Coordinates as XX ° XX &apos; XX.XX &quot; X</translation>
    </message>
    <message>
        <source>Вы уверены, что хотите стереть историю?</source>
        <translation>Are you sure you want to erase the history?</translation>
    </message>
    <message>
        <source>Подтверждение</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Её невозможно будет восстановить!</source>
        <translation>It cannot be restored!</translation>
    </message>
    <message>
        <source>Предупреждение</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Точно?</source>
        <translation>Really?</translation>
    </message>
    <message>
        <source>Экспорт открытой страницы истории</source>
        <translation>Export the history page</translation>
    </message>
    <message>
        <source>Файл %1 уже существует. Заменить его?</source>
        <translation>File %1 already exists. Replace it?</translation>
    </message>
    <message>
        <source>Продолжение: %1</source>
        <translation>Resuming: %1</translation>
    </message>
    <message>
        <source>Чтение указателя истории…</source>
        <translation>Reading the history pointer…</translation>
    </message>
    <message>
        <source>Скачивание не завершено: %1. Нажмите «Скачать всю историю…» ещё раз (после нового подключения, если связь прервалась): скачивание продолжится с места остановки.</source>
        <translation>The download is not complete: %1. Press “Download whole history…” again (after connecting again, if the line was lost): the download goes on where it stopped.</translation>
    </message>
    <message>
        <source>История пуста</source>
        <translation>The history is empty</translation>
    </message>
    <message>
        <source>Сохранить скачанную историю</source>
        <translation>Save the downloaded history</translation>
    </message>
    <message>
        <source>Записей: %1, с координатами: %2</source>
        <translation>Records: %1, with a position: %2</translation>
    </message>
    <message>
        <source>
Выбрана: %1</source>
        <translation>
Selected: %1</translation>
    </message>
    <message>
        <source>Блок не отвечает.</source>
        <translation>The unit does not answer.</translation>
    </message>
    <message>
        <source>Изображение PNG (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>Рисунок SVG (*.svg)</source>
        <translation>SVG drawing (*.svg)</translation>
    </message>
    <message>
        <source>Сохранить изображение трека</source>
        <translation>Save the track picture</translation>
    </message>
    <message>
        <source>, путь %1 км
%2</source>
        <translation>, distance %1 km
%2</translation>
    </message>
</context>
<context>
    <name>TformMain</name>
    <message>
        <source>Общие</source>
        <translation>General</translation>
    </message>
    <message>
        <source>GPRS</source>
        <translation>GPRS</translation>
    </message>
    <message>
        <source>Настройка событий, выходов</source>
        <translation>Events and outputs</translation>
    </message>
    <message>
        <source>Флаги</source>
        <translation>Event flags</translation>
    </message>
    <message>
        <source>История</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Инженерные номера</source>
        <translation>Engineering numbers</translation>
    </message>
    <message>
        <source>GPS фиксация</source>
        <translation>GPS fix</translation>
    </message>
    <message>
        <source>Com-порт:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Телефон:</source>
        <translation>Phone:</translation>
    </message>
    <message>
        <source>Версия прошивки:</source>
        <translation>Firmware version:</translation>
    </message>
    <message>
        <source>Программа настройки Tarvik-3 v.</source>
        <translation>Tarvik-3 configuration tool v.</translation>
    </message>
    <message>
        <source>Подключиться</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Отключиться</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Прочитать настройки с данной страницы</source>
        <translation>Read page</translation>
    </message>
    <message>
        <source>Прочитать все настройки</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>Записать настройки с данной страницы</source>
        <translation>Write page</translation>
    </message>
    <message>
        <source>Записать все настройки</source>
        <translation>Write all</translation>
    </message>
    <message>
        <source>Настройки по умолчанию на данной странице</source>
        <translation>Defaults for this page</translation>
    </message>
    <message>
        <source>Все настройки по умолчанию</source>
        <translation>All defaults</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>Загрузить</source>
        <translation>Load…</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About T3config</translation>
    </message>
    <message>
        <source>Обновить версию прошивки</source>
        <translation>Firmware update…</translation>
    </message>
    <message>
        <source>&amp;Файл</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Соединение</source>
        <translation>&amp;Connection</translation>
    </message>
    <message>
        <source>&amp;Панель</source>
        <translation>&amp;Unit</translation>
    </message>
    <message>
        <source>&amp;Настройки</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>П&amp;омощь</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Язык</source>
        <translation>&amp;Language</translation>
    </message>
    <message>
        <source>Как в системе</source>
        <translation>System language</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Очистить журнал обмена</source>
        <translation>Clear the session log</translation>
    </message>
    <message>
        <source>Сохранить журнал обмена в текстовый файл</source>
        <translation>Save the session log to a text file</translation>
    </message>
    <message>
        <source>Сохранить настройки</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <source>Файл настроек (*.ini)</source>
        <translation>Settings file (*.ini)</translation>
    </message>
    <message>
        <source>Загрузить настройки</source>
        <translation>Load settings</translation>
    </message>
    <message>
        <source>Все файлы (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Сохранить журнал</source>
        <translation>Save the log</translation>
    </message>
    <message>
        <source>Text Files (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>Не удалось запустить симулятор Tarvik-3: %1</source>
        <translation>Could not start the Tarvik-3 simulator: %1</translation>
    </message>
    <message>
        <source>Блоки…</source>
        <translation>Units…</translation>
    </message>
    <message>
        <source>Изменения на этой странице не записаны в устройство</source>
        <translation>Changes on this page have not been written to the unit</translation>
    </message>
    <message>
        <source>Не записаны в устройство изменения на страницах: %1.</source>
        <translation>Changes not written to the unit on the pages: %1.</translation>
    </message>
    <message>
        <source>Разорвать соединение и выйти?</source>
        <translation>Break the connection and quit?</translation>
    </message>
    <message>
        <source>Идёт перепрошивка панели. Прервать её и выйти?</source>
        <translation>The unit&apos;s firmware is being written. Stop the write and quit?</translation>
    </message>
    <message>
        <source>Идёт работа с парком. Остановить её и выйти?</source>
        <translation>A fleet run is going. Stop it and quit?</translation>
    </message>
    <message>
        <source>Отключиться всё равно?</source>
        <translation>Disconnect anyway?</translation>
    </message>
    <message>
        <source>Прочитать настройки из устройства вместо них?</source>
        <translation>Read the settings from the unit instead?</translation>
    </message>
    <message>
        <source>Файл настроек %1 не загружен, страницы не могут взять эти значения:</source>
        <translation>Settings file %1 was not loaded; the pages cannot take these values:</translation>
    </message>
    <message>
        <source>Страницы изменили значения из файла настроек %1:</source>
        <translation>The pages changed these values of settings file %1:</translation>
    </message>
    <message>
        <source>Прервать чтение или запись настроек</source>
        <translation>Stop reading or writing the settings</translation>
    </message>
    <message>
        <source>Не удалось открыть журнал как блок: %1</source>
        <translation>Could not open the log as a unit: %1</translation>
    </message>
    <message>
        <source>Сравнить с файлом…</source>
        <translation>Compare with a file…</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл настроек %1: %2</source>
        <translation>Could not read settings file %1: %2</translation>
    </message>
    <message>
        <source>&amp;Парк…</source>
        <translation>&amp;Fleet…</translation>
    </message>
</context>
<context>
    <name>TformPhones</name>
    <message>
        <source>№</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Телефон</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>время (мин.)</source>
        <translation>time (min.)</translation>
    </message>
</context>
<context>
    <name>TformUnits</name>
    <message>
        <source>выполнено</source>
        <translation>done</translation>
    </message>
    <message>
        <source>ошибка</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>прервано</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>обрыв связи</source>
        <translation>line lost</translation>
    </message>
    <message>
        <source>не завершён</source>
        <translation>not ended</translation>
    </message>
    <message>
        <source>не полностью</source>
        <translation>incomplete</translation>
    </message>
    <message>
        <source>Чтение настроек</source>
        <translation>Settings read</translation>
    </message>
    <message>
        <source>Запись настроек</source>
        <translation>Settings write</translation>
    </message>
    <message>
        <source>Резервная копия</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Перепрошивка</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>Скачивание истории</source>
        <translation>History download</translation>
    </message>
    <message>
        <source>Сохранение альманаха</source>
        <translation>Almanac saved</translation>
    </message>
    <message>
        <source>Загрузка альманаха</source>
        <translation>Almanac loaded</translation>
    </message>
    <message>
        <source>Блоки</source>
        <translation>Units</translation>
    </message>
    <message>
        <source>&amp;Фильтр:</source>
        <translation>&amp;Filter:</translation>
    </message>
    <message>
        <source>IMEI, номер объекта, версия или результат</source>
        <translation>IMEI, object number, version or result</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>IMEI</source>
        <translation>IMEI</translation>
    </message>
    <message>
        <source>Объект</source>
        <translation>Object</translation>
    </message>
    <message>
        <source>Версия</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Последний сеанс</source>
        <translation>Last session</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Событие</source>
        <translation>Event</translation>
    </message>
    <message>
        <source>Подробности</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Показать</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Показать записанную конфигурацию</source>
        <translation>Show the recorded configuration</translation>
    </message>
    <message>
        <source>Сравнить</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>Сравнить две выбранные конфигурации (Ctrl+щелчок)</source>
        <translation>Compare the two configurations chosen (Ctrl+click)</translation>
    </message>
    <message>
        <source>Сравнить с блоком</source>
        <translation>Compare with unit</translation>
    </message>
    <message>
        <source>Прочитать подключённый блок и сравнить с конфигурацией</source>
        <translation>Read the connected unit and compare it with the configuration</translation>
    </message>
    <message>
        <source>Сохранить как…</source>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>Сохранить конфигурацию как файл настроек</source>
        <translation>Save the configuration as a settings file</translation>
    </message>
    <message>
        <source>Записать в блок</source>
        <translation>Write to unit</translation>
    </message>
    <message>
        <source>Записать конфигурацию в подключённый блок и прочитать её обратно</source>
        <translation>Write the configuration into the connected unit and read it back</translation>
    </message>
    <message>
        <source>Реестр блоков не используется ([Registry] Url=none)</source>
        <translation>The unit registry is not used ([Registry] Url=none)</translation>
    </message>
    <message>
        <source>Реестр блоков недоступен: %1</source>
        <translation>The unit registry cannot be read: %1</translation>
    </message>
    <message>
        <source>%1, ошибок: %2</source>
        <translation>%1, failures: %2</translation>
    </message>
    <message>
        <source>%1 — блоков: %2</source>
        <translation>%1 — units: %2</translation>
    </message>
    <message>
        <source>GSM %1</source>
        <translation>GSM %1</translation>
    </message>
    <message>
        <source>кабель</source>
        <translation>cable</translation>
    </message>
    <message>
        <source>Сеанс: %1, %2</source>
        <translation>Session: %1, %2</translation>
    </message>
    <message>
        <source>блоков %1 из %2</source>
        <translation>blocks %1 of %2</translation>
    </message>
    <message>
        <source>продолжено с %1</source>
        <translation>resumed at %1</translation>
    </message>
    <message>
        <source>записей: %1</source>
        <translation>records: %1</translation>
    </message>
    <message>
        <source>не выполнено: %1</source>
        <translation>not done: %1</translation>
    </message>
    <message>
        <source>проверено чтением</source>
        <translation>read back</translation>
    </message>
    <message>
        <source>без проверки</source>
        <translation>not read back</translation>
    </message>
    <message>
        <source>первая запись блока</source>
        <translation>the unit&apos;s first record</translation>
    </message>
    <message>
        <source>без изменений</source>
        <translation>no change</translation>
    </message>
    <message>
        <source>изменено: %1</source>
        <translation>changed: %1</translation>
    </message>
    <message>
        <source>«%1» → «%2»</source>
        <translation>“%1” → “%2”</translation>
    </message>
    <message>
        <source>Конфигурация блока %1 от %2</source>
        <translation>Configuration of unit %1, %2</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Пароли GPRS скрыты.</source>
        <translation>The GPRS passwords are hidden.</translation>
    </message>
    <message>
        <source>Запись неполная: не все параметры прочитаны или записаны. Пароли GPRS скрыты.</source>
        <translation>Incomplete record: not every parameter was read or written. The GPRS passwords are hidden.</translation>
    </message>
    <message>
        <source>Параметр</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Различий нет.</source>
        <translation>No differences.</translation>
    </message>
    <message>
        <source>Различий: %1. Пароли GPRS скрыты.</source>
        <translation>Differences: %1. The GPRS passwords are hidden.</translation>
    </message>
    <message>
        <source>Выберите две записанные конфигурации (Ctrl+щелчок).</source>
        <translation>Choose two recorded configurations (Ctrl+click).</translation>
    </message>
    <message>
        <source>Конфигурации от %1 и %2</source>
        <translation>Configurations of %1 and %2</translation>
    </message>
    <message>
        <source>Сохранить конфигурацию</source>
        <translation>Save the configuration</translation>
    </message>
    <message>
        <source>Файл настроек (*.ini)</source>
        <translation>Settings file (*.ini)</translation>
    </message>
    <message>
        <source>Не удалось сохранить файл настроек %1: %2</source>
        <translation>Could not save settings file %1: %2</translation>
    </message>
    <message>
        <source>Записать в блок конфигурацию от %1?</source>
        <translation>Write the configuration of %1 into the unit?</translation>
    </message>
    <message>
        <source>Конфигурация записана для блока %1, а подключён блок %2. Записать её в подключённый блок?</source>
        <translation>The configuration was recorded for unit %1, but unit %2 is connected. Write it into the connected unit?</translation>
    </message>
    <message>
        <source>Запись неполная: не все её параметры были прочитаны или записаны.</source>
        <translation>The record is incomplete: not all of its parameters were read or written.</translation>
    </message>
    <message>
        <source>Не удалось прочитать конфигурацию: %1</source>
        <translation>Could not read the configuration: %1</translation>
    </message>
    <message>
        <source>Конфигурация не записана, в ней есть значения, которые страницы не принимают:
%1</source>
        <translation>The configuration was not written; it holds values the pages do not take:
%1</translation>
    </message>
    <message>
        <source>Блок</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Конфигурация от %1 записана в блок и прочитана обратно без различий.</source>
        <translation>The configuration of %1 was written into the unit and reads back without a difference.</translation>
    </message>
    <message>
        <source>Проверка записи: блок читается иначе</source>
        <translation>Write check: the unit reads back otherwise</translation>
    </message>
    <message>
        <source>Записано</source>
        <translation>Written</translation>
    </message>
    <message>
        <source>Пароли GPRS этой записи неизвестны: она сделана с другим ключом реестра (%1).</source>
        <translation>The GPRS passwords of this record are unknown: it was made with another registry key (%1).</translation>
    </message>
    <message>
        <source>%1: неизвестен</source>
        <translation>%1: unknown</translation>
    </message>
    <message>
        <source>В файл %1 они не записаны.</source>
        <translation>They are not written into %1.</translation>
    </message>
    <message>
        <source>Конфигурация не записана в блок.</source>
        <translation>The configuration was not written into the unit.</translation>
    </message>
    <message>
        <source>конфигурация блока %1 от %2</source>
        <translation>configuration of unit %1 of %2</translation>
    </message>
    <message>
        <source> (подключён блок %1)</source>
        <translation> (unit %1 connected)</translation>
    </message>
    <message>
        <source>Окно сравнения занято чтением или записью.</source>
        <translation>The compare window is busy reading or writing.</translation>
    </message>
</context>
<context>
    <name>TformUpdateIns</name>
    <message>
        <source>Текущая версия прошивки панели:</source>
        <translation>The unit&apos;s firmware version:</translation>
    </message>
    <message>
        <source>Времени прошло:</source>
        <translation>Elapsed:</translation>
    </message>
    <message>
        <source>Времени осталось:</source>
        <translation>Remaining:</translation>
    </message>
    <message>
        <source>Перепрошить панель</source>
        <translation>Update firmware</translation>
    </message>
    <message>
        <source>Записать предложенную версию прошивки в панель через её загрузчик</source>
        <translation>Write the offered firmware version into the unit through its boot loader</translation>
    </message>
</context>
<context>
    <name>TformUpdateInsertion</name>
    <message>
        <source>Обновление версии прошивки</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>Выберите файл с прошивкой</source>
        <translation>Choose the firmware file</translation>
    </message>
    <message>
        <source>Путь к файлу:</source>
        <translation>File:</translation>
    </message>
    <message>
        <source>Файл прошивки в формате Intel HEX</source>
        <translation>A firmware file in Intel HEX format</translation>
    </message>
    <message>
        <source>Выбрать файл прошивки</source>
        <translation>Choose the firmware file</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>HEX FILES (*.hex)</source>
        <translation>HEX files (*.hex)</translation>
    </message>
    <message>
        <source>Файл прошивки %1 не может быть записан в панель.
%2</source>
        <translation>Firmware file %1 cannot be written into the unit.
%2</translation>
    </message>
    <message>
        <source>ОК</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>formCommon</name>
    <message>
        <source>Общие</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Номер объекта</source>
        <translation>Object number</translation>
    </message>
    <message>
        <source>Смещение по широте (рекомендуется 230 соответствует приблизительно 50 метрам) Lat</source>
        <translation>Latitude displacement (230 recommended, about 50 metres) Lat</translation>
    </message>
    <message>
        <source>Смещение по долготе (рекомендуется 300 соответствует приблизительно 50 метрам) Lon</source>
        <translation>Longitude displacement (300 recommended, about 50 metres) Lon</translation>
    </message>
    <message>
        <source>Сглаживание маршрута</source>
        <translation>Route smoothing</translation>
    </message>
    <message>
        <source>Интервал записи точек &quot;По времени&quot; </source>
        <translation>Interval of &quot;By time&quot; points </translation>
    </message>
    <message>
        <source>Включить внутренний фильтр по 3Dfix параметру </source>
        <translation>Enable the internal 3D-fix filter </translation>
    </message>
</context>
<context>
    <name>formEvents</name>
    <message>
        <source>Настройки событий, выходов</source>
        <translation>Events and outputs</translation>
    </message>
    <message>
        <source>События для записи в историю </source>
        <translation>Events recorded in the history </translation>
    </message>
    <message>
        <source>Срабатывание</source>
        <translation>Triggered</translation>
    </message>
    <message>
        <source>Вход 1</source>
        <translation>Input 1</translation>
    </message>
    <message>
        <source>Вход 2</source>
        <translation>Input 2</translation>
    </message>
    <message>
        <source>События для флагов</source>
        <translation>Events that set flags</translation>
    </message>
    <message>
        <source>Батарея разряжена</source>
        <translation>Battery low</translation>
    </message>
    <message>
        <source>Режимы </source>
        <translation>Modes </translation>
    </message>
    <message>
        <source>Режим 1</source>
        <translation>Mode 1</translation>
    </message>
    <message>
        <source>Режим 2</source>
        <translation>Mode 2</translation>
    </message>
    <message>
        <source>Режим 3</source>
        <translation>Mode 3</translation>
    </message>
    <message>
        <source>Режим 4</source>
        <translation>Mode 4</translation>
    </message>
    <message>
        <source>Режим 5</source>
        <translation>Mode 5</translation>
    </message>
    <message>
        <source>Время удержания кнопки (сек.)</source>
        <translation>Button hold time (s)</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>1,5</source>
        <translation>1.5</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>2,5</source>
        <translation>2.5</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>3,5</source>
        <translation>3.5</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>4,5</source>
        <translation>4.5</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>Период выхода устройства в GPRS (сут:чч:мм)</source>
        <translation>GPRS connection period (dd:hh:mm)</translation>
    </message>
    <message>
        <source>Сутки</source>
        <translation>Days</translation>
    </message>
    <message>
        <source>Часы</source>
        <translation>Hours</translation>
    </message>
    <message>
        <source>Минуты</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>Период фиксации координат (сут:чч:мм)</source>
        <translation>Position fix period (dd:hh:mm)</translation>
    </message>
    <message>
        <source>Максимальное время для GPS фиксации</source>
        <translation>Maximum time for a GPS fix</translation>
    </message>
    <message>
        <source>до фиксации</source>
        <translation>until fixed</translation>
    </message>
    <message>
        <source>5 минут</source>
        <translation>5 minutes</translation>
    </message>
    <message>
        <source>10 минут</source>
        <translation>10 minutes</translation>
    </message>
    <message>
        <source>15 минут</source>
        <translation>15 minutes</translation>
    </message>
    <message>
        <source>Время на связи (от 2 до 1092 мин.)</source>
        <translation>Time online (2 to 1092 min)</translation>
    </message>
    <message>
        <source>Минуты на связи, от 2 до 1092</source>
        <translation>Minutes online, 2 to 1092</translation>
    </message>
    <message>
        <source>Установка режима</source>
        <translation>Sleep mode</translation>
    </message>
    <message>
        <source>Дежурный режим</source>
        <translation>Standby</translation>
    </message>
    <message>
        <source>Спящий режим с постоянной фиксацией</source>
        <translation>Sleep with continuous fixing</translation>
    </message>
    <message>
        <source>Спящий режим без постоянной фиксации</source>
        <translation>Sleep without continuous fixing</translation>
    </message>
    <message>
        <source>Дежурный режим без постоянной фиксации</source>
        <translation>Standby without continuous fixing</translation>
    </message>
    <message>
        <source>Телефоны приема тревожных сообщений</source>
        <translation>Phones for alarm messages</translation>
    </message>
    <message>
        <source>И</source>
        <translation>And</translation>
    </message>
    <message>
        <source>Или</source>
        <translation>Or</translation>
    </message>
    <message>
        <source>SMS</source>
        <translation>SMS</translation>
    </message>
    <message>
        <source>Отправлять SMS в GPRS</source>
        <translation>Send SMS in GPRS mode</translation>
    </message>
    <message>
        <source>Номер телефона 1 для тревожных сообщений</source>
        <translation>Phone number 1 for alarm messages</translation>
    </message>
    <message>
        <source>Как отправлять тревожные сообщения на номер 1</source>
        <translation>How alarm messages go to number 1</translation>
    </message>
    <message>
        <source>Номер телефона 2 для тревожных сообщений</source>
        <translation>Phone number 2 for alarm messages</translation>
    </message>
    <message>
        <source>Как отправлять тревожные сообщения на номер 2</source>
        <translation>How alarm messages go to number 2</translation>
    </message>
</context>
<context>
    <name>formFlags</name>
    <message>
        <source>Флаги</source>
        <translation>Event flags</translation>
    </message>
    <message>
        <source>Флаги событий (Срабатывание)</source>
        <translation>Event flags (triggered)</translation>
    </message>
    <message>
        <source>Флаги событий (Восстановление)</source>
        <translation>Event flags (restored)</translation>
    </message>
    <message>
        <source>Сбросить флаги</source>
        <translation>Reset flags</translation>
    </message>
</context>
<context>
    <name>formGPRS</name>
    <message>
        <source>GPRS</source>
        <translation>GPRS</translation>
    </message>
    <message>
        <source>Включен GPRS?</source>
        <translation>GPRS on?</translation>
    </message>
    <message>
        <source>Номер телефона GPRS</source>
        <translation>GPRS dial number</translation>
    </message>
    <message>
        <source>Точка доступа GPRS</source>
        <translation>GPRS access point (APN)</translation>
    </message>
    <message>
        <source>Имя пользователя GPRS</source>
        <translation>GPRS user name</translation>
    </message>
    <message>
        <source>Пароль пользователя GPRS</source>
        <translation>GPRS password</translation>
    </message>
    <message>
        <source>IP адрес сервера для GPRS соединения</source>
        <translation>Server IP address for GPRS</translation>
    </message>
    <message>
        <source>Порт сервера для GPRS соединения</source>
        <translation>Server port for GPRS</translation>
    </message>
    <message>
        <source>Пароль для идентификации через GPRS</source>
        <translation>Identification password over GPRS</translation>
    </message>
    <message>
        <source>Время до перезагрузки модема в режиме GPRS</source>
        <translation>Modem restart time in GPRS mode</translation>
    </message>
    <message>
        <source>10 минут</source>
        <translation>10 minutes</translation>
    </message>
    <message>
        <source>11 минут</source>
        <translation>11 minutes</translation>
    </message>
    <message>
        <source>12 минут</source>
        <translation>12 minutes</translation>
    </message>
    <message>
        <source>13 минут</source>
        <translation>13 minutes</translation>
    </message>
    <message>
        <source>14 минут</source>
        <translation>14 minutes</translation>
    </message>
    <message>
        <source>15 минут</source>
        <translation>15 minutes</translation>
    </message>
    <message>
        <source>16 минут</source>
        <translation>16 minutes</translation>
    </message>
    <message>
        <source>17 минут</source>
        <translation>17 minutes</translation>
    </message>
    <message>
        <source>18 минут</source>
        <translation>18 minutes</translation>
    </message>
    <message>
        <source>19 минут</source>
        <translation>19 minutes</translation>
    </message>
    <message>
        <source>20 минут</source>
        <translation>20 minutes</translation>
    </message>
</context>
<context>
    <name>formGPS</name>
    <message>
        <source>GPS фиксация</source>
        <translation>GPS fix</translation>
    </message>
    <message>
        <source>Имя файла для сохранения альманахов и эфемерид:</source>
        <translation>File to save the almanac and ephemeris to:</translation>
    </message>
    <message>
        <source>Выбрать файл для сохранения</source>
        <translation>Choose the file to save to</translation>
    </message>
    <message>
        <source>Считать альманахи и эфемериды</source>
        <translation>Read almanac and ephemeris</translation>
    </message>
    <message>
        <source>Имя файла для загрузки альманахов и эфемерид:</source>
        <translation>File to load the almanac and ephemeris from:</translation>
    </message>
    <message>
        <source>Выбрать файл для загрузки</source>
        <translation>Choose the file to load</translation>
    </message>
    <message>
        <source>Загрузить альманахи и эфемериды</source>
        <translation>Load almanac and ephemeris</translation>
    </message>
</context>
<context>
    <name>formHistory</name>
    <message>
        <source>История</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Назад (Alt+Влево): предыдущие 32 записи</source>
        <translation>Back (Alt+Left): the previous 32 records</translation>
    </message>
    <message>
        <source>Назад</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Вперёд (Alt+Вправо): следующие 32 записи</source>
        <translation>Forward (Alt+Right): the next 32 records</translation>
    </message>
    <message>
        <source>Вперёд</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>Стереть всю историю устройства</source>
        <translation>Erase the unit&apos;s whole history</translation>
    </message>
    <message>
        <source>Стереть</source>
        <translation>Erase</translation>
    </message>
    <message>
        <source>Записать открытую страницу истории в файл Excel (.xls) или CSV</source>
        <translation>Write the history page on screen to an Excel (.xls) or CSV file</translation>
    </message>
    <message>
        <source>Экспорт в Excel открытой страницы истории</source>
        <translation>Export page to Excel</translation>
    </message>
    <message>
        <source>Скачать всё кольцо истории и сохранить трек в CSV, GPX или KML; прерванное скачивание продолжается с места остановки</source>
        <translation>Download the whole history ring and save the track as CSV, GPX or KML; an interrupted download goes on where it stopped</translation>
    </message>
    <message>
        <source>Скачать всю историю…</source>
        <translation>Download whole history…</translation>
    </message>
    <message>
        <source>Указатель не переданной истории: четыре шестнадцатеричные цифры; пусто — прочитать его из устройства</source>
        <translation>Unsent-history pointer: four hexadecimal digits; empty to read it from the unit</translation>
    </message>
    <message>
        <source>Записать указатель не переданной истории (или прочитать, если поле пусто)</source>
        <translation>Write the unsent-history pointer (or read it when the field is empty)</translation>
    </message>
    <message>
        <source>+nspoint</source>
        <translation>+nspoint</translation>
    </message>
    <message>
        <source>Читать историю с:</source>
        <translation>Read history from:</translation>
    </message>
    <message>
        <source>Адрес, до которого читается первая страница: четыре шестнадцатеричные цифры</source>
        <translation>The address the first page is read up to: four hexadecimal digits</translation>
    </message>
    <message>
        <source>Показать или скрыть трек рядом со списком</source>
        <translation>Show or hide the track beside the list</translation>
    </message>
    <message>
        <source>Трек</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>Трек:</source>
        <translation>Track:</translation>
    </message>
    <message>
        <source>Трек записей открытой страницы</source>
        <translation>The track of the page on screen</translation>
    </message>
    <message>
        <source>открытая страница</source>
        <translation>page on screen</translation>
    </message>
    <message>
        <source>Трек всей скачанной истории («Скачать всю историю…»)</source>
        <translation>The track of the whole downloaded history (“Download whole history…”)</translation>
    </message>
    <message>
        <source>скачанная история</source>
        <translation>downloaded history</translation>
    </message>
    <message>
        <source>Показывать координаты в градусах, минутах и секундах</source>
        <translation>Show coordinates in degrees, minutes and seconds</translation>
    </message>
    <message>
        <source>Сохранить трек, как он показан, с масштабом и направлением на север, в файл PNG или SVG</source>
        <translation>Save the track as shown, with its scale and the north, as a PNG or SVG file</translation>
    </message>
    <message>
        <source>Сохранить изображение…</source>
        <translation>Save picture…</translation>
    </message>
</context>
<context>
    <name>formPhones</name>
    <message>
        <source>Инженерные номера</source>
        <translation>Engineering numbers</translation>
    </message>
    <message>
        <source>Включить инженерные номера</source>
        <translation>Enable engineering numbers</translation>
    </message>
    <message>
        <source>Номера</source>
        <translation>Numbers</translation>
    </message>
    <message>
        <source>Диспетчерская связь</source>
        <translation>Dispatcher link</translation>
    </message>
    <message>
        <source>Выключена</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Включена постоянно</source>
        <translation>Always on</translation>
    </message>
    <message>
        <source>Включена на время (мин.)</source>
        <translation>On for a time (min)</translation>
    </message>
    <message>
        <source>На сколько минут включается диспетчерская связь</source>
        <translation>For how many minutes the dispatcher link is on</translation>
    </message>
</context>
</TS>
