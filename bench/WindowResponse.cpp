// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window thread's answers during the window's long operations. The
// window is created in this process, against the in-process stand-in on a
// pty, as t3config creates it; its boxes are answered at once and its file
// dialogs cancelled, its own modal dialogs (progress of a connection and of
// a download) run for real.
#include "bench/WindowResponse.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "app/MainWindow.h"
#include "firmware/FirmwareImages.h"
#include "firmware/ui/FormUpdateIns.h"
#include "pages/FormHistory.h"
#include "session/MainThread.h"
#include "sim/Simulator.h"
#include "ui/AppPaths.h"
#include "ui/Dialogs.h"

namespace t3bench {
namespace {

// Boxes answered at once, file dialogs cancelled; the connection dialog is
// never needed (the connection is preset), the other dialogs run.
class TBenchDialogs : public TDialogs {
  public:
    void Message(QWidget*, const QString& text, const QString&) override { messages << text; }
    void Warning(QWidget*, const QString& text, const QString&) override { messages << text; }
    void Error(QWidget*, const QString& text, const QString&) override { messages << text; }
    TButton Question(QWidget*, const QString&, const QString&, int buttons, int) override {
        return (buttons & Yes) ? Yes : Ok;
    }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&,
                         QString*) override {
        return {};
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&,
                         QString*) override {
        return {};
    }
    int Exec(QDialog& dialog) override {
        if (dialog.objectName() == QLatin1String("dlgConnect"))
            return QDialog::Rejected;
        return dialog.exec();
    }
    QStringList messages;
};

// The window thread's longest silence: a 5 ms timer notes the longest time
// between two of its turns.
class TStallProbe {
  public:
    TStallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(Interval);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (now - last_ > worst_) {
                worst_ = now - last_;
                worstAt_ = last_;
            }
            last_ = now;
        });
    }
    void Start() {
        clock_.start();
        last_ = 0;
        worst_ = 0;
        worstAt_ = 0;
        timer_.start();
    }
    // The longest time between two turns beyond the timer's own interval, in ms.
    double Stop() {
        timer_.stop();
        return std::max<qint64>(0, worst_ - qint64(Interval) * 1000000) / 1e6;
    }

  private:
    static constexpr int Interval = 5;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
    qint64 worstAt_ = 0;

  public:
    // When the longest stall began, in s after Start.
    double WorstAt() const { return worstAt_ / 1e9; }
};

// The window manager's ping from outside (the probe the window's testers
// use), while an operation runs; -1 when it cannot run here.
class TPingProbe {
  public:
    TPingProbe(const std::string& script, const QWidget& window) : script_(script) {
        if (script_.empty() || qEnvironmentVariableIsEmpty("DISPLAY") ||
            QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        out_ = dir_.filePath(QStringLiteral("pings.txt"));
        // The probe is an executable script (its interpreter in its first line).
        process_.start(QString::fromStdString(script_),
                       {QString::number(window.winId()), QStringLiteral("600"), out_});
        if (!process_.waitForStarted(5000))
            out_.clear();
    }
    double Stop() {
        if (out_.isEmpty())
            return -1;
        process_.terminate();
        process_.waitForFinished(5000);
        QFile f(out_);
        double worst = -1;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() == 2 && !line.startsWith('#'))
                    worst = std::max(worst, parts[1].toDouble());
            }
        return worst;
    }

  private:
    std::string script_;
    QTemporaryDir dir_;
    QString out_;
    QProcess process_;
};

