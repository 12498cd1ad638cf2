// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/FormHistory.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <ctime>

#include "device/DevTarvik.h"
#include "device/HistoryDownload.h"
#include "device/HistoryRow.h"
#include "export/HistorySheet.h"
#include "export/TrackFile.h"
#include "pages/ControlKinds.h"
#include "pages/HistoryDownloadDialog.h"
#include "pages/InputController.h"
#include "pages/PageHost.h"
#include "pages/TrackCharts.h"
#include "pages/TrackPicture.h"
#include "pages/TrackView.h"
#include "pages/TypingLimit.h"
#include "session/Controller.h"
#include "ui/Dialogs.h"
#include "ui/IniFile.h"
#include "ui/SessionTexts.h"
#include "ui_FormHistory.h"

namespace {

// Shows pages of the unit's history in a list, draws their records as a track with charts, and
// exports either the page or a whole downloaded history. Paging commands empty the list and the
// rows that arrive trigger a delayed track refresh, while DownloadAll fills its own set of points.
// TrackShowsDownload chooses which source RefreshTrack draws. The record address, or -1 for none,
// ties a list row to its point on the track and the charts, so a selection in one is carried to
// the others. Commands to the unit pass through Running, which also proves that a host exists.
const QString Caption = QStringLiteral("T3config");
const QString SwitchSection = QStringLiteral("FormHistory");
const QString FolderKind = QStringLiteral("History");

// The filters are functions so that each call gives the text in the current language. The save
// methods compare the filter returned by the dialog with these same texts to learn the format.
QString ExcelFilter() {
    return TformHistory::tr("Microsoft Excel(*.xls)");
}
QString PageCsvFilter() {
    return TformHistory::tr("CSV, UTF-8 с заголовком (*.csv)");
}
QString GpxFilter() {
    return TformHistory::tr("GPX 1.1 (*.gpx)");
}
QString KmlFilter() {
    return TformHistory::tr("KML (*.kml)");
}
QString TrackCsvFilter() {
    return TformHistory::tr("CSV, UTF-8 (*.csv)");
}
QString PngFilter() {
    return TformHistory::tr("Изображение PNG (*.png)");
}
QString SvgFilter() {
    return TformHistory::tr("Рисунок SVG (*.svg)");
}

// Widths of the base set at the font the page was laid out for; 0 is the
// toolkit's default. Scaled by the font in use, and never narrower than a
// typical cell of the column.
constexpr int BaseWidths[] = {0, 70, 100, 100, 100, 100, 40, 40, 39, 386};
// Runs parallel to BaseWidths: the cell at an index is measured for the column at that index, so
// both arrays must keep the same length and order.
const char* const TypicalCells[] = {"",
                                    "По смещению",
                                    "88.88.8888 88:88:88",
                                    "-5545.12345",
                                    "-3737.12345",
                                    "188.888",
                                    "OFF",
                                    "OFF",
                                    "НЕТ",
                                    "888888888888888888888888888888888888888888888888888888"};
constexpr int FirstAdded = 8;  // the four columns of the extended set start here
// Must equal the difference between WideColumns and BaseColumns, since SetColumnSet inserts or
// removes this many cells in a row.
constexpr int AddedCount = 4;

// The grid lines of a report view, which Qt's item views do not draw.
class TGridDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The cell is painted first, so that its background and selection do not cover the lines.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        QColor line = option.palette.color(QPalette::Mid);
        line.setAlpha(110);
        painter->setPen(line);
        // Each cell draws its right and bottom edges; its left and upper neighbours supply the
        // other two, so no line is drawn twice.
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

// Reads the first column as a hexadecimal address: "1A0" gives 416. A missing item or a text that
// is no number gives -1, which the callers treat as no record.
int AddressOf(const QTreeWidgetItem* item) {
    if (!item)
        return -1;
    bool ok = false;
    const int a = item->text(0).trimmed().toInt(&ok, 16);
    return ok && a >= 0 ? a : -1;
}

std::vector<std::string> RowCells(const QTreeWidgetItem* item) {
    std::vector<std::string> row;
    // As the unit's records gave them, whatever the language on screen.
    for (int c = 0; c < item->columnCount(); ++c)
        row.push_back(ListCellSource(item, c).toStdString());
    return row;
}

// The file name with the extension of the format chosen in the dialog.
QString WithSuffix(const QString& path, const QString& suffix, const QStringList& known) {
    // For a wanted "csv", "page.CSV" stays as it is, "page.xls" becomes "page.csv", and "trip.v2"
    // becomes "trip.v2.csv" because "v2" is not among the known suffixes.
    const QString has = QFileInfo(path).suffix();
    if (has.compare(suffix, Qt::CaseInsensitive) == 0)
        return path;
    if (known.contains(has.toLower()))
        return path.left(path.size() - has.size()) + suffix;
    return path + QLatin1Char('.') + suffix;
}

void UpperCase(QLineEdit* edit) {
    OnTextChange(edit, edit, [edit] {
        const QString upper = edit->text().toUpper();
        // The text set below is already upper case, so a further call caused by that change ends
        // here instead of looping.
        if (upper == edit->text())
            return;
        // setText moves the cursor to the end, so it is put back for someone typing in the middle
        // of the address.
        const int at = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(at);
    });
}

QString Count(const THistoryProgress& p) {
    return TformHistory::tr("прочитано %1 из %2").arg(p.done).arg(p.total);
}

}  // namespace

