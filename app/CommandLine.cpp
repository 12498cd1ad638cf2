// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include "ui/AppPaths.h"

namespace {

// Options QApplication takes for itself; the parser must know them to skip
// them with their values. A session manager restores the window with
// -session, so these are not only typed by hand.
const char* const QtValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "name",          "title",  "qmljsdebugger",
};
const char* const QtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

struct TAppParser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("print this help")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("print the version")};
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("pre-fill the connection dialog's port (/dev/ttyUSB0, "
                                           "a pseudo-terminal, or \"Симулятор Tarvik-3\" for the "
                                           "built-in simulated unit)"),
                            QStringLiteral("DEVICE")};
    QCommandLineOption phone{
        QStringLiteral("phone"),
        QStringLiteral("pre-fill the number the modem dials (empty: the unit's cable)"),
        QStringLiteral("NUMBER")};
    QCommandLineOption connect{QStringLiteral("connect"),
                               QStringLiteral("connect at once, without showing the dialog")};
    QCommandLineOption screenshot{
        QStringLiteral("screenshot"),
        QStringLiteral("render the window to a PNG after start-up (after connecting, with "
                       "--connect) and exit; needs no display"),
        QStringLiteral("FILE.png")};
    QCommandLineOption page{QStringLiteral("page"),
                            QStringLiteral("the page to show: formCommon, formGPRS, formEvents, "
                                           "formFlags, formHistory, formPhones, formGPS"),
                            QStringLiteral("NAME")};
    QCommandLineOption lang{
        QStringLiteral("lang"),
        QStringLiteral("the interface's language for this run (Russian or English); else the "
                       "one chosen in Settings > Language, else the system's"),
        QStringLiteral("ru|en")};
    std::vector<QCommandLineOption> qt;

    TAppParser() {
        // -platform and the other Qt options have one dash; with this mode
        // they are words, not bundles of one-letter options.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(QStringLiteral(
            "Configures and services a Tarvik-3 tracking unit over a serial port: the\n"
            "unit's cable, or a GSM modem that dials the unit (give --phone)."));
        parser.addOptions({port, phone, connect, screenshot, page, lang, version, help});
        for (const char* name : QtValueOptions)
            qt.emplace_back(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        for (const char* name : QtFlagOptions)
            qt.emplace_back(QString::fromLatin1(name), QString());
        for (QCommandLineOption& o : qt) {
            o.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(o);
        }
        parser.addPositionalArgument(
            QStringLiteral("FILE.ini"),
            QStringLiteral("a settings file to load into the pages at start, checked as "
                           "\"Загрузить\" (Ctrl+L) checks it"),
            QStringLiteral("[FILE.ini]"));
    }

    // Our options that take a value, by every name they answer to.
    QStringList ValueNames() const {
        QStringList out;
        for (const QCommandLineOption* o : {&port, &phone, &screenshot, &page, &lang})
            out << o->names();
        return out;
    }
    QStringList QtValueNames() const {
        QStringList out;
        for (const char* name : QtValueOptions)
            out << QString::fromLatin1(name);
        return out;
    }
};

// "--port --connect" would make "--connect" the port; a value that begins
// with a dash must be attached (--port=-x) to count as one.
QString OptionTakenAsValue(const QStringList& args, const QStringList& valueNames) {
    for (int i = 1; i + 1 < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--"))
            break;
        if (!a.startsWith(u'-') || a.contains(u'='))
            continue;
        const QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        if (!valueNames.contains(name))
            continue;
        const QString& next = args[i + 1];
        if (next.size() > 1 && next.startsWith(u'-'))
            return QStringLiteral(
                       "%1 needs a value, not the option '%2' (a value that begins "
                       "with '-' is given as %1=VALUE).")
                .arg(a, next);
        ++i;  // the value
    }
    return {};
}

// The index of the "--" that ends the options, as the parser finds it (not
// a value: "-style --"), or the count of the arguments when there is none.
int OptionsEnd(const QStringList& args, const QStringList& valueNames) {
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--"))
            return i;
        if (a.size() > 1 && a.startsWith(u'-') && !a.contains(u'=') &&
            valueNames.contains(a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1)))
            ++i;  // the value
    }
    return int(args.size());
}

}  // namespace

TAppOptions ParseAppCommandLine(const QStringList& args) {
    TAppOptions o;
    TAppParser p;
    if (!p.parser.parse(args)) {
        o.error = p.parser.errorText();
        return o;
    }
    o.error = OptionTakenAsValue(args, p.ValueNames());
    if (!o.error.isEmpty())
        return o;
    o.qtArgumentCount = OptionsEnd(args, p.ValueNames() + p.QtValueNames());
    o.help = p.parser.isSet(p.help);
    o.version = p.parser.isSet(p.version);
    o.port = p.parser.value(p.port);
    o.hasPhone = p.parser.isSet(p.phone);
    o.phone = p.parser.value(p.phone);
    o.connect = p.parser.isSet(p.connect);
    o.screenshot = p.parser.value(p.screenshot);
    o.page = p.parser.value(p.page);
    if (p.parser.isSet(p.lang)) {
        o.lang = p.parser.value(p.lang).trimmed().toLower();
        if (o.lang != QLatin1String("ru") && o.lang != QLatin1String("en")) {
            o.error =
                QStringLiteral("--lang takes ru or en, not '%1'.").arg(p.parser.value(p.lang));
            return o;
        }
    }
    const QStringList files = p.parser.positionalArguments();
    if (files.size() > 1) {
        o.error = QStringLiteral("One settings file at a time, not %1 ('%2', '%3'...).")
                      .arg(files.size())
                      .arg(files[0], files[1]);
        return o;
    }
    if (!files.isEmpty())
        o.settingsFile = files.front();
    return o;
}

QString AppUsage() {
    TAppParser p;
    // Without a QCoreApplication Qt does not know the program's name, and
    // with one it would give the whole path the program was started by.
    QString text = p.parser.helpText();
    text = QStringLiteral("Usage: t3config [options] [FILE.ini]") + text.mid(text.indexOf(u'\n'));
    return text + QStringLiteral(
                      "\n"
                      "Settings live in ~/.config/t3config/ (or $XDG_CONFIG_HOME/t3config/),\n"
                      "the deployment defaults in %1.\n"
                      "Without a display, run it as  QT_QPA_PLATFORM=offscreen t3config ...\n"
                      "or under  xvfb-run t3config ...\n")
                      .arg(TAppPaths::SystemDefaults());
}
