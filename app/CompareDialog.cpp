// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CompareDialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <optional>

#include "app/MainWindow.h"
#include "app/UnwrittenChanges.h"
#include "pages/PageBase.h"
#include "pages/PageSet.h"
#include "pages/ScratchPages.h"
#include "pages/SettingsFile.h"
#include "session/Controller.h"
#include "session/MainThread.h"
#include "session/SettingsOutcome.h"
#include "session/Targets.h"
#include "session/WriteSteps.h"
#include "ui/Dialogs.h"
#include "ui/IniFile.h"
#include "ui/SessionTexts.h"

namespace {

const QString AppCaption = QStringLiteral("T3config");

// The pages that hold settings, in the window's order.
const char* const ComparedPageNames[] = {t3target::PageCommon, t3target::PageGprs,
                                         t3target::PageEvents, t3target::PagePhones};

QString RowKey(const TComparedSetting& r) {
    return r.page + u'/' + r.section.toLower() + u'/' + r.key.toLower();
}

QString PageList(const std::vector<std::string>& pages) {
    QStringList out;
    for (const std::string& page : pages)
        out << t3text::Shown(PageCaption(page));
    return out.join(QStringLiteral(", "));
}

}  // namespace

// One read or write of the dialog on the session's worker. The worker fills
// in what it did, then sets `done`; the window thread looks only after that.
struct TdlgCompare::TRun {
    enum TKind { Read, Write };
    TKind kind = Read;
    std::vector<std::string> pages;
    std::set<std::string> commands;  // a write's steps
    TSettingsComparison planned;     // what a write was made from
    std::unique_ptr<TIniFile>
        before;  // the pages as they were before the run blanked or loaded them

    std::vector<std::string> written;   // pages written to their end
    std::vector<std::string> readBack;  // pages read to their end
    std::vector<TDevTarvik::TJournalEntry> journal;
    bool failed = false;  // an error ended it, and the session with it
    bool posted = false;  // the worker took it (window thread only)
    std::atomic<bool> done{false};
};

TdlgCompare::TdlgCompare(TformMain& window)
    : QDialog(&window),
      window_(window),
      scratch_(std::make_unique<TScratchPages>(window.Deployment())) {
    setObjectName(QStringLiteral("dlgCompare"));
    setModal(false);
    setSizeGripEnabled(true);

    lbSource_ = new QLabel;
    lbSource_->setObjectName(QStringLiteral("lbSource"));
    lbSource_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbUnit_ = new QLabel;
    lbUnit_->setObjectName(QStringLiteral("lbUnit"));
    lbUnit_->setWordWrap(true);
    cbOnlyDifferences_ = new QCheckBox;
    cbOnlyDifferences_->setObjectName(QStringLiteral("cbOnlyDifferences"));
    connect(cbOnlyDifferences_, &QCheckBox::toggled, this, &TdlgCompare::ApplyFilter);

    sgCompare_ = new QTableWidget;
    sgCompare_->setObjectName(QStringLiteral("sgCompare"));
    sgCompare_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgCompare_->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgCompare_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The note says why a page goes out whole: read whole, it wraps.
    sgCompare_->setWordWrap(true);
    connect(sgCompare_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { sgCompare_->resizeRowsToContents(); });
    // Tab leaves the table for the filter and the buttons: nothing in it is edited.
    sgCompare_->setTabKeyNavigation(false);
    sgCompare_->verticalHeader()->setVisible(false);
    sgCompare_->horizontalHeader()->setStretchLastSection(true);
    sgCompare_->verticalHeader()->setDefaultSectionSize(sgCompare_->fontMetrics().height() + 8);

    lbStatus_ = new QLabel;
    lbStatus_->setObjectName(QStringLiteral("lbStatus"));
    lbStatus_->setWordWrap(true);
    btnRead_ = new QPushButton;
    btnRead_->setObjectName(QStringLiteral("btnRead"));
    btnWrite_ = new QPushButton;
    btnWrite_->setObjectName(QStringLiteral("btnWriteDifferences"));
    btnClose_ = new QPushButton;
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    connect(btnRead_, &QPushButton::clicked, this, [this] {
        std::vector<std::string> pages;
        for (const char* page : ComparedPageNames)
            pages.push_back(page);
        ReadPages(pages);
    });
    connect(btnWrite_, &QPushButton::clicked, this, [this] {
        if (Running())
            window_.CancelCommand();
        else
            WriteDifferences();
    });
    connect(btnClose_, &QPushButton::clicked, this, &TdlgCompare::reject);
    // Enter never reads or writes the unit: it closes, as Esc does.
    btnRead_->setAutoDefault(false);
    btnWrite_->setAutoDefault(false);
    btnClose_->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(cbOnlyDifferences_);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRead_);
    buttons->addWidget(btnWrite_);
    buttons->addStretch();
    buttons->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbSource_);
    layout->addWidget(lbUnit_);
    layout->addLayout(top);
    layout->addWidget(sgCompare_, 1);
    layout->addWidget(lbStatus_);
    layout->addLayout(buttons);

    poll_ = new QTimer(this);
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this, &TdlgCompare::Poll);
    connect(&window_, &TformMain::SessionStarted, this, &TdlgCompare::UpdateButtons);
    connect(&window_, &TformMain::SessionEnded, this, [this] {
        // A write's or read's end is told by Poll; here only the buttons.
        UpdateButtons();
    });

    RetranslateUi();
    resize(1150, 640);
}