TformHistory::TformHistory(QWidget* parent)
    : TformIncl(parent), ui_(std::make_unique<Ui::formHistory>()) {
    ui_->setupUi(this);
    LimitTypingByProperty(this);
    ui_->cbFormat->setText(tr("Формат координат XX ° XX ' XX.XX \" X"));

    ui_->RzToolButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    ui_->RzToolButton2->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    ui_->RzToolButton3->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    SetPagingKeys();

    // Hexadecimal digits, shown in upper case; four are typed (the form's
    // typing limit). The validator keeps a pasted text to hex digits too:
    // the first page's read takes a start address that is no number for a
    // fault that ends the session. Neither cuts a longer text from a file.
    for (QLineEdit* e : {ui_->etNspoint, ui_->etRPoint}) {
        TInputController::HexKeyFilter(e);
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), e));
        UpperCase(e);
        // Room for four wide hexadecimal digits, plus three average characters for the frame and
        // margins.
        const int width = e->fontMetrics().horizontalAdvance(QStringLiteral("DDDD")) +
                          e->fontMetrics().averageCharWidth() * 3;
        e->setFixedWidth(width);
    }
    // Shown only when current.ini switches them on.
    for (QWidget* w : {static_cast<QWidget*>(ui_->etNspoint), static_cast<QWidget*>(ui_->btNspoint),
                       static_cast<QWidget*>(ui_->lbRpoint), static_cast<QWidget*>(ui_->etRPoint)})
        w->setVisible(false);

    QTreeWidget* list = ui_->lv1;
    list->header()->setSectionsClickable(false);
    list->header()->setSectionsMovable(false);
    // The order of the rows carries meaning: PagePoints walks them from bottom to top to get the
    // track from oldest to newest, so the list must not be sorted.
    list->setSortingEnabled(false);
    list->setItemDelegate(new TGridDelegate(list));
    // The selection stays as visible when the list is not focused.
    QPalette pal = list->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    list->setPalette(pal);
    SetColumnSet(BaseColumns);

    OnPress(ui_->RzToolButton1, this, [this] { PageBack(); });
    OnPress(ui_->RzToolButton2, this, [this] { PageForward(); });
    OnPress(ui_->RzToolButton3, this, [this] { Erase(); });
    OnPress(ui_->btNspoint, this, [this] { Pointer(); });
    OnPress(ui_->Button1, this, [this] { ExportPage(); });
    OnPress(ui_->btnTrackImage, this, [this] { SaveTrackImage(); });
    OnPress(ui_->btnHistoryDownload, this, [this] { DownloadAll(); });

    // The track follows the list: once per burst of rows, after they are in.
    trackRefresh_ = new QTimer(this);
    trackRefresh_->setSingleShot(true);
    // A zero interval fires when control is back in the event loop. A burst of insertions restarts
    // the same pending shot and so costs one redraw.
    trackRefresh_->setInterval(0);
    connect(trackRefresh_, &QTimer::timeout, this, [this] {
        // A downloaded track does not depend on the listed rows, so paging leaves it alone.
        if (!TrackShowsDownload())
            RefreshTrack();
    });
    QAbstractItemModel* model = list->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { ScheduleTrackRefresh(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { ScheduleTrackRefresh(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { ScheduleTrackRefresh(); });
    connect(list, &QTreeWidget::currentItemChanged, this, [this] { OnListSelection(); });
    connect(ui_->TrackView1, &TTrackView::PointClicked, this, [this](int a) { OnTrackPoint(a); });
    connect(ui_->TrackCharts1, &TTrackCharts::PointClicked, this,
            [this](int a) { OnTrackPoint(a); });
    connect(ui_->tbtnTrack, &QToolButton::toggled, ui_->pnlTrack, &QWidget::setVisible);
    // Runs when the button is switched on and when it is switched off, so both directions change
    // the source of the track.
    connect(ui_->tbtnTrackAll, &QToolButton::toggled, this, [this] { RefreshTrack(); });

    ui_->splTrack->setStretchFactor(0, 3);
    ui_->splTrack->setStretchFactor(1, 2);
    ui_->splTrackParts->setStretchFactor(0, 3);
    ui_->splTrackParts->setStretchFactor(1, 2);
    ui_->splTrack->setSizes({600, 400});
    ui_->splTrackParts->setSizes({300, 200});
    // The summary never widens the pane; a point's line that does not fit
    // goes on below rather than being cut off.
    ui_->lbTrackInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ui_->lbTrackInfo->setWordWrap(true);
    // Brings the track, the summary and the image button into agreement with the list before the
    // page is first used.
    RefreshTrack();
}

TformHistory::~TformHistory() {
    // The list and the track go after this part of the page: what they
    // signal while they go must not reach it.
    ui_->lv1->model()->disconnect(this);
    for (QObject* o :
         {static_cast<QObject*>(ui_->lv1), static_cast<QObject*>(ui_->TrackView1),
          static_cast<QObject*>(ui_->TrackCharts1), static_cast<QObject*>(ui_->tbtnTrackAll)})
        o->disconnect(this);
    // The dialog belongs to the window, not to the page.
    delete dialog_.data();
}

QTreeWidget* TformHistory::List() const {
    return ui_->lv1;
}
TTrackView* TformHistory::TrackView() const {
    return ui_->TrackView1;
}
TTrackCharts* TformHistory::TrackCharts() const {
    return ui_->TrackCharts1;
}

// True also means that Host() is not null, which is why the commands that start with this check
// use the host directly afterwards.
bool TformHistory::Running() const {
    return Host() && Host()->SessionRunning();
}

// ---------------------------------------------------------------------------
// Page operations

void TformHistory::ClearValues() {
    // Only the list is emptied; a downloaded history and its points stay available.
    ui_->lv1->clear();
}

void TformHistory::LoadFromIni(const TIniFile& ini) {
    TformIncl::LoadFromIni(ini);
    // Only the exact value "1" shows the controls; a missing key or another text leaves them
    // hidden.
    const bool pointer = ini.ReadString(SwitchSection, QStringLiteral("showNSPoint"),
                                        QStringLiteral("0")) == QLatin1String("1");
    const bool start = ini.ReadString(SwitchSection, QStringLiteral("showReadPoint"),
                                      QStringLiteral("0")) == QLatin1String("1");
    ui_->etNspoint->setVisible(pointer);
    ui_->btNspoint->setVisible(pointer);
    ui_->lbRpoint->setVisible(start);
    ui_->etRPoint->setVisible(start);
}

void TformHistory::SaveToIni(TIniFile& ini) {
    TformIncl::SaveToIni(ini);
    auto flag = [](const QWidget* w) {
        // isHidden reports the control's own switch. isVisible would also be false while another
        // page is in front, and saving then would turn the setting off.
        return w->isHidden() ? QStringLiteral("0") : QStringLiteral("1");
    };
    // Controls of one switch are shown and hidden together, so one of them stands for the group.
    ini.WriteString(SwitchSection, QStringLiteral("showNSPoint"), flag(ui_->etNspoint));
    ini.WriteString(SwitchSection, QStringLiteral("showReadPoint"), flag(ui_->etRPoint));
}

void TformHistory::SetupForUnit(const TController& controller) {
    // A new session starts with an empty list: the rows of the last one are
    // not the pages this session pages from.
    ui_->lv1->clear();
    SetColumnSet(controller.HistoryColumnCount() == WideColumns ? WideColumns : BaseColumns);
}

// Changes between the base and the wide set of columns without losing rows: they are taken out as
// source texts, fitted to the new set and added again once the columns and titles are in place.
// Any count other than WideColumns is taken as a request for the base set.
void TformHistory::SetColumnSet(int columns) {
    QTreeWidget* list = ui_->lv1;
    const int now = list->columnCount();
    const bool wide = columns == WideColumns;
    // Leaving early keeps the rows and any widths the user has dragged when the set does not
    // change.
    if (now == (wide ? WideColumns : BaseColumns))
        return;

    // The base widths count as right for an average character of 5 pixels. At 7 pixels the scale
    // is 1.4 and a width of 100 becomes 140, unless the typical cell needs more.
    const double scale = fontMetrics().averageCharWidth() / 5.0;
    const QFontMetrics metrics = list->fontMetrics();
    auto base = [&](int column) {
        const int typical =
            metrics.horizontalAdvance(t3text::Shown(QString::fromUtf8(TypicalCells[column]))) +
            metrics.averageCharWidth() * 2;
        return std::max(static_cast<int>(BaseWidths[column] * scale + 0.5), typical);
    };
    // "КС" and "Запись" keep their widths from one set to the other.
    int checksumWidth = base(8);
    int recordWidth = base(9);
    // These are the last two columns in either set, so their present widths are found from the
    // end. A list that has neither set yet uses the computed widths.
    if (now == BaseColumns || now == WideColumns) {
        checksumWidth = list->columnWidth(now - 2);
        recordWidth = list->columnWidth(now - 1);
    }

    // Rows already listed keep every cell under its title.
    std::vector<QStringList> rows;
    while (list->topLevelItemCount() > 0) {
        // Taking an item out of the list passes its ownership to the caller; the smart pointer
        // frees it once its cells are copied. Taking index 0 each time keeps the order of the
        // rows.
        std::unique_ptr<QTreeWidgetItem> item(list->takeTopLevelItem(0));
        QStringList cells;
        // The source texts are taken, not the translated ones on screen, so that AddListRow starts
        // from what the unit's records gave.
        for (int c = 0; c < item->columnCount(); ++c)
            cells << ListCellSource(item.get(), c);
        if (now == BaseColumns && wide && cells.size() > FirstAdded) {
            // Four blanks at index 8 move the checksum from 8 to 12 and the record from 9 to 13,
            // under their titles in the wide set.
            for (int i = 0; i < AddedCount; ++i)
                cells.insert(FirstAdded, QString());
        } else if (now == WideColumns && !wide && cells.size() > FirstAdded) {
            // The limit keeps the removal inside a row that has fewer cells than the full set.
            cells.remove(FirstAdded, std::min<qsizetype>(AddedCount, cells.size() - FirstAdded));
        }
        rows.push_back(cells);
    }

    list->setColumnCount(columns);
    // The titles are chosen by the list's column count, so that count has to be set first.
    RetranslateTitles();
    const int fallback = list->header()->defaultSectionSize();
    // Columns 1 to 7 get measured widths; the address column and the added ones take the header's
    // default. The last two are set separately below.
    for (int c = 0; c < columns - 2; ++c)
        list->setColumnWidth(c, c > 0 && c < FirstAdded ? base(c) : fallback);
    list->setColumnWidth(columns - 2, checksumWidth);
    list->setColumnWidth(columns - 1, recordWidth);
    for (const QStringList& cells : rows)
        AddListRow(list, cells);
}

// ---------------------------------------------------------------------------
// Commands

void TformHistory::PageBack() {
    if (!Running())
        return;
    // The old page goes before the command is posted, so rows that arrive for the new page do not
    // mix with it.
    ui_->lv1->clear();
    Host()->PostCommand(cmdHistoryPrev);
}

void TformHistory::PageForward() {
    if (!Running())
        return;
    ui_->lv1->clear();
    Host()->PostCommand(cmdHistoryNext);
}

// Posts the command only after Yes, Ok and Yes in turn; any other answer, or closing a question,
// ends the method with nothing sent.
void TformHistory::Erase() {
    if (!Running())
        return;
    TDialogs& d = Host()->Dialogs();
    // Enter alone erases nothing: every question defaults to the refusal.
    const int yesNoCancel = TDialogs::Yes | TDialogs::No | TDialogs::Cancel;
    if (d.Question(this, tr("Вы уверены, что хотите стереть историю?"), tr("Подтверждение"),
                   yesNoCancel, TDialogs::No) != TDialogs::Yes)
        return;
    if (d.Question(this, tr("Её невозможно будет восстановить!"), tr("Предупреждение"),
                   TDialogs::Ok | TDialogs::Cancel, TDialogs::Cancel) != TDialogs::Ok)
        return;
    if (d.Question(this, tr("Точно?"), tr("Подтверждение"), yesNoCancel, TDialogs::No) !=
        TDialogs::Yes)
        return;
    Host()->PostCommand(cmdEraseHistory);
}

void TformHistory::Pointer() {
    if (!Running())
        return;
    Host()->PostCommand(cmdHistoryPointer);
}

// Needs no running session, because it writes just the rows already in the list.
void TformHistory::ExportPage() {
    if (!Host())
        return;
    TDialogs& d = Host()->Dialogs();
    // Goes in as the filter selected at first and comes back as the user's choice, which decides
    // the format below.
    QString filter = ExcelFilter();
    QString path = d.SaveFileName(
        this, tr("Экспорт открытой страницы истории"), Host()->LastFolder(FolderKind),
        ExcelFilter() + QStringLiteral(";;") + PageCsvFilter(), QStringLiteral("xls"), &filter);
    if (path.isEmpty())
        return;
    const bool csv = filter == PageCsvFilter();
    const QString chosen = path;
    path = WithSuffix(path, csv ? QStringLiteral("csv") : QStringLiteral("xls"),
                      {QStringLiteral("csv"), QStringLiteral("xls")});
    // The dialog saw the name as typed. If the suffix changed it, say from "page.xls" to
    // "page.csv", the new name may belong to another file, so replacing that one is asked here.
    if (path != chosen && QFileInfo::exists(path) &&
        d.Question(this, tr("Файл %1 уже существует. Заменить его?").arg(path), Caption,
                   TDialogs::Yes | TDialogs::No) != TDialogs::Yes)
        return;
    // Remembered once no question is left to refuse, so a cancelled export does not move the
    // folder for next time.
    Host()->RememberFolder(FolderKind, path);

    std::vector<THistoryTableRow> rows;
    for (int i = 0; i < ui_->lv1->topLevelItemCount(); ++i)
        rows.push_back(RowCells(ui_->lv1->topLevelItem(i)));
    // Taken for the list's present column count, so that the titles match the cells of each row in
    // number and order.
    const std::vector<std::string>& titles = HistoryColumnTitles(ui_->lv1->columnCount());
    std::string error;
    const std::string file = path.toStdString();
    const bool ok = csv ? WriteHistoryPageCsv(file, titles, rows, error)
                        : WriteHistorySheet(file, titles, rows, error);
    if (!ok)
        d.Error(this, t3text::Shown(error), Caption);
}

// Starts or resumes the download, runs the dialog over it, shows whatever was read on the track,
// and offers to save only when the download is finished and not empty.
void TformHistory::DownloadAll() {
    if (!Running())
        return;
    // A download broken off (a lost call, a cancel) goes on where it
    // stopped; one that finished is taken afresh.
    if (!download_ || download_->Finished())
        download_ = std::make_shared<THistoryDownload>(THistoryDownload::WholeRing());
    // The dialog is created and registered once and then reused; Begin gives it fresh text and
    // callbacks for each run.
    if (!dialog_) {
        dialog_ = new TdlgHistoryDownload(window());
        Host()->RegisterOutputForm(dialog_);
    }
    const QString first = download_->Started()
                              ? tr("Продолжение: %1").arg(Count(download_->Progress()))
                              : tr("Чтение указателя истории…");
    dialog_->Begin(
        first,
        [this] {
            if (Host())
                Host()->CancelHistoryDownload();
        },
        [this] { return Running(); });
    // If the command is not accepted the dialog must not open, as no download would be running
    // behind it.
    if (!Host()->PostHistoryDownload(download_))
        return;
    // Blocks until the dialog closes; the lines below rely on that, for they read the slots of the
    // download.
    Host()->Dialogs().Exec(*dialog_);

    // The command has ended ("Close") or the session with it: the download
    // is the page's alone again.
    downloadPoints_.clear();
    for (const THistorySlot& slot : download_->Slots())
        downloadPoints_.push_back(TrackPointOf(slot));
    // Must come before ShowDownloadTrack, which falls back to the page's track while this button
    // is disabled. The points of an unfinished download enable it too.
    ui_->tbtnTrackAll->setEnabled(!downloadPoints_.empty());
    if (!downloadPoints_.empty())
        ShowDownloadTrack(true);

    TDialogs& d = Host()->Dialogs();
    if (!download_->Finished()) {
        // A unit that has stopped answering is said so first: that is what
        // the user has to see to (power, antenna, the call).
        const QString why = download_->LastStop() == THistoryStop::Silent
                                ? tr("Блок не отвечает.") + QLatin1Char(' ')
                                : QString();
        d.Warning(this,
                  why + tr("Скачивание не завершено: %1. Нажмите «Скачать всю историю…» "
                           "ещё раз (после нового подключения, если связь прервалась): "
                           "скачивание продолжится с места остановки.")
                            .arg(Count(download_->Progress())),
                  Caption);
        return;
    }
    if (download_->SlotCount() == 0) {
        d.Message(this, tr("История пуста"), Caption);
        return;
    }
    // Records the unit overwrote while it was read are lost but for the
    // copies kept: the dialog's last text says how many, and it has closed.
    if (download_->Overwritten() > 0)
        d.Message(this, dialog_->Text(), Caption);
    SaveTrack();
}

void TformHistory::SaveTrack() {
    if (!Host() || !download_ || download_->SlotCount() == 0)
        return;
    TDialogs& d = Host()->Dialogs();
    // Also the format when the returned filter is neither KML nor CSV.
    QString filter = GpxFilter();
    // The local date and minute go into the suggested name, so files saved in different minutes
    // get different names.
    const QString suggested =
        Host()->LastFolder(FolderKind) + QStringLiteral("/tarvik3-history-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm")) +
        QStringLiteral(".gpx");
    QString path = d.SaveFileName(
        this, tr("Сохранить скачанную историю"), suggested,
        GpxFilter() + QStringLiteral(";;") + KmlFilter() + QStringLiteral(";;") + TrackCsvFilter(),
        QStringLiteral("gpx"), &filter);
    if (path.isEmpty())
        return;
    const QString suffix = filter == KmlFilter()        ? QStringLiteral("kml")
                           : filter == TrackCsvFilter() ? QStringLiteral("csv")
                                                        : QStringLiteral("gpx");
    const QString chosen = path;
    path = WithSuffix(path, suffix,
                      {QStringLiteral("gpx"), QStringLiteral("kml"), QStringLiteral("csv")});
    if (path != chosen && QFileInfo::exists(path) &&
        d.Question(this, tr("Файл %1 уже существует. Заменить его?").arg(path), Caption,
                   TDialogs::Yes | TDialogs::No) != TDialogs::Yes)
        return;
    Host()->RememberFolder(FolderKind, path);

    TTrackExportOptions options;
    // The unit's key is appended to the default name after a space; without a key the name stays
    // as it was.
    if (!download_->UnitKey.empty())
        options.name += " " + download_->UnitKey;
    // The file follows the page's present view: the same set of columns, and the coordinate format
    // of the check box.
    options.columns = ui_->lv1->columnCount() == WideColumns ? WideColumns : BaseColumns;
    options.dms = ui_->cbFormat->isChecked();
    options.displayMoment = std::time(nullptr);
    std::string error;
    // The host is told of the file only after a successful write; a failure shows its reason
    // instead.
    if (!WriteTrackFile(path.toStdString(), download_->Slots(), options, error))
        d.Error(this, t3text::Shown(error), Caption);
    else
        Host()->HistoryTrackSaved(path);
}

void TformHistory::SaveTrackImage() {
    // Without a single point with coordinates there is no track to picture.
    if (!Host() || ui_->TrackView1->FixCount() == 0)
        return;
    TDialogs& d = Host()->Dialogs();
    QString filter = PngFilter();
    const QString suggested =
        Host()->LastFolder(FolderKind) + QStringLiteral("/tarvik3-track-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm")) +
        QStringLiteral(".png");
    QString path = d.SaveFileName(this, tr("Сохранить изображение трека"), suggested,
                                  PngFilter() + QStringLiteral(";;") + SvgFilter(),
                                  QStringLiteral("png"), &filter);
    if (path.isEmpty())
        return;
    const QString chosen = path;
    path = WithSuffix(path, filter == SvgFilter() ? QStringLiteral("svg") : QStringLiteral("png"),
                      {QStringLiteral("png"), QStringLiteral("svg")});
    if (path != chosen && QFileInfo::exists(path) &&
        d.Question(this, tr("Файл %1 уже существует. Заменить его?").arg(path), Caption,
                   TDialogs::Yes | TDialogs::No) != TDialogs::Yes)
        return;
    Host()->RememberFolder(FolderKind, path);
    std::string error;
    // The caption is made from shownPoints_, the same points that ShowTrack gave to the view, so
    // picture and caption agree.
    if (!ui_->TrackView1->SavePicture(path.toStdString(), TrackPictureCaption(shownPoints_), error))
        d.Error(this, t3text::Shown(error), Caption);
}

