// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// t3config: the window of the Tarvik-3 configuration tool.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>

#include "app/CommandLine.h"
#include "app/Icons.h"
#include "app/MainWindow.h"
#include "app/SignalTeardown.h"
#include "app/SplashDialog.h"
#include "app/UnattendedDialogs.h"
#include "pages/PageBase.h"
#include "session/MainThread.h"
#include "session/OutArray.h"
#include "ui/AppPaths.h"
#include "ui/Dialogs.h"
#include "ui/IniFile.h"
#include "ui/Language.h"

namespace {

bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

QStringList Arguments(int argc, char** argv) {
    QStringList out;
    for (int i = 0; i < argc; ++i)
        out << QString::fromLocal8Bit(argv[i]);
    return out;
}

// The page named by its component name or by its caption in the tree.
TformIncl* PageNamed(TformMain& window, const QString& name) {
    if (TformIncl* p = window.Page(name))
        return p;
    for (TformIncl* p : window.Pages())
        if (p->windowTitle().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

// Renders the window once nothing is left to apply and saves it.
void ScheduleScreenshot(QApplication& app, TformMain& window, const QString& path,
                        const QString& page, int* exitCode) {
    auto* poll = new QTimer(&window);
    auto quiet = std::make_shared<int>(0);
    auto selected = std::make_shared<bool>(page.isEmpty());
    QObject::connect(poll, &QTimer::timeout, &window, [=, &app, &window] {
        const bool busy = window.Queue().HasPending() != 0 ||
                          (window.Worker() && window.Worker()->Command.load() != 0);
        *quiet = busy ? 0 : *quiet + 1;
        if (*quiet < 4)
            return;
        if (!*selected) {
            // The page comes to the front first; its widgets are laid out by
            // the next turns of the event loop, before the picture is taken.
            *selected = true;
            *quiet = 0;
            if (TformIncl* p = PageNamed(window, page))
                window.SelectPage(p);
            else
                std::fprintf(stderr, "t3config: no page %s\n", qPrintable(page));
            return;
        }
        poll->stop();
        window.DrainNow();
        // A page just brought to the front lays itself out first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap shot = window.grab();
        if (!shot.save(path)) {
            std::fprintf(stderr, "t3config: cannot write %s\n", qPrintable(path));
            *exitCode = 1;
        } else {
            std::printf("%s\n", qPrintable(QFileInfo(path).absoluteFilePath()));
        }
        window.CloseUnasked();
        app.quit();
    });
    poll->start(100);
}

// With T3CONFIG_TRACE set, the moments the benchmark measures go to
// standard error on the monotonic clock, which the benchmark shares.
long long MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

bool Tracing() {
    static const bool on = !qEnvironmentVariableIsEmpty("T3CONFIG_TRACE");
    return on;
}

void Trace(const char* what) {
    if (!Tracing())
        return;
    std::fprintf(stderr, "t3config-trace %s %lld\n", what, MonotonicNs());
    std::fflush(stderr);
}

class TFirstPaint : public QObject {
  public:
    explicit TFirstPaint(QWidget* window) : QObject(window), window_(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_) {
            done_ = true;
            // After this paint has been carried out.
            QTimer::singleShot(0, [] { Trace("first-paint"); });
        }
        return false;
    }

  private:
    QWidget* window_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    Trace("main");
    const TAppOptions options = ParseAppCommandLine(Arguments(argc, argv));
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "t3config: %s\nTry 't3config --help'.\n", qPrintable(options.error));
        return 2;
    }
    if (options.help) {
        std::fputs(qPrintable(AppUsage()), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("t3config %s\n", T3_VERSION);
        return 0;
    }
    if (!HasDisplay()) {
        if (options.screenshot.isEmpty()) {
            std::fputs(
                "t3config: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                "Run it inside a desktop session, or without a screen as\n"
                "    QT_QPA_PLATFORM=offscreen t3config ...\n"
                "or under a virtual display:\n"
                "    xvfb-run t3config ...\n"
                "To talk to a unit without a window, use t3cli (t3cli --help).\n",
                stderr);
            return 2;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    // QApplication reads its own options anywhere it is given them; what
    // follows "--" is ours.
    int qtArgc = options.qtArgumentCount;
    QApplication app(qtArgc, argv);
    Trace("application");
    // Ended from outside as by closing the window: the cable session closed,
    // the call hung up (a signal that comes before the window does waits).
    TSignalTeardown teardown({SIGTERM, SIGINT, SIGHUP});
    QApplication::setApplicationName(QStringLiteral("T3config"));
    QApplication::setApplicationVersion(QStringLiteral(T3_VERSION));
    QApplication::setWindowIcon(t3icons::Application());

    const TAppPaths paths = TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath());
    // --lang for this run, else the choice of the language menu, else the system's.
    QString language = options.lang;
    if (language.isEmpty())
        language = t3lang::Resolve(
            TIniFile(paths.WindowsIni())
                .ReadString(QStringLiteral("Interface"), QStringLiteral("Language"), QString()));
    if (!t3lang::Apply(language))
        std::fprintf(stderr, "t3config: no translation for %s\n", qPrintable(language));

    // A screenshot run has nobody to answer a box: each takes its default
    // and says what it said on standard error.
    std::unique_ptr<TDialogs> dialogs;
    if (options.screenshot.isEmpty())
        dialogs = std::make_unique<TQtDialogs>();
    else
        dialogs = std::make_unique<TUnattendedDialogs>();
    TformMain window(paths, *dialogs);
    Trace("window-built");
    QObject::connect(&teardown, &TSignalTeardown::Raised, &window,
                     [&window](int signo) { window.QuitOnSignal(signo); });
    window.PresetConnection(options.port, options.phone, options.hasPhone, options.connect);
    if (!options.page.isEmpty() && options.screenshot.isEmpty()) {
        if (TformIncl* p = PageNamed(window, options.page))
            window.SelectPage(p);
    }
    if (!qEnvironmentVariableIsEmpty("T3CONFIG_TRACE")) {
        app.installEventFilter(new TFirstPaint(&window));
        QObject::connect(&window, &TformMain::SessionStarted, [] { Trace("connected"); });
    }
    window.show();
    Trace("shown");

    int exitCode = 0;
    // The settings file given (the desktop entry's %f) goes into the pages
    // before a connection or a picture; a file the pages refuse leaves them
    // as current.ini had them, and the box says why.
    const QString settingsFile = options.settingsFile.isEmpty()
                                     ? QString()
                                     : QFileInfo(options.settingsFile).absoluteFilePath();
    auto loadSettingsFile = [&] {
        if (!settingsFile.isEmpty() && !window.LoadSettingsFile(settingsFile) &&
            !options.screenshot.isEmpty())
            exitCode = 1;
    };
    if (!options.screenshot.isEmpty()) {
        loadSettingsFile();
        if (options.connect) {
            // A connection that fails leaves its progress dialog open; here
            // nobody would close it.
            auto* watch = new QTimer(&window);
            QObject::connect(watch, &QTimer::timeout, &window, [&window, &exitCode, watch] {
                if (window.Worker() && window.Worker()->Finished() && !window.Connected() &&
                    window.Splash().isVisible()) {
                    std::fprintf(stderr, "t3config: not connected: %s\n",
                                 qPrintable(window.Splash().StatusText()));
                    exitCode = 1;
                    watch->stop();
                    window.Splash().reject();
                }
            });
            watch->start(200);
            QObject::connect(&window, &TformMain::SessionStarted, &window, [&] {
                ScheduleScreenshot(app, window, options.screenshot, options.page, &exitCode);
            });
            QTimer::singleShot(0, &window, [&] {
                window.Connect();
                if (!window.Connected()) {
                    // The port did not open, or the unit did not answer:
                    // the picture is of the window as it stayed.
                    exitCode = 1;
                    ScheduleScreenshot(app, window, options.screenshot, options.page, &exitCode);
                }
            });
        } else {
            ScheduleScreenshot(app, window, options.screenshot, options.page, &exitCode);
        }
    } else {
        // Over the window shown, and one after the other: the box about the
        // file is closed before the connection starts.
        QTimer::singleShot(0, &window, [&] {
            loadSettingsFile();
            if (options.connect)
                window.Connect();
        });
    }
    const int rc = app.exec();
    window.CloseUnasked();
    return exitCode != 0 ? exitCode : rc;
}