TdlgCompare::~TdlgCompare() = default;

void TdlgCompare::RetranslateUi() {
    setWindowTitle(source_.recorded ? tr("Сравнение с записанной конфигурацией")
                                    : tr("Сравнение с файлом"));
    cbOnlyDifferences_->setText(tr("Только &отличия"));
    btnRead_->setText(tr("&Прочитать из блока"));
    btnRead_->setToolTip(tr("Прочитать сравниваемые страницы из блока и сравнить заново"));
    btnClose_->setText(tr("Закрыть"));
    if (!source_.name.isEmpty())
        lbSource_->setText(source_.recorded ? tr("Из реестра блоков: %1").arg(source_.name)
                                            : tr("Файл: %1").arg(source_.name));
    UpdateButtons();
}

void TdlgCompare::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && btnClose_) {
        RetranslateUi();
        if (contents_)
            Refresh();
    }
    QDialog::changeEvent(event);
}

void TdlgCompare::reject() {
    // Esc while the dialog writes or reads stops it, as in the main window.
    if (Running()) {
        window_.CancelCommand();
        return;
    }
    QDialog::reject();
}

std::vector<TformIncl*> TdlgCompare::ComparedPages() const {
    std::vector<TformIncl*> out;
    for (const char* name : ComparedPageNames)
        if (TformIncl* page = window_.Page(QString::fromLatin1(name)))
            out.push_back(page);
    return out;
}

std::vector<std::string> TdlgCompare::UnreadPages() const {
    std::vector<std::string> out;
    const TController* c = window_.Controller();
    const std::set<std::string> read = c ? c->PagesRead() : std::set<std::string>{};
    for (const char* page : ComparedPageNames)
        if (!read.count(page))
            out.push_back(page);
    return out;
}

std::unique_ptr<TIniFile> TdlgCompare::Merged() const {
    auto merged = std::make_unique<TIniFile>(QString());
    SavePages(window_.Pages(), *merged);
    for (const QString& section : contents_->Sections())
        for (const QString& key : contents_->Keys(section))
            merged->WriteString(section, key, contents_->ReadString(section, key, {}));
    return merged;
}

