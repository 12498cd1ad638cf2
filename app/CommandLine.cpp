#include "app/CommandLine.h"

TAppOptions ParseAppCommandLine(const QStringList& args) {
    TAppOptions o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString& into) {
            if (i + 1 >= args.size()) {
                o.error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            into = args[++i];
            return true;
        };
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
        } else if (a == QLatin1String("--version")) {
            o.version = true;
        } else if (a == QLatin1String("--port")) {
            if (!value(o.port))
                return o;
        } else if (a == QLatin1String("--phone")) {
            if (!value(o.phone))
                return o;
            o.hasPhone = true;
        } else if (a == QLatin1String("--connect")) {
            o.connect = true;
        } else if (a == QLatin1String("--screenshot")) {
            if (!value(o.screenshot))
                return o;
        } else if (a == QLatin1String("--page")) {
            if (!value(o.page))
                return o;
        } else if (a == QLatin1String("--lang")) {
            if (!value(o.lang))
                return o;
            o.lang = o.lang.trimmed().toLower();
            if (o.lang != QLatin1String("ru") && o.lang != QLatin1String("en")) {
                o.error = QStringLiteral("--lang takes ru or en, not %1").arg(args[i]);
                return o;
            }
        } else if (a.startsWith(QLatin1String("-platform")) || a == QLatin1String("-style")) {
            ++i;  // Qt's own options, with their value
        } else {
            o.error = QStringLiteral("unknown option %1").arg(a);
            return o;
        }
    }
    return o;
}

QString AppUsage() {
    return QStringLiteral(
        "Usage: t3config [--port DEVICE] [--phone NUMBER] [--connect]\n"
        "                [--screenshot FILE.png] [--page NAME] [--lang ru|en]\n"
        "\n"
        "Configures and services a Tarvik-3 tracking unit over a serial port: the\n"
        "unit's cable, or a GSM modem that dials the unit (give --phone).\n"
        "\n"
        "  --port DEVICE       pre-fill the connection dialog's port (/dev/ttyUSB0,\n"
        "                      a pseudo-terminal, or \"Симулятор Tarvik-3\" for the\n"
        "                      built-in simulated unit)\n"
        "  --phone NUMBER      pre-fill the number the modem dials (empty: cable)\n"
        "  --connect           connect at once, without showing the dialog\n"
        "  --screenshot FILE   render the window to a PNG after start-up (after\n"
        "                      connecting, with --connect) and exit; needs no display\n"
        "  --page NAME         the page to show: formCommon, formGPRS, formEvents,\n"
        "                      formFlags, formHistory, formPhones, formGPS\n"
        "  --lang ru|en        the interface's language for this run (Russian or\n"
        "                      English); else the one chosen in Settings > Language,\n"
        "                      else the system's\n"
        "  --version           print the version\n"
        "  --help              print this help\n"
        "\n"
        "Settings live in ~/.config/t3config/ (or $XDG_CONFIG_HOME/t3config/).\n"
        "Without a display, run it as  QT_QPA_PLATFORM=offscreen t3config ...\n"
        "or under  xvfb-run t3config ...\n");
}
