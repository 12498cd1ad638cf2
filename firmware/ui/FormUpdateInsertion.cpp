// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/ui/FormUpdateInsertion.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "pages/ControlKinds.h"
#include "ui/Dialogs.h"
#include "ui/SessionTexts.h"

// The grid helpers (SetGridCell, GridCell, GridRowCount) count the header row and header column as
// number 0, while QTableWidget's own calls count data cells from 0. The same cell is therefore (r
// + 1, c + 1) to the helpers and (r, c) to the table; keep the two apart when changing this class.
TformUpdateInsertion::TformUpdateInsertion(TDialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("formUpdateInsertion"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    group_ = new QGroupBox(this);
    QGroupBox* group = group_;
    group->setObjectName(QStringLiteral("GroupBox1"));
    lbPath = new QLabel(group);
    lbPath->setObjectName(QStringLiteral("Label1"));
    etPath = new QLineEdit(group);
    etPath->setObjectName(QStringLiteral("etPath"));
    lbPath->setBuddy(etPath);
    RzBitBtn1 = new QPushButton(QStringLiteral("..."), group);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    // Otherwise Enter in the path field could open the file dialog instead of confirming.
    RzBitBtn1->setAutoDefault(false);
    RzBitBtn1->setMaximumWidth(RzBitBtn1->fontMetrics().horizontalAdvance(QStringLiteral("....")) +
                               RzBitBtn1->fontMetrics().averageCharWidth() * 4);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TformUpdateInsertion::Browse);
    auto* pathRow = new QHBoxLayout(group);
    pathRow->addWidget(lbPath);
    pathRow->addWidget(etPath, 1);
    pathRow->addWidget(RzBitBtn1);

    // StartRows includes the header row, which QTableWidget keeps outside its row count, hence the
    // minus one here, in the minimum height and in the first preview.
    sgHex = new QTableWidget(StartRows - 1, DataColumns, this);
    sgHex->setObjectName(QStringLiteral("sgHex"));
    sgHex->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgHex->setSelectionMode(QAbstractItemView::SingleSelection);
    // GridRows reads the rows back out of these cells, so the user must not be able to type into
    // them.
    sgHex->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The bar is always there, so its width can be a fixed part of the minimum width below.
    sgHex->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sgHex->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgHex->setWordWrap(false);
    // Cells of two digits, rows of one line, at the font in use.
    const QFontMetrics metrics = sgHex->fontMetrics();
    const int cellWidth =
        metrics.horizontalAdvance(QStringLiteral("WW")) + metrics.averageCharWidth() * 2;
    QHeaderView* columns = sgHex->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setDefaultSectionSize(cellWidth);
    columns->setMinimumSectionSize(cellWidth);
    QHeaderView* rows = sgHex->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(metrics.height() + 4);
    rows->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("0000")) +
                          metrics.averageCharWidth() * 3);
    rows->setDefaultAlignment(Qt::AlignCenter);
    // The column heads are the byte offsets in hexadecimal: column 11 gives 10, which arg() writes
    // as "0a" and toUpper() turns into "0A".
    for (int c = 1; c <= DataColumns; ++c)
        SetGridCell(sgHex, 0, c,
                    QStringLiteral("%1").arg(c - 1, 2, 16, QLatin1Char('0')).toUpper());
    // Row heads, all data columns, scroll bar and both frame edges, with 4 pixels to spare. The
    // horizontal scroll bar is switched off, so a narrower grid would hide the last columns with
    // no way to reach them.
    sgHex->setMinimumWidth(rows->minimumWidth() + cellWidth * DataColumns +
                           sgHex->verticalScrollBar()->sizeHint().width() +
                           2 * sgHex->frameWidth() + 4);
    sgHex->setMinimumHeight(columns->sizeHint().height() +
                            rows->defaultSectionSize() * (StartRows - 1) + 2 * sgHex->frameWidth());

    lbFault = new QLabel(this);
    lbFault->setObjectName(QStringLiteral("lbFault"));
    lbFault->setWordWrap(true);
    lbFault->setVisible(false);

    auto* buttons = new QDialogButtonBox(this);
    // Created without a caption, which RetranslateUi supplies. The role decides whether a click
    // raises accepted or rejected.
    btnOk = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // accept is virtual, so this runs the override below with its check of the file, not the base
    // version.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(sgHex, 1);
    layout->addWidget(lbFault);
    layout->addWidget(buttons);

    RetranslateUi();
    // Gives the grid its starting number of rows before a file is read.
    preview_.Rows.resize(StartRows - 1);
    ShowPreview(preview_);
}

void TformUpdateInsertion::RetranslateUi() {
    setWindowTitle(tr("Обновление версии прошивки"));
    group_->setTitle(tr("Выберите файл с прошивкой"));
    lbPath->setText(tr("Путь к файлу:"));
    etPath->setToolTip(tr("Файл прошивки в формате Intel HEX"));
    RzBitBtn1->setToolTip(tr("Выбрать файл прошивки"));
    btnOk->setText(tr("ОК"));
    btnCancel->setText(tr("Отмена"));
}

