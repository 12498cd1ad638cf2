#include "pages/ControlKinds.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "device/DevConstants.h"
#include "device/ValueCodec.h"
#include "pages/IniFile.h"
#include "pages/SessionTexts.h"
#include "pages/Shape.h"
#include "session/PageRules.h"

namespace {

QString KindProperty(const QObject* o) {
    return o->property("kind").toString();
}

bool IsSpeedButton(const QObject* o) {
    return qobject_cast<const QAbstractButton*>(o) && KindProperty(o) == QLatin1String("speed");
}

// Decimal text as the unit's values and the INI files write it.
std::optional<int> Decimal(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

bool IsClick(const QString& text) {
    return text.compare(QLatin1String("CLICK"), Qt::CaseInsensitive) == 0;
}

const QString Repaint = QStringLiteral("Repaint12345");

void ResetFontStyle(QWidget* w) {
    QFont f = w->font();
    if (!f.bold() && !f.italic() && !f.underline())
        return;
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    w->setFont(f);
}

void SetFontColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

// Back to the system's window-text colour.
void ResetFontColour(QWidget* w) {
    if (!w->testAttribute(Qt::WA_SetPalette))
        return;
    w->setPalette(QPalette());
}

void SetBackground(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QSpinBox*>(w)) {
        p.setColor(QPalette::Base, colour);
    } else {
        p.setColor(QPalette::Window, colour);
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

// A caption of exactly "!" is a mark, not a caption.
void ClearExclamation(QAbstractButton* b) {
    if (b->text() == QLatin1String("!"))
        b->setText(QString());
}

void SelectIndex(QComboBox* box, int index) {
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

QTableWidget* Grid(QObject* o) {
    return qobject_cast<QTableWidget*>(o);
}
const QTableWidget* Grid(const QObject* o) {
    return qobject_cast<const QTableWidget*>(o);
}

int FixedRows(const QObject* grid) {
    const QVariant v = grid->property("fixedRows");
    return v.isValid() ? v.toInt() : 1;
}
int FixedCols(const QObject* grid) {
    const QVariant v = grid->property("fixedCols");
    return v.isValid() ? v.toInt() : 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Telling kinds apart

TControlKind KindOf(const QObject* o) {
    if (!o)
        return TControlKind::Other;
    const QString k = KindProperty(o);
    if (k == QLatin1String("form"))
        return TControlKind::Form;
    if (qobject_cast<const TShape*>(o))
        return TControlKind::Shape;
    if (qobject_cast<const QLabel*>(o)) {
        if (k == QLatin1String("pane"))
            return TControlKind::StatusPane;
        if (k == QLatin1String("panel"))
            return TControlKind::Panel;
        return TControlKind::Label;
    }
    if (auto* e = qobject_cast<const QLineEdit*>(o))
        return (k == QLatin1String("masked") || !e->inputMask().isEmpty())
                   ? TControlKind::MaskedEdit
                   : TControlKind::Edit;
    if (qobject_cast<const QSpinBox*>(o))
        return TControlKind::SpinEdit;
    if (qobject_cast<const QCheckBox*>(o))
        return k == QLatin1String("framed") ? TControlKind::FramedCheckBox : TControlKind::CheckBox;
    if (qobject_cast<const QRadioButton*>(o))
        return k == QLatin1String("framed") ? TControlKind::FramedRadioButton
                                            : TControlKind::RadioButton;
    if (IsSpeedButton(o))
        return TControlKind::SpeedButton;
    if (qobject_cast<const QToolButton*>(o))
        return TControlKind::ToolButton;
    if (qobject_cast<const QPushButton*>(o))
        return TControlKind::Button;
    if (qobject_cast<const QAction*>(o))
        return TControlKind::ToolbarButton;
    if (qobject_cast<const QComboBox*>(o))
        return k == QLatin1String("image") ? TControlKind::ImageComboBox : TControlKind::ComboBox;
    if (qobject_cast<const QProgressBar*>(o))
        return TControlKind::ProgressBar;
    if (qobject_cast<const QPlainTextEdit*>(o))
        return TControlKind::Memo;
    if (qobject_cast<const QTableWidget*>(o))
        return TControlKind::StringGrid;
    if (qobject_cast<const QTreeWidget*>(o))
        return k == QLatin1String("list") ? TControlKind::ListView : TControlKind::TreeView;
    if (qobject_cast<const QMenu*>(o))
        return TControlKind::Menu;
    if (qobject_cast<const QTimer*>(o))
        return TControlKind::Timer;
    if (qobject_cast<const QDialog*>(o) || qobject_cast<const QMainWindow*>(o))
        return TControlKind::Form;
    return TControlKind::Other;
}

const char* KindName(TControlKind kind) {
    switch (kind) {
        case TControlKind::Label:
            return "label";
        case TControlKind::StatusPane:
            return "pane";
        case TControlKind::Panel:
            return "panel";
        case TControlKind::Edit:
            return "edit";
        case TControlKind::MaskedEdit:
            return "masked";
        case TControlKind::SpinEdit:
            return "spin";
        case TControlKind::CheckBox:
            return "check";
        case TControlKind::FramedCheckBox:
            return "framed-check";
        case TControlKind::RadioButton:
            return "radio";
        case TControlKind::FramedRadioButton:
            return "framed-radio";
        case TControlKind::SpeedButton:
            return "speed";
        case TControlKind::ToolButton:
            return "tool";
        case TControlKind::Button:
            return "button";
        case TControlKind::ToolbarButton:
            return "toolbar";
        case TControlKind::ComboBox:
            return "combo";
        case TControlKind::ImageComboBox:
            return "image-combo";
        case TControlKind::Shape:
            return "shape";
        case TControlKind::ProgressBar:
            return "progress";
        case TControlKind::Memo:
            return "memo";
        case TControlKind::ListView:
            return "list";
        case TControlKind::TreeView:
            return "tree";
        case TControlKind::StringGrid:
            return "grid";
        case TControlKind::Menu:
            return "menu";
        case TControlKind::Timer:
            return "timer";
        case TControlKind::Form:
            return "form";
        case TControlKind::Other:
            break;
    }
    return "other";
}

QString HintOf(const QObject* control) {
    return control->property("hint").toString();
}

// ---------------------------------------------------------------------------
// Texts and colours

bool TextAsBoolean(const QString& text) {
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (auto n = Decimal(text))
        return *n != 0;
    return false;
}

std::optional<bool> HintBoolean(const QString& hint) {
    const QString h = hint.toUpper();
    if (h == QLatin1String("TRUE"))
        return true;
    if (h == QLatin1String("FALSE"))
        return false;
    if (auto n = Decimal(h))
        return *n != 0;
    return std::nullopt;
}

namespace {

struct TNamedColour {
    const char* name;
    QRgb rgb;
};

const TNamedColour NamedColours[] = {
    {"clBlack", qRgb(0, 0, 0)},        {"clMaroon", qRgb(128, 0, 0)},
    {"clGreen", qRgb(0, 128, 0)},      {"clOlive", qRgb(128, 128, 0)},
    {"clNavy", qRgb(0, 0, 128)},       {"clPurple", qRgb(128, 0, 128)},
    {"clTeal", qRgb(0, 128, 128)},     {"clGray", qRgb(128, 128, 128)},
    {"clSilver", qRgb(192, 192, 192)}, {"clRed", qRgb(255, 0, 0)},
    {"clLime", qRgb(0, 255, 0)},       {"clYellow", qRgb(255, 255, 0)},
    {"clBlue", qRgb(0, 0, 255)},       {"clFuchsia", qRgb(255, 0, 255)},
    {"clAqua", qRgb(0, 255, 255)},     {"clWhite", qRgb(255, 255, 255)},
};

}  // namespace

std::optional<QColor> ColorFromName(const QString& name) {
    for (const auto& c : NamedColours)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QColor(c.rgb);
    if (name.size() == 9 && name.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        const uint v = name.mid(1).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                      static_cast<int>((v >> 16) & 0xFF));
    }
    return std::nullopt;
}

QString ColorName(const QColor& colour) {
    for (const auto& c : NamedColours)
        if (colour.rgb() == c.rgb)
            return QString::fromLatin1(c.name);
    const uint v = static_cast<uint>(colour.red()) | (static_cast<uint>(colour.green()) << 8) |
                   (static_cast<uint>(colour.blue()) << 16);
    return QStringLiteral("$%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

// ---------------------------------------------------------------------------
// Grids: the fixed row and column are the table's headers

QString GridCell(const QObject* grid, int row, int column) {
    const QTableWidget* g = Grid(grid);
    if (!g || row < 0 || column < 0)
        return {};
    const int fr = FixedRows(grid);
    const int fc = FixedCols(grid);
    const QTableWidgetItem* item = nullptr;
    if (row < fr && column < fc)
        return g->property("cornerText").toString();
    if (row < fr)
        item = g->horizontalHeaderItem(column - fc);
    else if (column < fc)
        item = g->verticalHeaderItem(row - fr);
    else
        item = g->item(row - fr, column - fc);
    return item ? item->text() : QString();
}

void SetGridCell(QObject* grid, int row, int column, const QString& text) {
    QTableWidget* g = Grid(grid);
    if (!g || row < 0 || column < 0)
        return;
    const int fr = FixedRows(grid);
    const int fc = FixedCols(grid);
    if (row < fr && column < fc) {
        g->setProperty("cornerText", text);
        return;
    }
    // A cell beyond the grid grows it, as far as the cell.
    if (row >= fr && row - fr >= g->rowCount())
        g->setRowCount(row - fr + 1);
    if (column >= fc && column - fc >= g->columnCount())
        g->setColumnCount(column - fc + 1);
    if (row < fr) {
        auto* item = g->horizontalHeaderItem(column - fc);
        if (!item)
            g->setHorizontalHeaderItem(column - fc, item = new QTableWidgetItem);
        item->setText(text);
    } else if (column < fc) {
        auto* item = g->verticalHeaderItem(row - fr);
        if (!item)
            g->setVerticalHeaderItem(row - fr, item = new QTableWidgetItem);
        item->setText(text);
    } else {
        auto* item = g->item(row - fr, column - fc);
        if (!item)
            g->setItem(row - fr, column - fc, item = new QTableWidgetItem);
        item->setText(text);
    }
}

int GridRowCount(const QObject* grid) {
    const QTableWidget* g = Grid(grid);
    return g ? g->rowCount() + FixedRows(grid) : 0;
}

QString ItemSourceText(const QComboBox* box, int index) {
    if (!box || index < 0 || index >= box->count())
        return {};
    const QVariant source = box->itemData(index, ItemSourceRole);
    return source.isValid() ? source.toString() : box->itemText(index);
}

void AddListRow(QTreeWidget* list, const QStringList& cells) {
    auto* item = new QTreeWidgetItem(list);
    for (int c = 0; c < cells.size(); ++c) {
        const QString& cell = cells[c];
        if (t3text::IsKnown(cell)) {
            item->setData(c, ItemSourceRole, cell);
            item->setText(c, t3text::Shown(cell));
        } else {
            item->setText(c, cell);
        }
    }
}

QString ListCellSource(const QTreeWidgetItem* item, int column) {
    if (!item)
        return {};
    const QVariant source = item->data(column, ItemSourceRole);
    return source.isValid() ? source.toString() : item->text(column);
}

void RetranslateListCells(QTreeWidget* list) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        for (int c = 0; c < item->columnCount(); ++c) {
            const QVariant source = item->data(c, ItemSourceRole);
            if (source.isValid())
                item->setText(c, t3text::Shown(source.toString()));
        }
    }
}

// ---------------------------------------------------------------------------
// Checked states

void SetButtonChecked(QAbstractButton* b, bool checked) {
    if (checked || !b->isChecked()) {
        b->setChecked(checked);
        return;
    }
    // Exclusivity is lifted for the one change only.
    if (QButtonGroup* group = b->group(); group && group->exclusive()) {
        group->setExclusive(false);
        b->setChecked(false);
        group->setExclusive(true);
    } else if (b->autoExclusive()) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    } else {
        b->setChecked(false);
    }
}

// ---------------------------------------------------------------------------
// The five page operations

void ClearControlValue(QObject* o) {
    switch (KindOf(o)) {
        case TControlKind::Label: {
            auto* w = static_cast<QWidget*>(o);
            ResetFontColour(w);
            ResetFontStyle(w);
            break;
        }
        case TControlKind::Edit: {
            auto* e = static_cast<QLineEdit*>(o);
            e->setText(QString());
            ResetFontStyle(e);
            break;
        }
        case TControlKind::SpinEdit:
            ResetFontStyle(static_cast<QWidget*>(o));
            break;
        case TControlKind::CheckBox:
        case TControlKind::FramedCheckBox: {
            auto* b = static_cast<QCheckBox*>(o);
            ResetFontStyle(b);
            b->setChecked(false);
            ClearExclamation(b);
            break;
        }
        case TControlKind::RadioButton: {
            auto* b = static_cast<QRadioButton*>(o);
            ResetFontStyle(b);
            ClearExclamation(b);
            break;
        }
        default:
            break;
    }
}

void ClearControlMarks(QObject* o) {
    switch (KindOf(o)) {
        case TControlKind::Label: {
            auto* w = static_cast<QWidget*>(o);
            ResetFontColour(w);
            ResetFontStyle(w);
            break;
        }
        case TControlKind::Edit:
        case TControlKind::SpinEdit:
            ResetFontStyle(static_cast<QWidget*>(o));
            break;
        case TControlKind::CheckBox:
        case TControlKind::FramedCheckBox:
        case TControlKind::RadioButton: {
            auto* b = static_cast<QAbstractButton*>(o);
            ResetFontStyle(b);
            ClearExclamation(b);
            break;
        }
        default:
            break;
    }
}

bool LoadControlDefault(QObject* o) {
    const QString hint = HintOf(o);
    switch (KindOf(o)) {
        case TControlKind::Edit:
        case TControlKind::MaskedEdit:
            static_cast<QLineEdit*>(o)->setText(hint);
            return true;
        case TControlKind::SpinEdit: {
            const auto v = Decimal(hint);
            if (!v)
                return false;
            static_cast<QSpinBox*>(o)->setValue(*v);
            return true;
        }
        case TControlKind::CheckBox:
        case TControlKind::FramedCheckBox:
        case TControlKind::RadioButton:
        case TControlKind::FramedRadioButton: {
            const auto b = HintBoolean(hint);
            if (!b)
                return false;
            SetButtonChecked(static_cast<QAbstractButton*>(o), *b);
            return true;
        }
        case TControlKind::ComboBox: {
            auto* box = static_cast<QComboBox*>(o);
            // The hint is the item as the form writes it; the item on screen
            // may be its translation.
            QString shown = hint;
            for (const QObject* p = box->parent(); p; p = p->parent())
                if (KindProperty(p) == QLatin1String("form")) {
                    const QByteArray form = p->objectName().toUtf8();
                    const QByteArray text = hint.toUtf8();
                    shown = QCoreApplication::translate(form.constData(), text.constData());
                    break;
                }
            int found = -1;
            for (int i = 0; i < box->count(); ++i)
                if (ItemSourceText(box, i).compare(hint, Qt::CaseInsensitive) == 0 ||
                    box->itemText(i).compare(shown, Qt::CaseInsensitive) == 0) {
                    found = i;
                    break;
                }
            box->setCurrentIndex(found);
            return true;
        }
        default:
            return true;
    }
}

void SaveControl(QObject* o, TIniFile& ini, const QString& section) {
    const QString key = o->objectName();
    switch (KindOf(o)) {
        case TControlKind::Edit:
        case TControlKind::MaskedEdit:
            ini.WriteString(section, key, static_cast<QLineEdit*>(o)->text());
            break;
        case TControlKind::SpinEdit:
            ini.WriteString(section, key, QString::number(static_cast<QSpinBox*>(o)->value()));
            break;
        case TControlKind::CheckBox:
        case TControlKind::FramedCheckBox:
        case TControlKind::RadioButton:
        case TControlKind::FramedRadioButton:
        case TControlKind::SpeedButton:
            ini.WriteBool(section, key, static_cast<QAbstractButton*>(o)->isChecked());
            break;
        case TControlKind::ComboBox:
        case TControlKind::ImageComboBox:
            ini.WriteInteger(section, key, static_cast<QComboBox*>(o)->currentIndex());
            break;
        default:
            break;
    }
}

void LoadControl(QObject* o, const TIniFile& ini, const QString& section) {
    const QString key = o->objectName();
    switch (KindOf(o)) {
        case TControlKind::Edit: {
            auto* e = static_cast<QLineEdit*>(o);
            e->setText(ini.ReadString(section, key, e->text()));
            break;
        }
        case TControlKind::MaskedEdit:
            static_cast<QLineEdit*>(o)->setText(ini.ReadString(section, key, HintOf(o)));
            break;
        case TControlKind::SpinEdit: {
            auto* s = static_cast<QSpinBox*>(o);
            if (auto v = Decimal(ini.ReadString(section, key, QString::number(s->value()))))
                s->setValue(*v);
            break;
        }
        case TControlKind::CheckBox:
        case TControlKind::FramedCheckBox:
        case TControlKind::RadioButton:
        case TControlKind::FramedRadioButton: {
            auto* b = static_cast<QAbstractButton*>(o);
            SetButtonChecked(b, ini.ReadBool(section, key, b->isChecked()));
            break;
        }
        case TControlKind::SpeedButton: {
            auto* b = static_cast<QAbstractButton*>(o);
            const bool def = HintBoolean(HintOf(o)).value_or(b->isChecked());
            b->setChecked(ini.ReadBool(section, key, def));
            break;
        }
        case TControlKind::ComboBox: {
            auto* box = static_cast<QComboBox*>(o);
            SelectIndex(box, ini.ReadInteger(section, key, box->currentIndex()));
            break;
        }
        case TControlKind::ImageComboBox: {
            auto* box = static_cast<QComboBox*>(o);
            const int def = Decimal(HintOf(o)).value_or(box->currentIndex());
            SelectIndex(box, ini.ReadInteger(section, key, def));
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Checks before values go out

namespace {

bool IsNumberField(const QObject* o) {
    return o->property("number").toBool();
}

// A whole number as the unit's writes take it.
bool WholeNumber(const QString& text) {
    int value = 0;
    return ParseDecimal(text.toStdString(), value);
}

// An integer as the INI file's readers take it.
std::optional<int> IniInteger(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

}  // namespace

QString LongerThanACommandLine() {
    return QStringLiteral("is longer than the %1 characters one command line to the unit carries")
        .arg(DevConst::MaxValueChars);
}

QString EditValueProblem(const QObject* o, const QString& value) {
    if (IsNumberField(o)) {
        // A field may be left empty; SendProblem checks it where it is sent.
        if (value.isEmpty())
            return {};
        int number = 0;
        if (!ParseDecimal(value.toStdString(), number))
            return QStringLiteral("is no whole number");
        bool hasMin = false;
        bool hasMax = false;
        const int least = o->property("minimum").toInt(&hasMin);
        const int most = o->property("maximum").toInt(&hasMax);
        if (hasMin && hasMax && (number < least || number > most))
            return QStringLiteral("lies outside %1 to %2, which the unit's field holds")
                .arg(least)
                .arg(most);
        if (hasMin && number < least)
            return QStringLiteral("is below %1, the least the unit's field holds").arg(least);
        if (hasMax && number > most)
            return QStringLiteral("is above %1, the most the unit's field holds").arg(most);
        return {};
    }
    // A field's own length limits typing only: a longer text from a file
    // is kept and sent whole, as long as one command line carries it.
    if (value.size() > DevConst::MaxValueChars)
        return LongerThanACommandLine();
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("holds a control character, which no command line carries");
    const QString form = o->property("textForm").toString();
    std::string reason;
    if (form == QLatin1String("host"))
        reason = ServerAddressProblem(value.toStdString());
    else if (form == QLatin1String("phone"))
        reason = PhoneNumberProblem(value.toStdString());
    return QString::fromStdString(reason);
}

std::optional<TValueProblem> CheckIniValue(QObject* o, const TIniFile& ini,
                                           const QString& section) {
    const QString key = o->objectName();
    if (!ini.ValueExists(section, key))
        return std::nullopt;
    const QString value = ini.ReadString(section, key, QString());
    auto problem = [&](const QString& reason) {
        return std::optional<TValueProblem>(TValueProblem{section, key, value, reason});
    };
    const QString noNumber = QStringLiteral("is no whole number");
    switch (KindOf(o)) {
        case TControlKind::Edit: {
            const QString reason = EditValueProblem(o, value);
            if (!reason.isEmpty())
                return problem(reason);
            return std::nullopt;
        }
        case TControlKind::MaskedEdit: {
            if (IsNumberField(o) && !WholeNumber(value))
                return problem(noNumber);
            // The mask drops what it does not take: what is left must be the text.
            QLineEdit probe;
            probe.setInputMask(static_cast<QLineEdit*>(o)->inputMask());
            probe.setText(value);
            if (probe.text() != value)
                return problem(QStringLiteral("does not fit the field's form ") +
                               static_cast<QLineEdit*>(o)->inputMask());
            return std::nullopt;
        }
        case TControlKind::SpinEdit: {
            const auto v = Decimal(value);
            if (!v)
                return problem(noNumber);
            const auto* spin = static_cast<QSpinBox*>(o);
            if (*v < spin->minimum() || *v > spin->maximum())
                return problem(QStringLiteral("lies outside %1 to %2")
                                   .arg(spin->minimum())
                                   .arg(spin->maximum()));
            return std::nullopt;
        }
        case TControlKind::CheckBox:
        case TControlKind::FramedCheckBox:
        case TControlKind::RadioButton:
        case TControlKind::FramedRadioButton:
        case TControlKind::SpeedButton:
            if (!IniInteger(value))
                return problem(QStringLiteral("is no whole number (1 or 0)"));
            return std::nullopt;
        case TControlKind::ComboBox:
        case TControlKind::ImageComboBox: {
            const auto v = IniInteger(value);
            if (!v)
                return problem(noNumber);
            const int count = static_cast<QComboBox*>(o)->count();
            // -1 is a list with nothing selected.
            if (*v < -1 || *v >= count)
                return problem(QStringLiteral("is no item of the list (0 to %1)").arg(count - 1));
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

QString SendProblem(QObject* o, QWidget* form) {
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (!edit || !IsNumberField(o) || !edit->isVisibleTo(form) || !edit->isEnabledTo(form))
        return {};
    if (!WholeNumber(edit->text()))
        return QStringLiteral("is no whole number");
    return KindOf(o) == TControlKind::Edit ? EditValueProblem(o, edit->text()) : QString();
}

// ---------------------------------------------------------------------------
// The snapshot

void CommitPendingEdit(QObject* o) {
    switch (KindOf(o)) {
        case TControlKind::StringGrid: {
            // A toolbar button takes no focus: the editor a click opened is
            // still open, its text not yet the cell's. (The grids hold no
            // index widgets of their own, so a widget on the current cell is
            // its editor.)
            auto* grid = static_cast<QTableWidget*>(o);
            const QModelIndex index = grid->currentIndex();
            QWidget* editor = index.isValid() ? grid->indexWidget(index) : nullptr;
            if (!editor)
                return;
            QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(index);
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
            break;
        }
        case TControlKind::SpinEdit:
            static_cast<QSpinBox*>(o)->interpretText();
            break;
        default:
            break;
    }
}

TControlState CopyControlState(QObject* o) {
    TControlState s;
    if (auto* w = qobject_cast<QWidget*>(o)) {
        s.Visible = !w->isHidden();
        s.Enabled = !w->testAttribute(Qt::WA_ForceDisabled);
    } else if (auto* a = qobject_cast<QAction*>(o)) {
        s.Visible = a->isVisible();
        s.Enabled = a->isEnabled();
    }
    switch (KindOf(o)) {
        case TControlKind::Label:
        case TControlKind::StatusPane:
        case TControlKind::Panel:
            s.Text = static_cast<QLabel*>(o)->text().toStdString();
            break;
        case TControlKind::Edit:
        case TControlKind::MaskedEdit:
            s.Text = static_cast<QLineEdit*>(o)->text().toStdString();
            break;
        case TControlKind::SpinEdit:
            s.Text = std::to_string(static_cast<QSpinBox*>(o)->value());
            break;
        case TControlKind::CheckBox:
        case TControlKind::FramedCheckBox:
        case TControlKind::RadioButton:
        case TControlKind::FramedRadioButton:
            s.Checked = static_cast<QAbstractButton*>(o)->isChecked();
            s.Text = static_cast<QAbstractButton*>(o)->text().toStdString();
            break;
        case TControlKind::SpeedButton:
            s.Down = static_cast<QAbstractButton*>(o)->isChecked();
            s.Text = static_cast<QAbstractButton*>(o)->text().toStdString();
            break;
        case TControlKind::ComboBox:
        case TControlKind::ImageComboBox: {
            auto* box = static_cast<QComboBox*>(o);
            s.ItemIndex = box->currentIndex();
            // Items as they came, not as translated for the screen: the
            // engine knows them by their captions.
            s.Text = (box->currentIndex() >= 0 ? ItemSourceText(box, box->currentIndex())
                                               : box->currentText())
                         .toStdString();
            for (int i = 0; i < box->count(); ++i)
                s.Items.push_back(ItemSourceText(box, i).toStdString());
            break;
        }
        case TControlKind::StringGrid: {
            const auto* g = Grid(o);
            const int rows = g->rowCount() + FixedRows(o);
            const int cols = g->columnCount() + FixedCols(o);
            s.Cells.resize(static_cast<std::size_t>(rows));
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    s.Cells[static_cast<std::size_t>(r)].push_back(GridCell(o, r, c).toStdString());
            break;
        }
        default:
            break;
    }
    return s;
}

// ---------------------------------------------------------------------------
// Output elements

void PressControl(QObject* o) {
    if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        if (b->isEnabled())
            b->click();
        else
            emit b->clicked(b->isChecked());
    } else if (auto* a = qobject_cast<QAction*>(o)) {
        if (a->isEnabled())
            a->trigger();
        else
            emit a->triggered(a->isChecked());
    }
}

bool ApplyControlText(QObject* o, const QString& text) {
    switch (KindOf(o)) {
        case TControlKind::Shape: {
            const auto c = ColorFromName(text);
            if (!c)
                return false;
            static_cast<TShape*>(o)->SetBrushColor(*c);
            return true;
        }
        case TControlKind::Label: {
            auto* l = static_cast<QLabel*>(o);
            if (text == Repaint) {
                l->update();
                return true;
            }
            if (text == QStringLiteral("СОЕДИНЕНИЕ УСТАНОВЛЕНО"))
                SetFontColour(l, QColor(0, 128, 0));
            else if (text == QStringLiteral("СОЕДИНЕНИЕ РАЗОРВАНО"))
                SetFontColour(l, QColor(255, 0, 0));
            t3text::ShowText(l, text);
            return true;
        }
        case TControlKind::SpeedButton:
            static_cast<QAbstractButton*>(o)->setChecked(text != QLatin1String("false"));
            return true;
        case TControlKind::ComboBox:
        case TControlKind::ImageComboBox: {
            const auto v = Decimal(text);
            if (!v)
                return false;
            SelectIndex(static_cast<QComboBox*>(o), *v);
            return true;
        }
        case TControlKind::Edit:
        case TControlKind::MaskedEdit:
            static_cast<QLineEdit*>(o)->setText(text);
            return true;
        case TControlKind::SpinEdit: {
            const auto v = Decimal(text);
            if (!v)
                return false;
            static_cast<QSpinBox*>(o)->setValue(*v);
            return true;
        }
        case TControlKind::CheckBox:
        case TControlKind::FramedCheckBox:
        case TControlKind::RadioButton:
        case TControlKind::FramedRadioButton:
            SetButtonChecked(static_cast<QAbstractButton*>(o), TextAsBoolean(text));
            return true;
        case TControlKind::ToolButton:
            static_cast<QWidget*>(o)->setEnabled(TextAsBoolean(text));
            return true;
        case TControlKind::Button:
        case TControlKind::ToolbarButton:
            if (IsClick(text)) {
                PressControl(o);
            } else if (auto* a = qobject_cast<QAction*>(o)) {
                a->setEnabled(TextAsBoolean(text));
            } else {
                static_cast<QWidget*>(o)->setEnabled(TextAsBoolean(text));
            }
            return true;
        case TControlKind::StatusPane:
        case TControlKind::Panel:
            t3text::ShowText(o, text);
            return true;
        case TControlKind::ProgressBar: {
            auto* bar = static_cast<QProgressBar*>(o);
            if (text == Repaint) {
                bar->update();
                return true;
            }
            const auto v = Decimal(text);
            if (!v)
                return false;
            bar->setValue(*v);
            return true;
        }
        case TControlKind::Form:
            // "Close": the work a progress dialog watched has ended.
            if (text == QLatin1String("Close")) {
                if (auto* d = qobject_cast<QDialog*>(o))
                    d->accept();
                else if (auto* w = qobject_cast<QWidget*>(o))
                    w->close();
                return true;
            }
            if (text != QLatin1String("Show"))
                return true;
            // A page comes to the front of its host; a dialog shows itself.
            if (o->metaObject()->indexOfMethod("BringToFront()") >= 0) {
                QMetaObject::invokeMethod(o, "BringToFront");
            } else if (auto* w = qobject_cast<QWidget*>(o)) {
                w->show();
                w->raise();
                w->activateWindow();
            }
            return true;
        case TControlKind::Memo:
            static_cast<QPlainTextEdit*>(o)->appendPlainText(text);
            return true;
        case TControlKind::Menu:
            if (text == QLatin1String("Show"))
                static_cast<QMenu*>(o)->menuAction()->setVisible(true);
            else
                static_cast<QMenu*>(o)->menuAction()->setEnabled(TextAsBoolean(text));
            return true;
        case TControlKind::Timer:
            return false;
        case TControlKind::ListView:
        case TControlKind::TreeView:
        case TControlKind::StringGrid:
        case TControlKind::Other:
            if (auto* w = qobject_cast<QWidget*>(o)) {
                if (text == QLatin1String("Show"))
                    w->setVisible(true);
                else
                    w->setEnabled(TextAsBoolean(text));
                return true;
            }
            return false;
    }
    return false;
}

bool ApplyControlColor(QObject* o, const QString& colourName) {
    const auto c = ColorFromName(colourName);
    if (!c)
        return false;
    switch (KindOf(o)) {
        case TControlKind::Edit:
        case TControlKind::MaskedEdit:
        case TControlKind::SpinEdit:
        case TControlKind::CheckBox:
        case TControlKind::FramedCheckBox:
        case TControlKind::RadioButton:
        case TControlKind::FramedRadioButton:
            SetBackground(static_cast<QWidget*>(o), *c);
            return true;
        case TControlKind::Label:
            SetFontColour(static_cast<QWidget*>(o), *c);
            return true;
        default:
            return true;
    }
}

bool ApplyComponentState(QObject* o, const QString& text) {
    const bool on = TextAsBoolean(text);
    switch (KindOf(o)) {
        case TControlKind::ToolbarButton:
            static_cast<QAction*>(o)->setEnabled(on);
            return true;
        case TControlKind::Menu:
            static_cast<QMenu*>(o)->menuAction()->setEnabled(on);
            return true;
        case TControlKind::Timer:
            if (on)
                static_cast<QTimer*>(o)->start();
            else
                static_cast<QTimer*>(o)->stop();
            return true;
        case TControlKind::TreeView:
            static_cast<QWidget*>(o)->setEnabled(on);
            return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------
// Walking a page

std::vector<QObject*> OwnedControls(QWidget* form) {
    std::vector<QObject*> out;
    const auto all = form->findChildren<QObject*>(QString(), Qt::FindChildrenRecursively);
    for (QObject* o : all) {
        const QString name = o->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        if (!o->isWidgetType() && !qobject_cast<QAction*>(o))
            continue;
        out.push_back(o);
    }
    return out;
}

QString DumpControls(QWidget* form) {
    QStringList lines;
    for (QObject* o : OwnedControls(form)) {
        const TControlKind kind = KindOf(o);
        if (kind == TControlKind::Other)
            continue;
        const TControlState s = CopyControlState(o);
        QString line = o->objectName() + QLatin1Char(' ') + QLatin1String(KindName(kind));
        auto quoted = [](const std::string& t) {
            return QLatin1String(" \"") + QString::fromStdString(t) + QLatin1Char('"');
        };
        switch (kind) {
            case TControlKind::CheckBox:
            case TControlKind::FramedCheckBox:
            case TControlKind::RadioButton:
            case TControlKind::FramedRadioButton:
                line += s.Checked ? QLatin1String(" on") : QLatin1String(" off");
                if (!s.Text.empty())
                    line += quoted(s.Text);
                break;
            case TControlKind::SpeedButton:
                line += s.Down ? QLatin1String(" down") : QLatin1String(" up");
                break;
            case TControlKind::ComboBox:
            case TControlKind::ImageComboBox:
                line += QStringLiteral(" #%1").arg(s.ItemIndex) + quoted(s.Text);
                break;
            case TControlKind::StringGrid:
                for (const auto& row : s.Cells) {
                    QStringList cells;
                    for (const auto& c : row)
                        cells << QString::fromStdString(c);
                    line += QLatin1String(" [") + cells.join(QLatin1Char('|')) + QLatin1Char(']');
                }
                break;
            case TControlKind::Shape:
                line += QLatin1Char(' ') + ColorName(static_cast<TShape*>(o)->BrushColor());
                break;
            case TControlKind::Label:
            case TControlKind::Edit:
            case TControlKind::MaskedEdit:
            case TControlKind::SpinEdit:
            case TControlKind::StatusPane:
            case TControlKind::Panel:
                line += quoted(s.Text);
                break;
            default:
                break;
        }
        if (auto* w = qobject_cast<QWidget*>(o)) {
            if (kind == TControlKind::Label && w->testAttribute(Qt::WA_SetPalette))
                line += QLatin1Char(' ') + ColorName(w->palette().color(QPalette::WindowText));
            if (w->font().bold())
                line += QLatin1String(" bold");
        }
        if (!s.Visible)
            line += QLatin1String(" hidden");
        if (!s.Enabled)
            line += QLatin1String(" disabled");
        lines << line;
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// ---------------------------------------------------------------------------
// Firing rules

void OnTextChange(QLineEdit* edit, QObject* context, std::function<void()> handler) {
    QObject::connect(edit, &QLineEdit::textChanged, context, [h = std::move(handler)] { h(); });
}

void OnCheckChange(QCheckBox* box, QObject* context, std::function<void()> handler) {
    QObject::connect(box, &QAbstractButton::toggled, context, [h = std::move(handler)] { h(); });
}

void OnBecomeChecked(QRadioButton* radio, QObject* context, std::function<void()> handler) {
    QObject::connect(radio, &QAbstractButton::toggled, context, [h = std::move(handler)](bool on) {
        if (on)
            h();
    });
}

void OnUserSelect(QComboBox* box, QObject* context, std::function<void()> handler) {
    QObject::connect(box, &QComboBox::activated, context, [h = std::move(handler)] { h(); });
}

void OnPress(QAbstractButton* button, QObject* context, std::function<void()> handler) {
    QObject::connect(button, &QAbstractButton::clicked, context, [h = std::move(handler)] { h(); });
}
