// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/FormPhones.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

#include "device/DevConstants.h"
#include "pages/ControlKinds.h"
#include "pages/TypingLimit.h"
#include "session/PageRules.h"
#include "ui/IniFile.h"
#include "ui_FormPhones.h"

namespace {

// Runs a page where ten phone numbers sit in a table and a switch governs the dispatcher controls
// beside them. Clearing, loading, saving and checking call the base class first and then treat the
// table's cells, which are stored under numbered keys in a section of their own. EnablingRule
// brings the radio buttons and the time field in line with the switch, so it runs after
// construction, loading and defaults as well as on a change of the switch. The table's titles are
// kept as cells too, and the corner caption is painted from one of them.
const QString PhonesSection = QStringLiteral("EnPhones");
const QString PhoneKeyPrefix = QStringLiteral("EnPhone");
constexpr int NumberColumnWidth = 60;
constexpr int PhoneColumnWidth = 247;

// Rows count from 1, so row 3 gives "EnPhone3". Loading, saving, checking and captions all build
// the key here; another format would leave the numbers in existing files unread.
QString PhoneKey(int row) {
    return PhoneKeyPrefix + QString::number(row);
}

// The cell editor takes at most the number's length of typing. A key typed
// on the grid itself starts a new text in the cell, so it cannot overflow.
class TPhoneCellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // The base picks the editor. The cast yields null for a missing editor or one that is not
        // a line edit, and such an editor is returned without a limit.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            LimitTyping(edit, TformPhones::MaxPhoneChars);
        return editor;
    }
};

}  // namespace