void TformUpdateInsertion::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
        // The fault text is translated when it is shown, so the kept preview has to be drawn again
        // in the new language.
        ShowPreview(preview_);
    }
    QDialog::changeEvent(event);
}

QString TformUpdateInsertion::Path() const {
    // A path of blanks alone counts as empty, and accept() then reads no file.
    return etPath->text().trimmed();
}

void TformUpdateInsertion::showEvent(QShowEvent* event) {
    // The base class may place the dialog by its parent, so it goes first and the centring on the
    // screen has the last word.
    QDialog::showEvent(event);
    if (QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TformUpdateInsertion::Browse() {
    // Falls back to the home folder on first use and when the last folder no longer exists.
    const QString folder = startFolder_.isEmpty() || !QFileInfo(startFolder_).isDir()
                               ? QDir::homePath()
                               : startFolder_;
    const QString path =
        dialogs_.OpenFileName(this, tr("Открыть"), folder, tr("HEX FILES (*.hex)"));
    // The user cancelled: path, grid and start folder stay as they were.
    if (path.isEmpty())
        return;
    etPath->setText(path);
    startFolder_ = QFileInfo(path).absolutePath();
    LoadFile(path);
    // Sent after the load, so a receiver already finds the new preview in place, even that of a
    // damaged file.
    emit FileChosen(path);
}

// Returns a reference to preview_, whose contents the next load replaces. encodeName turns the
// path into the platform's 8-bit form for file names.
const THexPreview& TformUpdateInsertion::LoadFile(const QString& path) {
    preview_ = ReadHexPreviewFile(QFile::encodeName(path).toStdString());
    ShowPreview(preview_);
    return preview_;
}

void TformUpdateInsertion::ShowPreview(const THexPreview& preview) {
    // setRowCount removes only surplus rows. Without clearing first, a row of 5 pairs drawn over
    // one of 8 would keep 3 old cells. The column heads survive clearContents.
    sgHex->clearContents();
    sgHex->setRowCount(static_cast<int>(preview.Rows.size()));
    for (int r = 0; r < static_cast<int>(preview.Rows.size()); ++r) {
        const THexRow& row = preview.Rows[static_cast<std::size_t>(r)];
        SetGridCell(sgHex, r + 1, 0, QString::fromStdString(row.Key));
        // Pairs beyond the grid's columns are not shown, and so GridRows does not return them
        // either.
        for (int c = 0; c < static_cast<int>(row.Pairs.size()) && c < DataColumns; ++c) {
            SetGridCell(sgHex, r + 1, c + 1,
                        QString::fromStdString(row.Pairs[static_cast<std::size_t>(c)]));
            // Has to follow SetGridCell: clearContents deleted the old items, so until then item()
            // would return null.
            sgHex->item(r, c)->setTextAlignment(Qt::AlignCenter);
        }
    }
    sgHex->scrollToTop();

    // For a sound file the note is empty, which also hides the label below.
    const QString note = preview.Sound() ? QString() : t3text::Shown(preview.FaultText());
    QPalette palette = lbFault->palette();
    palette.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    lbFault->setPalette(palette);
    lbFault->setText(note);
    lbFault->setVisible(!note.isEmpty());
}

// Takes the rows from the grid and not from preview_. Each comes back with exactly DataColumns
// pairs, even when the file's row had fewer.
std::vector<THexRow> TformUpdateInsertion::GridRows() const {
    std::vector<THexRow> rows;
    const int count = GridRowCount(sgHex);
    // With a count of 0 the difference would be -1, and the cast would make it a huge size that
    // reserve() rejects with an exception. A count of 33 reserves 32.
    rows.reserve(static_cast<std::size_t>(std::max(count - 1, 0)));
    for (int r = 1; r < count; ++r) {
        THexRow row;
        row.Key = GridCell(sgHex, r, 0).toStdString();
        for (int c = 1; c <= DataColumns; ++c)
            row.Pairs.push_back(GridCell(sgHex, r, c).toStdString());
        rows.push_back(std::move(row));
    }
    return rows;
}

// Without a path nothing is read or checked: the dialog closes as accepted and the grid keeps what
// it last showed.
void TformUpdateInsertion::accept() {
    const QString path = Path();
    if (!path.isEmpty()) {
        // Read afresh: the path may have been typed, or the file changed
        // since it was chosen. A damaged file is never written into a unit.
        const THexPreview& preview = LoadFile(path);
        if (!preview.Sound()) {
            // Both values go into one arg() call, so a "%2" within the path is not mistaken for
            // the second place.
            dialogs_.Error(this,
                           tr("Файл прошивки %1 не может быть записан в панель.\n%2")
                               .arg(path, t3text::Shown(preview.FaultText())),
                           windowTitle());
            // The base accept is not reached, so the dialog stays open with the fault shown under
            // the grid, and another file can be chosen.
            return;
        }
    }
    QDialog::accept();
}