void TdlgCompare::ChooseAndCompare() {
    const QString path = window_.Dialogs().OpenFileName(
        &window_, tr("Сравнить с файлом"), window_.LastFolder(QStringLiteral("Settings")),
        tr("Файл настроек (*.ini)") + QStringLiteral(";;") + tr("Все файлы (*)"));
    if (path.isEmpty())
        return;
    window_.RememberFolder(QStringLiteral("Settings"), path);
    TSettingsFileText text = ReadSettingsFile(path);
    if (!text.ini) {
        window_.Dialogs().Error(
            &window_, tr("Не удалось прочитать файл настроек %1: %2").arg(path, text.error),
            AppCaption);
        return;
    }
    if (!text.problems.empty()) {
        QStringList lines;
        for (const TValueProblem& p : text.problems)
            lines << QStringLiteral("[%1] %2: %3").arg(p.section, p.key, p.reason);
        window_.Dialogs().Error(
            &window_, tr("Файл настроек %1 не сравнивается:").arg(path) + u'\n' + lines.join(u'\n'),
            AppCaption);
        return;
    }
    CompareWith(path, std::move(text.ini));
}

bool TdlgCompare::CompareWith(const QString& source, std::unique_ptr<TIniFile> contents) {
    return CompareWith(TCompareSource{source, false, {}, false}, std::move(contents));
}

bool TdlgCompare::CompareWith(const TCompareSource& source, std::unique_ptr<TIniFile> contents) {
    if (Running() || !contents)
        return false;
    if (!source.unknown.isEmpty()) {
        // What the source cannot give is not in what is compared or written:
        // the pages keep the unit's own value there.
        auto known = std::make_unique<TIniFile>(QString());
        for (const QString& section : contents->Sections())
            for (const QString& key : contents->Keys(section))
                if (!source.unknown.contains(section + u'/' + key, Qt::CaseInsensitive))
                    known->WriteString(section, key, contents->ReadString(section, key, {}));
        contents = std::move(known);
    }
    CommitEdits(window_.Pages());
    // The pages' own rules judge the contents, as "Загрузить" judges a file,
    // on pages no one sees that hold what the window's hold.
    if (TController* c = window_.Controller())
        SetupPagesForUnit(scratch_->Pages(), *c);
    TIniFile now{QString()};
    SavePages(window_.Pages(), now);
    LoadPages(scratch_->Pages(), now);
    TSettingsLoadOptions options;
    options.normalise = true;
    options.fromDefaults = false;
    const TSettingsLoad load = LoadSettingsChecked(scratch_->Pages(), *contents, {}, options);
    if (load.Refused()) {
        QStringList lines;
        for (const TValueProblem& p : load.problems) {
            const bool secret = IsGprsPassword(QString::fromLatin1(t3target::PageGprs), p.key);
            const QString value =
                secret && !p.value.isEmpty() ? QStringLiteral("********") : p.value;
            lines << QStringLiteral("[%1] %2%3: %4")
                         .arg(p.section, p.key, p.value.isNull() ? QString() : u'=' + value,
                              p.reason);
        }
        window_.Dialogs().Error(
            &window_,
            (source.recorded
                 ? tr("Записанная конфигурация не сравнивается (%1), страницы не могут взять эти "
                      "значения:")
                 : tr("Файл настроек %1 не сравнивается, страницы не могут взять эти значения:"))
                    .arg(source.name) +
                u'\n' + lines.join(u'\n'),
            AppCaption);
        return false;
    }
    source_ = source;
    contents_ = std::move(contents);
    results_.clear();
    RetranslateUi();

    const std::vector<std::string> unread = UnreadPages();
    show();
    raise();
    activateWindow();
    sgCompare_->setFocus();
    Refresh();
    if (source_.readFirst && window_.SessionRunning()) {
        std::vector<std::string> pages;
        for (const char* page : ComparedPageNames)
            pages.push_back(page);
        ReadPages(pages);
    } else if (!unread.empty() && window_.SessionRunning()) {
        const TDialogs::TButton answer = window_.Dialogs().Question(
            this,
            tr("Не прочитаны из блока в этом сеансе: %1.\nСравнение берёт значения блока со "
               "страниц. Прочитать эти страницы сейчас?")
                .arg(PageList(unread)),
            AppCaption, TDialogs::Yes | TDialogs::No);
        if (answer == TDialogs::Yes)
            ReadPages(unread);
    }
    return true;
}