// ---------------------------------------------------------------------------
// The track

bool TformHistory::TrackShowsDownload() const {
    // Being checked is not enough: the button can stay checked after an empty download has
    // disabled it, and then the page's points are the ones to draw.
    return ui_->tbtnTrackAll->isEnabled() && ui_->tbtnTrackAll->isChecked();
}

void TformHistory::ShowDownloadTrack(bool whole) {
    if (whole && ui_->tbtnTrackAll->isEnabled())
        ui_->tbtnTrackAll->setChecked(true);
    else
        ui_->tbtnTrackPage->setChecked(true);
    // Called explicitly because a button that is already checked sends no toggled signal, as when
    // a second download follows the first.
    RefreshTrack();
}

void TformHistory::ScheduleTrackRefresh() {
    trackRefresh_->start();
}

void TformHistory::RefreshTrack() {
    // This refresh does the work of any pending one, so the timer is stopped to avoid drawing the
    // same track twice.
    trackRefresh_->stop();
    ShowTrack(TrackShowsDownload() ? downloadPoints_ : PagePoints());
}

std::vector<TTrackPoint> TformHistory::PagePoints() const {
    // The list shows the newest first; the track runs from the oldest.
    std::vector<TTrackPoint> points;
    const QTreeWidget* list = ui_->lv1;
    for (int i = list->topLevelItemCount() - 1; i >= 0; --i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        const int address = AddressOf(item);
        // A row without a readable address cannot be tied to a point, and one with a single cell
        // has no separate record cell.
        if (address < 0 || item->columnCount() < 2)
            continue;
        THistorySlot slot;
        slot.address = address;
        // The record is the last cell in both column sets, so it is found from the end.
        slot.record = item->text(item->columnCount() - 1).toStdString();
        // The checksum is verified from the address and the record itself, not read from the
        // list's checksum cell.
        slot.checksumOk = TDevTarvik::RecordChecksumOk(address, slot.record);
        points.push_back(TrackPointOf(slot));
    }
    return points;
}