TformPhones::TformPhones(QWidget* parent)
    : TformIncl(parent), ui_(std::make_unique<Ui::formPhones>()) {
    ui_->setupUi(this);
    LimitTypingByProperty(this);

    QTableWidget* grid = ui_->SG1;
    // setItemDelegate does not take ownership, so the grid is made the delegate's parent and
    // deletes it.
    grid->setItemDelegate(new TPhoneCellDelegate(grid));
    grid->verticalHeader()->setFixedWidth(NumberColumnWidth);
    // The row height follows the font: a font 16 pixels high gives rows of 26.
    grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
    grid->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setColumnWidth(0, PhoneColumnWidth);
    // The corner cell of the headers shows its own caption ("№").
    if (auto* corner = grid->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        corner->installEventFilter(this);
    ResetGrid();

    OnCheckChange(ui_->cbPhones, this, [this] { EnablingRule(); });
    OnBecomeChecked(ui_->rbDispOff, this, [this] { SetTimeEditable(false); });
    OnBecomeChecked(ui_->rbDispOn, this, [this] { SetTimeEditable(false); });
    OnBecomeChecked(ui_->rbDispOnTime, this, [this] { SetTimeEditable(true); });
    // The handlers above were connected after setupUi had set the controls, so the starting state
    // needs a pass of its own.
    EnablingRule();
}

TformPhones::~TformPhones() = default;

void TformPhones::ClearValues() {
    TformIncl::ClearValues();
    ResetGrid();
}

void TformPhones::LoadFromIni(const TIniFile& ini) {
    TformIncl::LoadFromIni(ini);
    // A key absent from the file reads as an empty string, which clears that row instead of
    // leaving the number of an earlier load.
    for (int row = 1; row <= PhoneCount; ++row)
        SetGridCell(ui_->SG1, row, PhoneColumn, ini.ReadString(PhonesSection, PhoneKey(row), {}));
    EnablingRule();
}

void TformPhones::SaveToIni(TIniFile& ini) {
    TformIncl::SaveToIni(ini);
    // Empty rows are written as well, so a number deleted on the page also replaces its old value
    // in the file.
    for (int row = 1; row <= PhoneCount; ++row)
        ini.WriteString(PhonesSection, PhoneKey(row), GridCell(ui_->SG1, row, PhoneColumn));
}

void TformPhones::LoadDefaults() {
    TformIncl::LoadDefaults();
    EnablingRule();
}

// Adds at most one entry per row to the problems the base found. A row whose key is absent is
// skipped, not judged as an empty number. The length test comes last and replaces any reason found
// before it.
std::vector<TValueProblem> TformPhones::CheckIni(const TIniFile& ini) {
    std::vector<TValueProblem> out = TformIncl::CheckIni(ini);
    for (int row = 1; row <= PhoneCount; ++row) {
        if (!ini.ValueExists(PhonesSection, PhoneKey(row)))
            continue;
        const QString number = ini.ReadString(PhonesSection, PhoneKey(row), {});
        QString reason = QString::fromStdString(PhoneNumberProblem(number.toStdString()));
        // MaxPhoneChars limits typing only.
        if (number.size() > DevConst::MaxValueChars)
            reason = LongerThanACommandLine();
        if (!reason.isEmpty())
            out.push_back({PhonesSection, PhoneKey(row), number, reason});
    }
    return out;
}

// Judges by the controls as they stand now, not by the two unnamed values, so the page must still
// hold the state the note is about. An empty result means there is nothing to explain.
QString TformPhones::RuleNote(const QString& section, const QString& key, const QString&,
                              const QString&) const {
    if (section.compare(Section(), Qt::CaseInsensitive) != 0)
        return {};
    const bool on = ui_->cbPhones->isChecked();
    if (key == ui_->cbPhones->objectName() && !on) {
        // One filled row, say row 7 alone, is enough to return no note, because the reason given
        // below would then be untrue.
        for (int row = 1; row <= PhoneCount; ++row)
            if (!GridCell(ui_->SG1, row, PhoneColumn).isEmpty())
                return {};
        return QStringLiteral("no engineering number is set, so it was sent off");
    }
    for (const QRadioButton* rb : {ui_->rbDispOff, ui_->rbDispOn, ui_->rbDispOnTime})
        if (key == rb->objectName() && !on)
            return QStringLiteral(
                "the engineering numbers are off, so the dispatcher link was "
                "sent off");
    return {};
}

// The numbers have no controls of their own, so the caption of the whole grid is looked up and the
// row added: "EnPhone3" becomes the grid's caption followed by ": 3".
QString TformPhones::SettingCaption(const QString& section, const QString& key) const {
    if (section.compare(PhonesSection, Qt::CaseInsensitive) == 0) {
        for (int row = 1; row <= PhoneCount; ++row)
            if (key.compare(PhoneKey(row), Qt::CaseInsensitive) == 0)
                return TformIncl::SettingCaption(Section(), ui_->SG1->objectName()) +
                       QStringLiteral(": ") + QString::number(row);
    }
    if (key == ui_->etTime->objectName())
        return InGroup(ui_->etTime, tr("время (мин.)"));
    return TformIncl::SettingCaption(section, key);
}

// PhonesEnablingRule decides from the switch and the timed button; this method only applies the
// answer. Both states are read before any button is changed here.
void TformPhones::EnablingRule() {
    const TDispatcherGroup g =
        PhonesEnablingRule(ui_->cbPhones->isChecked(), ui_->rbDispOnTime->isChecked());
    if (g.ForceOff)
        ui_->rbDispOff->setChecked(true);
    for (QRadioButton* rb : {ui_->rbDispOff, ui_->rbDispOn, ui_->rbDispOnTime})
        rb->setEnabled(g.RadiosEnabled);
    // Comes last because checking rbDispOff above can run SetTimeEditable(false); the rule's own
    // answer has to stand.
    ui_->etTime->setEnabled(g.TimeEnabled);
}

// Only the enabled state changes; the time already entered stays in the field.
void TformPhones::SetTimeEditable(bool on) {
    ui_->etTime->setEnabled(on);
}

void TformPhones::ResetGrid() {
    QTableWidget* grid = ui_->SG1;
    RetranslateGridTitles();
    for (int row = 1; row <= PhoneCount; ++row) {
        SetGridCell(grid, row, 0, QString::number(row));
        SetGridCell(grid, row, PhoneColumn, QString());
    }
    if (auto* corner = grid->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        corner->update();
}

// The table's corner button has no caption, so its paint event is replaced by drawing a header
// section with the text of cell (0, 0). Returning true keeps the button from painting itself over
// the result. Other events go on to the base.
bool TformPhones::eventFilter(QObject* watched, QEvent* event) {
    QTableWidget* grid = ui_->SG1;
    if (event->type() == QEvent::Paint && watched->parent() == grid &&
        qobject_cast<QAbstractButton*>(watched)) {
        auto* corner = static_cast<QWidget*>(watched);
        QStyleOptionHeader opt;
        opt.initFrom(corner);
        opt.rect = corner->rect();
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.text = GridCell(grid, 0, 0);
        opt.textAlignment = Qt::AlignCenter;
        QPainter painter(corner);
        corner->style()->drawControl(QStyle::CE_Header, &opt, &painter, corner);
        return true;
    }
    return TformIncl::eventFilter(watched, event);
}

// The corner button reads its cell only while painting, so a new title there shows after the
// explicit update().
void TformPhones::RetranslateGridTitles() {
    QTableWidget* grid = ui_->SG1;
    SetGridCell(grid, 0, 0, tr("№"));
    SetGridCell(grid, 0, PhoneColumn, tr("Телефон"));
    if (auto* corner = grid->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        corner->update();
}

void TformPhones::Retranslate() {
    ui_->retranslateUi(this);
    // These titles are set at run time through tr(), so they are renewed separately from the
    // form's own texts.
    RetranslateGridTitles();
}