void TdlgCompare::Refresh() {
    if (!contents_)
        return;
    CommitEdits(window_.Pages());
    TController* c = window_.Controller();
    if (c)
        SetupPagesForUnit(scratch_->Pages(), *c);
    LoadPages(scratch_->Pages(), *Merged());
    std::vector<TformIncl*> sentPages;
    for (const char* name : ComparedPageNames)
        if (TformIncl* page = FindPage(scratch_->Pages(), QString::fromLatin1(name)))
            sentPages.push_back(page);
    comparison_ = CompareWithFile(HeldSettings(ComparedPages()), SentSettings(sentPages),
                                  *contents_, window_.Pages(), source_.unknown);

    // Where the unit's column comes from.
    const std::vector<std::string> unread = UnreadPages();
    if (!window_.SessionRunning())
        lbUnit_->setText(tr("Блок: значения страниц; связи с блоком нет."));
    else if (unread.empty())
        lbUnit_->setText(tr("Блок: значения страниц, прочитанные из блока в этом сеансе."));
    else
        lbUnit_->setText(tr("Блок: значения страниц; не прочитаны из блока в этом сеансе: %1.")
                             .arg(PageList(unread)));
    ShowTable();
}

void TdlgCompare::ShowTable() {
    const bool results = !results_.empty();
    // After a write its outcome comes beside the values, the long note last.
    QStringList columns = ComparisonColumns();
    if (source_.recorded)
        columns[4] = tr("Запись реестра");
    const int noteColumn = static_cast<int>(columns.size()) - 1;
    if (results)
        columns.insert(noteColumn, tr("Запись"));
    sgCompare_->clear();
    sgCompare_->setColumnCount(static_cast<int>(columns.size()));
    sgCompare_->setHorizontalHeaderLabels(columns);
    sgCompare_->setRowCount(static_cast<int>(comparison_.rows.size()));
    int differing = 0;
    for (std::size_t i = 0; i < comparison_.rows.size(); ++i) {
        const TComparedSetting& r = comparison_.rows[i];
        QStringList cells{r.differs ? QStringLiteral("≠") : QString(),
                          t3text::Shown(PageCaption(r.page.toStdString())),
                          r.caption,
                          ShownUnitValue(r, false),
                          ShownFileValue(r, false),
                          r.note};
        if (results)
            cells.insert(noteColumn,
                         results_.count(RowKey(r)) ? results_.at(RowKey(r)) : QString());
        differing += r.differs ? 1 : 0;
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            item->setToolTip(cells[col]);
            if (r.differs) {
                item->setBackground(QColor(255, 228, 196));
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            sgCompare_->setItem(static_cast<int>(i), col, item);
        }
    }
    // Hidden rows would not count in the widths.
    for (int row = 0; row < sgCompare_->rowCount(); ++row)
        sgCompare_->setRowHidden(row, false);
    sgCompare_->resizeColumnsToContents();
    // Long captions and values wrap in their width; the note takes what is left.
    const int widest[] = {0, 230, 320, 180, 180, 220};
    for (int col = 1; col < sgCompare_->columnCount() - 1; ++col)
        sgCompare_->setColumnWidth(
            col, std::min(sgCompare_->columnWidth(col), widest[std::min(col, 5)]));
    ApplyFilter();
    sgCompare_->resizeRowsToContents();
    const std::size_t lines = comparison_.Commands().size();
    lbStatus_->setText(tr("Отличаются: %1 из %2. Запись отличий отправит строк: %3.")
                           .arg(differing)
                           .arg(comparison_.rows.size())
                           .arg(lines));
    UpdateButtons();
}

