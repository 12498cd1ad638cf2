// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/FormFlags.h"

#include <QHeaderView>
#include <QStyle>

#include "device/FirmwareGate.h"
#include "pages/ControlKinds.h"
#include "pages/PageHost.h"
#include "pages/Shape.h"
#include "session/Controller.h"
#include "ui_FormFlags.h"

namespace {

// Draws event flags as coloured shapes under a one-row table that serves as their header.
// Construction styles and sizes the table and leaves the battery column collapsed; SetupForUnit
// opens it for a new enough unit. Column widths are set through SetColumnWidth, which keeps each
// title and the cell under it equally wide. A clear and a reset both end in WhitenIndicators. The
// visibility of the battery shape doubles as the record of whether the column is open, and
// Retranslate reads it back.
QString BatteryCaption() {
    return TformFlags::tr("Батарея разряжена");
}
constexpr int InputColumnWidth = 64;
constexpr int BatteryColumnWidth = 105;
constexpr int BatteryColumn = 2;

}  // namespace

TformFlags::TformFlags(QWidget* parent)
    : TformIncl(parent), ui_(std::make_unique<Ui::formFlags>()) {
    ui_->setupUi(this);

    // The header is a picture of column titles: it never takes focus, never
    // scrolls and is never edited, and it is drawn in the panel's colours.
    QTableWidget* header = ui_->StringGrid1;
    QPalette pal = header->palette();
    // Qt picks the colour group by the widget's state, so all three are set; the titles then look
    // the same in an inactive window or a disabled header.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, Qt::transparent);
        pal.setColor(group, QPalette::Text, pal.color(QPalette::Active, QPalette::WindowText));
    }
    header->setPalette(pal);
    header->viewport()->setAutoFillBackground(false);
    header->verticalHeader()->setMinimumSectionSize(1);
    // ShowBatteryColumn gives a hidden column the width 0, so the minimum must not be above that.
    header->horizontalHeader()->setMinimumSectionSize(0);
    const int rowHeight = fontMetrics().height() + 4;
    header->setRowHeight(0, rowHeight);
    header->setFixedHeight(rowHeight);
    SetGridCell(header, 0, 0, tr("Вход 1"));
    SetGridCell(header, 0, 1, tr("Вход 2"));
    // Set even though blank: the alignment loop below dereferences item(0, c) for each column.
    SetGridCell(header, 0, BatteryColumn, QString());
    for (int c = 0; c < header->columnCount(); ++c)
        header->item(0, c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A title 40 pixels wide needs 48 with its margin and gets the usual 64; one of 70 gets 78.
    for (int c = 0; c < BatteryColumn; ++c)
        SetColumnWidth(
            c, qMax(InputColumnWidth, fontMetrics().horizontalAdvance(GridCell(header, 0, c)) + 8));
    ShowBatteryColumn(false);

    // The restore flags exist in the unit but this page does not show them.
    for (QWidget* w : {static_cast<QWidget*>(ui_->lbRestored), static_cast<QWidget*>(ui_->shv1),
                       static_cast<QWidget*>(ui_->shv2), ui_->rowRestored})
        w->hide();

    ui_->btnRST->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    OnPress(ui_->btnRST, this, [this] { OnReset(); });
}

TformFlags::~TformFlags() = default;

void TformFlags::ClearValues() {
    TformIncl::ClearValues();
    WhitenIndicators();
}

void TformFlags::SetupForUnit(const TController& controller) {
    ShowBatteryColumn(controller.NewerThan(DevGate::BatteryFlagAndModes34));
}

void TformFlags::WhitenIndicators() {
    // The search is recursive, so shapes nested in the cells are reached too, hidden or not.
    for (TShape* shape : findChildren<TShape*>())
        shape->SetBrushColor(Qt::white);
}

void TformFlags::ShowBatteryColumn(bool on) {
    SetGridCell(ui_->StringGrid1, 0, BatteryColumn, on ? BatteryCaption() : QString());
    // Wide enough for the caption also in a larger font than the usual one.
    const int width =
        on ? qMax(BatteryColumnWidth, fontMetrics().horizontalAdvance(BatteryCaption()) + 8) : 0;
    SetColumnWidth(BatteryColumn, width);
    ui_->sh->setVisible(on);
}

// The column must be 0, 1 or 2, as it indexes the array of cells directly.
void TformFlags::SetColumnWidth(int column, int width) {
    QTableWidget* header = ui_->StringGrid1;
    header->setColumnWidth(column, width);
    QWidget* cells[] = {ui_->cellS1, ui_->cellS2, ui_->cellBattery};
    cells[column]->setFixedWidth(width);
    // The header's fixed width is summed afresh on each change, so no empty strip stays after the
    // last column.
    int total = 0;
    for (int c = 0; c < header->columnCount(); ++c)
        total += header->columnWidth(c);
    header->setFixedWidth(total);
}

void TformFlags::OnReset() {
    if (!Host() || !Host()->SessionRunning())
        return;
    // The shapes turn white as soon as the command is posted; nothing here waits for the unit to
    // confirm the reset.
    Host()->PostCommand(cmdResetFlags);
    WhitenIndicators();
}

void TformFlags::Retranslate() {
    ui_->retranslateUi(this);
    QTableWidget* header = ui_->StringGrid1;
    SetGridCell(header, 0, 0, tr("Вход 1"));
    SetGridCell(header, 0, 1, tr("Вход 2"));
    for (int c = 0; c < BatteryColumn; ++c)
        SetColumnWidth(
            c, qMax(InputColumnWidth, fontMetrics().horizontalAdvance(GridCell(header, 0, c)) + 8));
    // isHidden tells the shape's own state. isVisible would also be false while the page itself is
    // not on screen, and a language change would then close the column.
    ShowBatteryColumn(!ui_->sh->isHidden());
}
