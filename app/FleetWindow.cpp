// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FleetWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

#include "fleet/FleetInput.h"
#include "fleet/FleetReport.h"
#include "ui/Dialogs.h"

namespace {

// Order of the table's columns. The header labels in RetranslateUi and the cells array in ShowRow
// are positional lists in this same order, so a column added here needs the same place in both.
enum TColumn {
    ColImei,
    ColLine,
    ColPhone,
    ColResult,
    ColExit,
    ColTime,
    ColStep,
    ColFiles,
    ColReason,
    ColumnCount
};

// Hours are neither padded nor wrapped into days: 3725 gives 1:02:05 and 90000 gives 25:00:00. A
// negative count shows as 0:00:00.
QString Clock(long long s) {
    if (s < 0)
        s = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// The widgets are children of this window, which deletes them. RetranslateUi fills in their
// captions and must come after all of them exist.
TformFleet::TformFleet(TDialogs& dialogs, QString cli, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), cli_(std::move(cli)) {
    setObjectName(QStringLiteral("formFleet"));
    optionsLabel_ = new QLabel(this);
    options_ = new QLineEdit(this);
    options_->setObjectName(QStringLiteral("etOptions"));
    options_->setPlaceholderText(QStringLiteral(
        "--ports-glob '/dev/serial/by-id/*' --report fleet.csv read all --out units"));
    optionsLabel_->setBuddy(options_);
    start_ = new QPushButton(this);
    start_->setObjectName(QStringLiteral("btnStart"));
    stop_ = new QPushButton(this);
    stop_->setObjectName(QStringLiteral("btnStop"));
    stop_->setEnabled(false);
    open_ = new QPushButton(this);
    open_->setObjectName(QStringLiteral("btnOpenReport"));
    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("sgUnits"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->setVisible(false);
    table_->setWordWrap(false);
    // Each column as wide as what it holds; the step and the reason take the rest.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to come after the call for all sections, which sets the mode of every column and would
    // undo this one.
    table_->horizontalHeader()->setSectionResizeMode(ColStep, QHeaderView::Stretch);
    table_->horizontalHeader()->setStretchLastSection(true);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lbSummary"));
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* top = new QHBoxLayout;
    top->addWidget(optionsLabel_);
    top->addWidget(options_, 1);
    top->addWidget(start_);
    top->addWidget(stop_);
    top->addWidget(open_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    layout->addWidget(summary_);

    connect(start_, &QPushButton::clicked, this, [this] { Start(); });
    connect(options_, &QLineEdit::returnPressed, this, [this] { Start(); });
    connect(stop_, &QPushButton::clicked, this, &TformFleet::Stop);
    connect(open_, &QPushButton::clicked, this, &TformFleet::ChooseReport);
    resize(1000, 420);
    RetranslateUi();
}

TformFleet::~TformFleet() {
    if (Running()) {
        // Every line closes its session (a call hung up) before the window goes.
        process_->terminate();
        // Signals raised during this wait still run ReadEvents and Finished. That works in the
        // destructor's body, where the members and the child widgets still exist. The wait blocks
        // the interface for up to 30 seconds.
        process_->waitForFinished(30000);
    }
}

// A t3cli beside the program, or in the neighbouring cli directory, wins over one on PATH. When
// none is found the bare name is returned, and the miss shows only when Start tries to run it.
QString TformFleet::DefaultCli() {
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {dir + QStringLiteral("/t3cli"), dir + QStringLiteral("/../cli/t3cli")}) {
        if (QFileInfo(candidate).isExecutable())
            return QDir::cleanPath(candidate);
    }
    const QString found = QStandardPaths::findExecutable(QStringLiteral("t3cli"));
    return found.isEmpty() ? QStringLiteral("t3cli") : found;
}

// Runs from the constructor and again on each language change. State and step texts are translated
// as the cells are written, so ShowAll has to rewrite the rows here.
void TformFleet::RetranslateUi() {
    setWindowTitle(tr("Парк"));
    optionsLabel_->setText(tr("&Параметры t3cli fleet:"));
    options_->setToolTip(
        tr("Линии, команда и её параметры, как для t3cli fleet в командной строке"));
    start_->setText(tr("&Запустить"));
    stop_->setText(tr("&Остановить"));
    stop_->setToolTip(tr("Каждая линия закрывает свой сеанс, отчёт сохраняется"));
    open_->setText(tr("Открыть &отчёт…"));
    table_->setHorizontalHeaderLabels({QStringLiteral("IMEI"), tr("Линия"), tr("Телефон"),
                                       tr("Результат"), tr("Код"), tr("Время"), tr("Ход"),
                                       tr("Файлы"), tr("Причина")});
    ShowAll();
}

void TformFleet::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
    QWidget::changeEvent(event);
}

bool TformFleet::Running() const {
    return process_ && process_->state() != QProcess::NotRunning;
}

void TformFleet::ChooseReport() {
    const QString path = dialogs_.OpenFileName(this, tr("Открыть отчёт парка"), QDir::homePath(),
                                               tr("Отчёт парка (*.csv *.json);;Все файлы (*)"));
    if (!path.isEmpty())
        OpenReport(path);
}

// Reads into a local list first, so a report that does not read leaves the rows and the summary
// untouched.
bool TformFleet::OpenReport(const QString& path) {
    std::vector<TUnitOutcome> report;
    std::string error;
    if (!ReadReport(path.toStdString(), report, error)) {
        dialogs_.Error(this, tr("Отчёт не читается: %1").arg(Text(error)), tr("Парк"));
        return false;
    }
    // ShowSummary shows failure_ in place of the counts, so the message of an earlier run has to
    // go before the report is shown.
    failure_.clear();
    rows_.Load(report);
    ShowAll();
    // Appended after ShowAll, which ends by rewriting the whole summary label and would drop the
    // path.
    summary_->setText(summary_->text() + QStringLiteral("  ") +
                      tr("Отчёт: %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

bool TformFleet::Start() {
    if (Running())
        return false;
    std::vector<std::string> split;
    std::string error;
    if (!SplitWords(options_->text().toStdString(), QDir::homePath().toStdString(), split, error)) {
        dialogs_.Warning(this, tr("Параметры не читаются: %1").arg(Text(error)), tr("Парк"));
        return false;
    }
    QStringList words;
    for (const auto& w : split)
        words << Text(w);
    if (words.isEmpty()) {
        dialogs_.Warning(
            this, tr("Укажите линии и команду, например:\n%1").arg(options_->placeholderText()),
            tr("Парк"));
        return false;
    }
    process_ = std::make_unique<QProcess>();
    process_->setProgram(cli_);
    process_->setArguments(QStringList{QStringLiteral("fleet"), QStringLiteral("--events")} +
                           words);
    connect(process_.get(), &QProcess::readyReadStandardOutput, this, &TformFleet::ReadEvents);
    connect(process_.get(), &QProcess::finished, this, &TformFleet::Finished);
    // A program that cannot be started raises no finished signal, so Finished is called by hand to
    // bring the buttons back. The failure text is set first because Finished keeps one that is
    // already there.
    connect(process_.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            failure_ = tr("Не удалось запустить %1").arg(cli_);
            Finished(-1, QProcess::CrashExit);
        }
    });
    // State and widgets are set for the run before start(), so a failure reported as early as
    // inside that call finds them in place and its message is not overwritten.
    pending_.clear();
    failure_.clear();
    rows_ = TFleetRows();
    ShowAll();
    start_->setEnabled(false);
    options_->setEnabled(false);
    open_->setEnabled(false);
    stop_->setEnabled(true);
    summary_->setText(tr("Парк запускается…"));
    process_->start();
    return true;
}

// Only asks: terminate() returns at once, events go on arriving, and Finished resets the buttons
// when the process is gone.
void TformFleet::Stop() {
    if (!Running())
        return;
    stop_->setEnabled(false);
    summary_->setText(tr("Остановка: каждая линия закрывает свой сеанс…"));
    process_->terminate();
}

// Output arrives in pieces cut anywhere, so bytes collect in pending_ and only whole lines are
// parsed: of "ab", a newline and "cd", the first is handled and "cd" waits for its own newline. A
// line that ParseFleetEvent rejects is skipped.
void TformFleet::ReadEvents() {
    pending_ += process_->readAllStandardOutput();
    int nl;
    while ((nl = static_cast<int>(pending_.indexOf('\n'))) >= 0) {
        const std::string line = pending_.left(nl).toStdString();
        pending_.remove(0, nl + 1);
        TFleetEvent e;
        if (!ParseFleetEvent(line, e))
            continue;
        const int row = rows_.Apply(e);
        // A row the table already has is redrawn alone. A negative index or one past the table's
        // end leads to a full redraw, which also sets the row count.
        if (row >= 0 && row < table_->rowCount())
            ShowRow(row);
        else
            ShowAll();
        ShowSummary();
    }
}

void TformFleet::Finished(int exitCode, QProcess::ExitStatus status) {
    if (!process_)
        return;
    // Takes the output still buffered first: the event that ends the run may be in it, and the
    // check below would otherwise report a failure.
    ReadEvents();
    if (!rows_.Finished()) {
        // No end of the run: it was refused, or it died. Its last word says why.
        const QString err = QString::fromUtf8(process_->readAllStandardError()).trimmed();
        const QString last = err.section(QLatin1Char('\n'), 0, 0);
        // A text set by the failed start is kept. In the message with the code, the line from
        // standard error is inserted last, so a percent sign in it is not taken for a placeholder.
        if (failure_.isEmpty())
            failure_ = status == QProcess::CrashExit
                           ? tr("Парк прерван")
                           : tr("Парк не запущен (код %1): %2").arg(exitCode).arg(last);
    }
    start_->setEnabled(true);
    options_->setEnabled(true);
    open_->setEnabled(true);
    stop_->setEnabled(false);
    ShowSummary();
}

QString TformFleet::StateText(const TFleetRow& row) const {
    switch (row.state) {
        case TFleetRow::TState::Waiting:
            return tr("ожидает");
        case TFleetRow::TState::Working:
            return tr("идёт");
        case TFleetRow::TState::Again:
            return tr("повторный вызов");
        case TFleetRow::TState::Ended:
            break;
    }
    switch (row.unit.result) {
        case TUnitResult::Ok:
            return tr("готово");
        case TUnitResult::Failed:
            return tr("ошибка");
        case TUnitResult::Interrupted:
            return tr("прервано");
        case TUnitResult::NotReached:
            return tr("не начато");
    }
    return {};
}

QString TformFleet::StepText(const TFleetRow& row) const {
    if (row.state == TFleetRow::TState::Again)
        return tr("будет вызван снова");
    if (row.state != TFleetRow::TState::Working)
        return {};
    QString step = Text(row.step);
    // The session's own words, "read formGPRS" and the like, in the window's.
    const struct {
        const char* word;
        const char* shown;
    } words[] = {
        {"read", QT_TR_NOOP("чтение")},
        {"write", QT_TR_NOOP("запись")},
        {"verify", QT_TR_NOOP("проверка")},
        {"history", QT_TR_NOOP("история")},
        {"flash", QT_TR_NOOP("прошивка")},
        {"connected", QT_TR_NOOP("подключено")},
        {"connecting", QT_TR_NOOP("подключение")},
    };
    if (step.isEmpty())
        step = QStringLiteral("connecting");
    // A comma after the first word is dropped for the lookup only: step.mid() starts at the word's
    // length, so the comma stays in the text. A word not in the table is shown as it came.
    const QString first = step.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(','));
    for (const auto& w : words)
        if (first == QLatin1String(w.word)) {
            step = tr(w.shown) + step.mid(first.size());
            break;
        }
    // A total of 0 would divide by zero, so progress is left out then. The percentage is cut, not
    // rounded: 2 of 3 gives 2/3 (66%).
    if (row.total > 0 && row.done >= 0)
        step += QStringLiteral(" %1/%2 (%3%)")
                    .arg(row.done)
                    .arg(row.total)
                    .arg(row.done * 100 / row.total);
    if (row.secondsLeft >= 0)
        step += QStringLiteral(", ") + tr("осталось %1").arg(Clock(row.secondsLeft));
    return step;
}

void TformFleet::ShowRow(int i) {
    const TFleetRow& r = rows_.Rows()[static_cast<std::size_t>(i)];
    const bool ended = r.state == TFleetRow::TState::Ended;
    QStringList files;
    for (const auto& f : r.unit.files)
        files << QDir::toNativeSeparators(Text(f));
    // Listed in TColumn order. Code and time stay blank until the unit has ended, and even then if
    // its exit code is negative. Adding 0.5 rounds the seconds: 59.6 becomes 60 and shows as
    // 0:01:00.
    const QString cells[ColumnCount] = {
        Text(r.unit.imei),
        Text(r.unit.line),
        Text(r.unit.phone),
        StateText(r),
        ended && r.unit.exitCode >= 0 ? QString::number(r.unit.exitCode) : QString(),
        ended && r.unit.exitCode >= 0 ? Clock(static_cast<long long>(r.unit.seconds + 0.5))
                                      : QString(),
        StepText(r),
        files.join(QStringLiteral("; ")),
        ended || r.state == TFleetRow::TState::Again ? Text(r.unit.reason) : QString(),
    };
    for (int c = 0; c < ColumnCount; ++c) {
        QTableWidgetItem* item = table_->item(i, c);
        // A row just added has no items yet; the table owns those set here, and later calls reuse
        // them.
        if (!item) {
            item = new QTableWidgetItem;
            table_->setItem(i, c, item);
        }
        item->setText(cells[c]);
        item->setToolTip(cells[c]);
    }
}

void TformFleet::ShowAll() {
    table_->setRowCount(static_cast<int>(rows_.Rows().size()));
    for (int i = 0; i < table_->rowCount(); ++i)
        ShowRow(i);
    ShowSummary();
}

// A row due for another call counts as waiting, and an ended row with any result but Ok as not
// done: rows that are Ok, Failed, Interrupted, Working and Again give 1 done, 2 not done, 1
// working and 1 waiting.
void TformFleet::ShowSummary() {
    int ok = 0, failed = 0, working = 0, waiting = 0;
    for (const TFleetRow& r : rows_.Rows()) {
        if (r.state == TFleetRow::TState::Working)
            ++working;
        else if (r.state != TFleetRow::TState::Ended)
            ++waiting;
        else if (r.unit.result == TUnitResult::Ok)
            ++ok;
        else
            ++failed;
    }
    QString text = tr("Блоков: %1; готово: %2, не готово: %3, идёт: %4, ожидает: %5")
                       .arg(rows_.Rows().size())
                       .arg(ok)
                       .arg(failed)
                       .arg(working)
                       .arg(waiting);
    // A failure text replaces the counts altogether. The closing words need both a finished run
    // and an exit code of 0 or more.
    if (!failure_.isEmpty())
        text = failure_;
    else if (rows_.Finished() && rows_.ExitCode() >= 0)
        text += QStringLiteral(". ") + tr("Парк завершён, код %1").arg(rows_.ExitCode()) +
                (rows_.ReportPath().empty()
                     ? QString()
                     : QStringLiteral("; ") +
                           tr("отчёт: %1").arg(QDir::toNativeSeparators(Text(rows_.ReportPath()))));
    summary_->setText(text);
}