void TdlgCompare::ApplyFilter() {
    // After a write the rows it sent stay in view with their outcome, though
    // they no longer differ; a value the source cannot give stays too: what
    // differs there is not known.
    const bool only = cbOnlyDifferences_->isChecked();
    for (std::size_t i = 0; i < comparison_.rows.size(); ++i) {
        const TComparedSetting& r = comparison_.rows[i];
        sgCompare_->setRowHidden(static_cast<int>(i),
                                 only && !r.differs && !r.unknown && !results_.count(RowKey(r)));
    }
}

void TdlgCompare::UpdateButtons() {
    const bool session = window_.SessionRunning();
    btnRead_->setEnabled(session && !Running());
    if (Running()) {
        btnWrite_->setText(tr("Прер&вать"));
        btnWrite_->setToolTip(tr("Прервать чтение или запись настроек (Esc)"));
        btnWrite_->setEnabled(true);
        btnClose_->setEnabled(false);
        return;
    }
    btnWrite_->setText(tr("&Записать отличия"));
    // What differs is known only of pages that came from the unit: against
    // values left from another session the write would skip lines the unit
    // needs.
    const bool unread = !UnreadPages().empty();
    btnWrite_->setToolTip(
        unread ? tr("Сначала прочитайте страницы из блока: отличия известны только для "
                    "прочитанных в этом сеансе")
               : tr("Записать в блок только отличающиеся параметры и прочитать их обратно"));
    btnWrite_->setEnabled(session && contents_ && !unread && !comparison_.writes.empty());
    btnClose_->setEnabled(true);
}

void TdlgCompare::ReadPages(const std::vector<std::string>& pages) {
    if (Running() || !window_.SessionRunning() || pages.empty())
        return;
    // As the read buttons do: what is typed counts no more, the page is blanked.
    CommitEdits(window_.Pages());
    auto run = std::make_shared<TRun>();
    run->kind = TRun::Read;
    run->pages = pages;
    std::vector<TformIncl*> blanked;
    for (const std::string& name : pages)
        if (TformIncl* page = window_.Page(QString::fromStdString(name)))
            blanked.push_back(page);
    run->before = std::make_unique<TIniFile>(QString());
    SavePages(blanked, *run->before);
    for (TformIncl* page : blanked)
        page->ClearValues();
    if (!Post(run)) {
        LoadPages(blanked, *run->before);
        lbStatus_->setText(tr("Сеанс закончился: страницы не прочитаны."));
    }
}

void TdlgCompare::WriteDifferences() {
    if (Running() || !window_.SessionRunning() || !contents_ || !UnreadPages().empty())
        return;
    Refresh();
    if (comparison_.writes.empty()) {
        lbStatus_->setText(tr("Записывать нечего: блок держит то, что даёт файл."));
        return;
    }
    // What goes out is checked before the first line does.
    QStringList problems;
    for (const std::string& name : comparison_.Pages())
        if (TformIncl* page = FindPage(scratch_->Pages(), QString::fromStdString(name)))
            for (const TValueProblem& p : page->SendProblems())
                problems
                    << QStringLiteral("[%1] %2=%3: %4").arg(p.section, p.key, p.value, p.reason);
    if (!problems.empty()) {
        window_.Dialogs().Error(this,
                                tr("Отличия не записаны, эти значения не уходят в блок:") + u'\n' +
                                    problems.join(u'\n'),
                                AppCaption);
        return;
    }

    auto run = std::make_shared<TRun>();
    run->kind = TRun::Write;
    run->pages = comparison_.Pages();
    run->commands = comparison_.Commands();
    run->planned = comparison_;
    std::vector<TformIncl*> pages;
    for (const std::string& name : run->pages)
        if (TformIncl* page = window_.Page(QString::fromStdString(name)))
            pages.push_back(page);
    // The file goes into the pages as "Загрузить" puts it there, and the
    // pages' writers send the lines that differ, marks cleared first as the
    // write buttons clear them.
    CommitEdits(window_.Pages());
    run->before = std::make_unique<TIniFile>(QString());
    SavePages(pages, *run->before);
    LoadPages(pages, *Merged());
    for (TformIncl* page : pages)
        page->ClearMarks();
    results_.clear();
    if (!Post(run)) {
        LoadPages(pages, *run->before);
        lbStatus_->setText(tr("Сеанс закончился: отличия не записаны."));
    }
}