void TformHistory::ShowTrack(const std::vector<TTrackPoint>& points) {
    // Kept because ShowInfo and the picture's caption are worked out later from the same points.
    shownPoints_ = points;
    ui_->TrackView1->SetTrack(points);
    ui_->TrackCharts1->SetTrack(points);
    ui_->btnTrackImage->setEnabled(ui_->TrackView1->FixCount() > 0);
    // A downloaded track keeps the highlight the view still has after SetTrack, since its record
    // may not be in the list. A page's track follows the current row, and -1 means none.
    const int chosen =
        TrackShowsDownload() ? ui_->TrackView1->Highlight() : AddressOf(ui_->lv1->currentItem());
    ui_->TrackView1->SetHighlight(chosen);
    ui_->TrackCharts1->SetHighlight(chosen);
    ShowInfo();
}

// Searches the rows in order and returns the first with this address, or null when the page does
// not list it.
QTreeWidgetItem* TformHistory::ItemOf(int address) const {
    const QTreeWidget* list = ui_->lv1;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (AddressOf(list->topLevelItem(i)) == address)
            return list->topLevelItem(i);
    return nullptr;
}

void TformHistory::OnListSelection() {
    const int address = AddressOf(ui_->lv1->currentItem());
    ui_->TrackView1->SetHighlight(address);
    ui_->TrackCharts1->SetHighlight(address);
    ShowInfo();
}