bool RunEvents(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

struct TFigure {
    const char* operation;
    double seconds = -1;
    double stallMs = -1;
    double pingMs = -1;
    double stallAt = -1;
    bool finished = false;
};

// One window connected to its own stand-in.
struct TBenchWindow {
    TBenchWindow(t3sim::Options options) {
        sim = std::make_unique<t3sim::Simulator>(options);
        std::string error;
        if (!sim->Start(&error))
            std::fprintf(stderr, "t3sim: %s\n", error.c_str());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
        window = std::make_unique<TformMain>(
            TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs);
        window->resize(1024, 700);
        window->show();
    }
    bool Connect() {
        window->PresetConnection(QString::fromStdString(sim->DevicePath()), QString(), true, true);
        window->Connect();
        return window->Connected();
    }
    bool Idle() const { return window->Worker() && window->Worker()->Command.load() == cmdIdle; }

    QTemporaryDir home;
    std::unique_ptr<t3sim::Simulator> sim;
    TBenchDialogs dialogs;
    std::unique_ptr<TformMain> window;
};

// Measures `run` (which returns when the operation has ended).
TFigure Measure(const char* operation, TBenchWindow& w, const std::string& pingProbe,
                const std::function<bool()>& run) {
    TFigure f;
    f.operation = operation;
    TStallProbe stall;
    TPingProbe ping(pingProbe, *w.window);
    QElapsedTimer clock;
    stall.Start();
    clock.start();
    f.finished = run();
    f.seconds = clock.elapsed() / 1000.0;
    f.stallMs = stall.Stop();
    f.stallAt = stall.WorstAt();
    f.pingMs = ping.Stop();
    return f;
}

// Image 3 cut to its first data lines under a newer header.
TFirmwareImages NewerImage(int dataLines) {
    const TFirmwareImages builtin = TFirmwareImages::Builtin();
    const auto& all = builtin.Lines(3);
    std::vector<std::string> image(all.begin(),
                                   all.begin() + 1 + std::min<int>(dataLines, all.size() - 1));
    image[0] = "REV 07.600.090";
    return TFirmwareImages({{{"empty"}, {"empty"}, image}});
}

}  // namespace

bool RunWindowResponse(int argc, char** argv, int latencyMs, int history,
                       const std::string& pingProbe) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<TFigure> figures;
    {
        t3sim::Options options;
        options.latencyMs = latencyMs;
        options.history = history;
        TBenchWindow w(options);
        if (!w.Connect()) {
            std::fprintf(stderr, "bench_window: no connection to the stand-in\n");
            return false;
        }
        figures.push_back(Measure("read all", w, pingProbe, [&] {
            w.window->ReadAll();
            return RunEvents(
                [&] {
                    return w.dialogs.messages.contains(
                               QStringLiteral("Чтение настроек завершено")) &&
                           w.Idle();
                },
                300000);
        }));
        auto* page = qobject_cast<TformHistory*>(w.window->Page(QStringLiteral("formHistory")));
        w.window->SelectPage(page);
        figures.push_back(Measure("history download", w, pingProbe, [&] {
            page->DownloadAll();  // returns once the download has ended
            return page->Download() && page->Download()->Finished();
        }));
        w.window->Disconnect();
    }
    {
        t3sim::Options options;
        options.latencyMs = latencyMs;
        options.typepan = "010000";  // the kind image 3 is for
        options.flashedVersion = "REV 07.600.090";
        options.eraseDelayMs = 500;
        TBenchWindow w(options);
        w.window->InstallUpdateDialog(NewerImage(160), {1500, 150});
        if (!w.Connect() ||
            !RunEvents([&] { return w.window->UpdateDialog()->isVisible(); }, 60000)) {
            std::fprintf(stderr, "bench_window: the update dialog did not come\n");
            return false;
        }
        TformUpdateIns& dialog = *w.window->UpdateDialog();
        auto* message = dialog.findChild<QLabel*>(QStringLiteral("lbError"));
        figures.push_back(Measure("update dialog write", w, pingProbe, [&] {
            dialog.findChild<QPushButton*>(QStringLiteral("btnUpdateVer"))->click();
            return RunEvents(
                [&] {
                    return message->text() == QStringLiteral("Перепрошивка успешно завершена!");
                },
                600000);
        }));
    }

    std::printf("\nwindow thread (%s, stand-in latency %d ms):\n",
                qPrintable(QGuiApplication::platformName()), latencyMs);
    std::printf("%-22s %10s %18s %10s %16s\n", "operation", "time", "longest stall", "at",
                "longest ping");
    bool ok = true;
    for (const TFigure& f : figures) {
        char ping[32] = "-";
        if (f.pingMs >= 0)
            std::snprintf(ping, sizeof ping, "%.1f ms", f.pingMs);
        std::printf("%-22s %8.1f s %15.1f ms %8.2f s %16s%s\n", f.operation, f.seconds, f.stallMs,
                    f.stallAt, ping, f.finished ? "" : "  (did not finish)");
        ok = ok && f.finished;
    }
    std::printf("target: the window thread answers within 100 ms throughout\n");
    return ok;
}

}  // namespace t3bench