bool TdlgCompare::Post(std::shared_ptr<TRun> run) {
    const TMainThread* worker = window_.Worker();
    if (!worker || !window_.Controller() || worker->Finished())
        return false;
    run_ = std::move(run);
    lbStatus_->setText(run_->kind == TRun::Write ? tr("Запись отличий…") : tr("Чтение из блока…"));
    // The pages' values come and go while it runs: the tree marks pages
    // unwritten again once it has ended.
    window_.Unwritten().Pause();
    TryPost();
    poll_->start();
    UpdateButtons();
    return true;
}

void TdlgCompare::TryPost() {
    TMainThread* worker = window_.Worker();
    TController* controller = window_.Controller();
    if (!worker || !controller || run_->posted)
        return;
    // The worker takes one task at a time, and none before its loop runs
    // (just after the connection): until it takes this one, Poll asks again.
    std::shared_ptr<TRun> run = run_;
    controller->SetSnapshot(window_.CopyPages());
    const bool posted = worker->PostTask([run](TController& c) {
        using TEnd = TSettingsOutcome::TEnd;
        c.AdoptSnapshot();
        auto ended = [&] { return c.Aborted.load() || c.SettingsOutcome().End != TEnd::Finished; };
        bool journalTaken = false;
        auto takeJournal = [&] {
            if (journalTaken)
                return;
            journalTaken = true;
            c.WriteEveryStep();
            run->journal = c.Device().Journal();
            c.Device().StopJournal();
        };
        try {
            if (run->kind == TRun::Write) {
                c.Device().StartJournal();
                c.WriteOnlySteps(run->commands);
                for (const std::string& page : run->pages) {
                    if (c.Aborted.load())
                        break;
                    c.SetCurrentPage(page);
                    // An earlier page may have changed this one (the GPRS switch).
                    c.RefreshValues();
                    c.RunOperation(cmdWritePage);
                    if (ended())
                        break;
                    run->written.push_back(page);
                }
                takeJournal();
            }
            // The read-back of a write only after it went through whole.
            if (run->kind == TRun::Read || run->written.size() == run->pages.size())
                for (const std::string& page : run->pages) {
                    if (c.Aborted.load())
                        break;
                    c.SetCurrentPage(page);
                    c.RunOperation(cmdReadPage);
                    if (ended())
                        break;
                    run->readBack.push_back(page);
                }
        } catch (...) {
            if (run->kind == TRun::Write)
                takeJournal();
            run->failed = true;
            run->done.store(true);
            throw;
        }
        run->done.store(true);
    });
    run_->posted = posted;
}

void TdlgCompare::Poll() {
    if (!run_) {
        poll_->stop();
        return;
    }
    const TMainThread* worker = window_.Worker();
    const bool gone = !worker || worker->Finished();
    if (!run_->posted && !gone) {
        TryPost();
        return;
    }
    if (!run_->done.load() && !gone)
        return;
    Finish();
}

void TdlgCompare::Finish() {
    poll_->stop();
    std::shared_ptr<TRun> run = std::move(run_);
    // What the worker queued (the values read, the marks) is on the pages first.
    window_.DrainNow();
    // A page read back holds what the unit holds: nothing on it is unwritten.
    for (const std::string& name : run->readBack)
        if (TformIncl* page = window_.Page(QString::fromStdString(name)))
            window_.Unwritten().Settle(page);
    if (run->kind == TRun::Write)
        FinishWrite(*run);
    else
        FinishRead(*run);
    window_.Unwritten().Resume();
}