void TformHistory::OnTrackPoint(int address) {
    if (QTreeWidgetItem* item = ItemOf(address)) {
        ui_->lv1->setCurrentItem(item);
        ui_->lv1->scrollToItem(item);
        // Selecting the row that is already current sends no signal, so the highlight is set here
        // directly for that case.
        OnListSelection();
        return;
    }
    // A record of the downloaded history that the page does not list.
    {
        // Without the block, dropping the current row would run OnListSelection, which would clear
        // the highlight and rebuild the summary just before both are set below.
        const QSignalBlocker block(ui_->lv1);
        ui_->lv1->setCurrentItem(nullptr);
        ui_->lv1->clearSelection();
    }
    // Asks for a repaint explicitly, so that the dropped selection also disappears from the
    // screen.
    ui_->lv1->viewport()->update();
    ui_->TrackView1->SetHighlight(address);
    ui_->TrackCharts1->SetHighlight(address);
    ShowInfo();
}

// One pass collects the points with coordinates and finds the highlighted one among them. The
// summary then grows by parts: counts if there are points, path and period if there are fixes, and
// the chosen record if one was found.
void TformHistory::ShowInfo() {
    std::vector<TGeoPoint> fixes;
    const TTrackPoint* chosen = nullptr;
    const int highlight = ui_->TrackView1->Highlight();
    for (const TTrackPoint& p : shownPoints_) {
        if (!p.IsFix())
            continue;
        fixes.push_back({p.latitude, p.longitude});
        // The pointer goes into shownPoints_, which stays unchanged until the text is finished.
        if (p.address == highlight)
            chosen = &p;
    }
    QString text;
    if (!shownPoints_.empty())
        text = tr("Записей: %1, с координатами: %2").arg(shownPoints_.size()).arg(fixes.size());
    // The length is computed in metres and shown in kilometres with two decimals: 1500 m gives
    // "1.50".
    if (!fixes.empty())
        text += tr(", путь %1 км\n%2")
                    .arg(QString::number(PathLengthM(fixes) / 1000.0, 'f', 2),
                         TrackPeriodText(shownPoints_));
    if (chosen)
        text += tr("\nВыбрана: %1").arg(TrackPointSummary(*chosen));
    ui_->lbTrackInfo->setText(text);
    ui_->lbTrackInfo->setToolTip(text);
}

// Translates the titles for display only; the export takes the untranslated ones from the same
// source.
void TformHistory::RetranslateTitles() {
    QTreeWidget* list = ui_->lv1;
    const std::vector<std::string>& titles = HistoryColumnTitles(list->columnCount());
    QStringList shown;
    for (const std::string& t : titles)
        shown << t3text::Shown(t);
    list->setHeaderLabels(shown);
}

void TformHistory::SetPagingKeys() {
    ui_->RzToolButton1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    ui_->RzToolButton2->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
}

void TformHistory::Retranslate() {
    ui_->retranslateUi(this);
    // A button's new text brings its own shortcut (its mnemonic, none here).
    SetPagingKeys();
    ui_->cbFormat->setText(tr("Формат координат XX ° XX ' XX.XX \" X"));
    // These three follow retranslateUi because they rebuild what the form's texts do not cover:
    // titles for the current column set, cells from their source texts, and the summary composed
    // in code.
    RetranslateTitles();
    RetranslateListCells(ui_->lv1);
    ShowInfo();
}