void TdlgCompare::FinishRead(TRun& run) {
    // A page the read did not reach (the session ended, a cancel) shows what
    // it showed before, not a blank.
    std::vector<TformIncl*> unread;
    for (const std::string& name : run.pages)
        if (std::find(run.readBack.begin(), run.readBack.end(), name) == run.readBack.end())
            if (TformIncl* page = window_.Page(QString::fromStdString(name)))
                unread.push_back(page);
    LoadPages(unread, *run.before);
    Refresh();
    if (!unread.empty())
        lbStatus_->setText(
            tr("Чтение прервано; прочитаны: %1. Значения остальных страниц — "
               "какие были на страницах.")
                .arg(run.readBack.empty() ? QStringLiteral("—") : PageList(run.readBack)));
}

void TdlgCompare::FinishWrite(TRun& run) {
    using TEntry = TDevTarvik::TJournalEntry;
    // The last line of each step that went out, and how it ended.
    std::map<std::string, TEntry::TOutcome> sent;
    for (const TEntry& e : run.journal)
        if (const TWriteStep* step = WriteStepOfLine(e.text))
            sent[step->command] = e.outcome;
    const bool verified = run.done.load() && !run.failed && run.readBack.size() == run.pages.size();
    if (!verified) {
        // A page not read back shows what it showed before the write, never
        // the file as if the unit held it: compared again, what may not have
        // gone in still shows as a difference.
        std::vector<TformIncl*> unread;
        for (const std::string& name : run.pages)
            if (std::find(run.readBack.begin(), run.readBack.end(), name) == run.readBack.end())
                if (TformIncl* page = window_.Page(QString::fromStdString(name)))
                    unread.push_back(page);
        LoadPages(unread, *run.before);
    }
    if (verified)
        Refresh();  // the unit as read back
    else
        comparison_ = run.planned;
    std::map<QString, const TComparedSetting*> now;
    for (const TComparedSetting& r : comparison_.rows)
        now[RowKey(r)] = &r;

    results_.clear();
    QStringList notDone;
    int good = 0;
    for (const TComparedSetting& r : run.planned.rows) {
        if (!r.write)
            continue;
        std::optional<TEntry::TOutcome> outcome;
        for (const TWriteStep* step : WriteStepsOf(r.page.toStdString()))
            for (const TWriteKey& k : step->keys)
                if (r.section.compare(QString::fromStdString(k.section), Qt::CaseInsensitive) ==
                        0 &&
                    r.key.compare(QString::fromStdString(k.key), Qt::CaseInsensitive) == 0 &&
                    sent.count(step->command))
                    outcome = sent[step->command];
        QString result;
        bool ok = false;
        if (!outcome) {
            result = tr("не записано");
        } else if (*outcome == TEntry::Answered) {
            const auto it = now.find(RowKey(r));
            if (!verified)
                result = tr("записано, не проверено");
            else if (it != now.end() && it->second->differs)
                result =
                    tr("записано, но блок держит «%1»").arg(ShownUnitValue(*it->second, false));
            else {
                result = tr("записано и проверено");
                ok = true;
            }
        } else if (*outcome == TEntry::Refused) {
            result = tr("блок не принял");
        } else if (*outcome == TEntry::NoAnswer) {
            result = tr("блок не ответил");
        } else {
            result = tr("ушло, но держит ли блок — неизвестно");
        }
        results_[RowKey(r)] = result;
        if (ok)
            ++good;
        else
            notDone << QStringLiteral("%1: %2 — %3")
                           .arg(t3text::Shown(PageCaption(r.page.toStdString())), r.caption,
                                result);
    }
    ShowTable();
    if (notDone.isEmpty()) {
        lbStatus_->setText(tr("Отличия записаны и проверены: %1.").arg(good));
        window_.Dialogs().Message(this, tr("Отличия записаны и проверены: %1.").arg(good),
                                  AppCaption);
        return;
    }
    lbStatus_->setText(tr("Отличия записаны не все."));
    window_.Dialogs().Warning(this, tr("Отличия записаны не все:") + u'\n' + notDone.join(u'\n'),
                              AppCaption);
}
