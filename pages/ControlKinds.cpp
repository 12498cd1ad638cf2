// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/ControlKinds.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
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
#include "pages/ControlAdapter.h"
#include "pages/Shape.h"
#include "session/PageRules.h"
#include "ui/IniFile.h"

// What each kind does lives in its adapter (ControlAdapter.h); this file
// tells the kinds apart and hands each operation to the kind's adapter.

namespace {

// Works out a control's kind from its Qt class and its `kind` property, then passes the page
// operations, checks, snapshot and output elements on to that kind's adapter. Nothing is
// remembered between calls; where an adapter leaves a function empty, the operation here settles
// the result itself. Colour names and truth values are converted here before an adapter sees them.
// OwnedControls collects the named controls of a page, from which DumpControls builds its text,
// and the On* helpers at the end tie page handlers to Qt signals.
QString KindProperty(const QObject* o) {
    return o->property("kind").toString();
}

bool IsSpeedButton(const QObject* o) {
    return qobject_cast<const QAbstractButton*>(o) && KindProperty(o) == QLatin1String("speed");
}

// The kind is worked out anew on each call, so a changed `kind` property or input mask counts from
// the next operation on.
const TControlAdapter& Adapter(const QObject* o) {
    return AdapterOf(KindOf(o));
}

}  // namespace

// ---------------------------------------------------------------------------
// Telling kinds apart

TControlKind KindOf(const QObject* o) {
    // A null object counts as Other, so the operations below reach the adapter of Other with it.
    if (!o)
        return TControlKind::Other;
    const QString k = KindProperty(o);
    // A page may be of any widget class, so the property is asked before the class tests. Dialogs
    // and main windows are also recognised without it, at the end.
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
    // An input mask is enough to make an edit a masked one, even when the property is not set.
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
    // Has to come before the tool button and push button tests, which would claim a speed button
    // by its class. Check boxes and radio buttons are already settled above, whatever their
    // property says.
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

QString HintOf(const QObject* control) {
    return control->property("hint").toString();
}

// ---------------------------------------------------------------------------
// Texts and colours

bool TextAsBoolean(const QString& text) {
    // The words are tried first, then the number: "TRUE" and "-1" are true, "0" and an empty text
    // are false. Callers cannot tell an unknown text from a real false; HintBoolean keeps the two
    // apart.
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (auto n = t3kind::Decimal(text))
        return *n != 0;
    return false;
}

std::optional<bool> HintBoolean(const QString& hint) {
    const QString h = hint.toUpper();
    if (h == QLatin1String("TRUE"))
        return true;
    if (h == QLatin1String("FALSE"))
        return false;
    // Upper-casing leaves digits and signs as they are, so the number can be read from the changed
    // text.
    if (auto n = t3kind::Decimal(h))
        return *n != 0;
    return std::nullopt;
}

namespace {

struct TNamedColour {
    const char* name;
    QRgb rgb;
};

// Read in both directions, by name in ColorFromName and by value in ColorName. Names and values
// must each stay unique, or a colour would not come back under the name it was given.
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
    // Nine characters are the "$" and eight hex digits; shorter forms such as "$FF" are refused.
    if (name.size() == 9 && name.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        const uint v = name.mid(1).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        // Red is the lowest byte, the reverse of QRgb. "$00FF8000" gives red 0, green 128 and blue
        // 255; the top byte is ignored.
        return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                      static_cast<int>((v >> 16) & 0xFF));
    }
    return std::nullopt;
}

QString ColorName(const QColor& colour) {
    for (const auto& c : NamedColours)
        if (colour.rgb() == c.rgb)
            return QString::fromLatin1(c.name);
    // Packs the bytes in the order ColorFromName unpacks them. Red 255, green 128, blue 0 has no
    // name in the table and becomes "$000080FF", padded with zeros to eight digits. Alpha plays no
    // part.
    const uint v = static_cast<uint>(colour.red()) | (static_cast<uint>(colour.green()) << 8) |
                   (static_cast<uint>(colour.blue()) << 16);
    return QStringLiteral("$%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

// ---------------------------------------------------------------------------
// The five page operations

void ClearControlValue(QObject* o) {
    if (const auto clear = Adapter(o).clear)
        clear(o);
}

void ClearControlMarks(QObject* o) {
    if (const auto clearMarks = Adapter(o).clearMarks)
        clearMarks(o);
}

bool LoadControlDefault(QObject* o) {
    const auto loadDefault = Adapter(o).loadDefault;
    // A kind without a default loader counts as loaded, so false always comes from a loader that
    // refused the hint.
    return !loadDefault || loadDefault(o, HintOf(o));
}

void SaveControl(QObject* o, TIniFile& ini, const QString& section) {
    // The object name is the key in the settings file, here and in LoadControl and CheckIniValue.
    // Renaming a control cuts it off from values already saved.
    if (const auto save = Adapter(o).save)
        save(o, ini, section, o->objectName());
}

void LoadControl(QObject* o, const TIniFile& ini, const QString& section) {
    if (const auto load = Adapter(o).load)
        load(o, ini, section, o->objectName());
}

// ---------------------------------------------------------------------------
// Checks before values go out

namespace {

// A control without the property gives an invalid variant, which reads as false.
bool IsNumberField(const QObject* o) {
    return o->property("number").toBool();
}

// A whole number as the unit's writes take it.
bool WholeNumber(const QString& text) {
    int value = 0;
    // Only whether the parse succeeds matters; the number itself is dropped.
    return ParseDecimal(text.toStdString(), value);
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
        // The flags tell whether a limit is set and is a number, so each one works alone. Both
        // limits are inclusive: with 1 and 10 set, 0 "lies outside 1 to 10"; with only the minimum
        // set, it "is below 1".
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
    // Tab and line feed lie below 0x20 and are refused, while a space, 0x20 itself, passes.
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("holds a control character, which no command line carries");
    // With no `textForm`, or one not named here, the reason stays empty and the text is accepted.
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
    const auto check = Adapter(o).check;
    // A key the file lacks is no problem, and neither is a value whose kind has no check.
    if (!check || !ini.ValueExists(section, key))
        return std::nullopt;
    const QString value = ini.ReadString(section, key, QString());
    const QString reason = check(o, value);
    if (reason.isEmpty())
        return std::nullopt;
    // `made` keeps its empty default here.
    return TValueProblem{section, key, value, reason};
}

QString SendProblem(QObject* o, QWidget* form) {
    auto* edit = qobject_cast<QLineEdit*>(o);
    // Both tests look only as far up as the form. A field on a page not shown at the moment is
    // still checked, while one inside a hidden or disabled group box is skipped.
    if (!edit || !IsNumberField(o) || !edit->isVisibleTo(form) || !edit->isEnabledTo(form))
        return {};
    // EditValueProblem lets an empty number field pass, so the text has to be parsed here first.
    if (!WholeNumber(edit->text()))
        return QStringLiteral("is no whole number");
    // The limits are applied to plain edits only; a masked edit is done once its text parses.
    return KindOf(o) == TControlKind::Edit ? EditValueProblem(o, edit->text()) : QString();
}

// ---------------------------------------------------------------------------
// The snapshot

void CommitPendingEdit(QObject* o) {
    if (const auto commit = Adapter(o).commitPending)
        commit(o);
}

TControlState CopyControlState(QObject* o) {
    TControlState s;
    if (auto* w = qobject_cast<QWidget*>(o)) {
        // These read the control's own state, not what its parents impose: a control inside a
        // disabled group still counts as enabled. An object that is neither widget nor action
        // keeps the defaults of TControlState.
        s.Visible = !w->isHidden();
        s.Enabled = !w->testAttribute(Qt::WA_ForceDisabled);
    } else if (auto* a = qobject_cast<QAction*>(o)) {
        s.Visible = a->isVisible();
        s.Enabled = a->isEnabled();
    }
    // Called last, so the adapter receives a state whose common part is already filled in.
    if (const auto copy = Adapter(o).copy)
        copy(o, s);
    return s;
}

// ---------------------------------------------------------------------------
// Output elements

bool ApplyControlText(QObject* o, const QString& text) {
    const auto apply = Adapter(o).applyText;
    return apply && apply(o, text);
}

bool ApplyControlColor(QObject* o, const QString& colourName) {
    // The name is converted before the adapter is looked up, so an unknown colour is false for
    // every kind. A known one is true even where the kind shows no colour.
    const auto c = ColorFromName(colourName);
    if (!c)
        return false;
    if (const auto apply = Adapter(o).applyColour)
        apply(o, *c);
    return true;
}

bool ApplyComponentState(QObject* o, const QString& text) {
    const auto apply = Adapter(o).applyState;
    // Here a kind without the function gives false, unlike with colours. The text cannot fail,
    // since TextAsBoolean turns anything unknown into false.
    if (!apply)
        return false;
    apply(o, TextAsBoolean(text));
    return true;
}

// ---------------------------------------------------------------------------
// Walking a page

std::vector<QObject*> OwnedControls(QWidget* form) {
    std::vector<QObject*> out;
    // The search covers all levels below the form but not the form itself.
    const auto all = form->findChildren<QObject*>(QString(), Qt::FindChildrenRecursively);
    for (QObject* o : all) {
        const QString name = o->objectName();
        // Qt names inner parts with this prefix, such as "qt_spinbox_lineedit" in a spin box.
        // Without the test they would be handled as controls of the page.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        // Leaves out layouts, button groups and timers, so a timer gets no line in DumpControls
        // even though it has a kind.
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
        // Drops named widgets that only hold others, such as a plain QWidget.
        if (kind == TControlKind::Other)
            continue;
        const TControlState s = CopyControlState(o);
        QString line = o->objectName() + QLatin1Char(' ') + QLatin1String(KindName(kind));
        if (const auto dump = AdapterOf(kind).dump)
            dump(o, s, line);
        // Only departures from the usual state add a word, after the adapter's own part. A
        // visible, enabled control in a normal font gets none.
        if (auto* w = qobject_cast<QWidget*>(o); w && w->font().bold())
            line += QLatin1String(" bold");
        if (!s.Visible)
            line += QLatin1String(" hidden");
        if (!s.Enabled)
            line += QLatin1String(" disabled");
        lines << line;
    }
    // The last line ends with a line break too; a page without controls gives a single line break.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// ---------------------------------------------------------------------------
// Firing rules

void OnTextChange(QLineEdit* edit, QObject* context, std::function<void()> handler) {
    // Qt removes the connection when either the edit or the context goes, so whatever the handler
    // uses must live at least as long as the context. The same holds for the helpers below.
    QObject::connect(edit, &QLineEdit::textChanged, context, [h = std::move(handler)] { h(); });
}

void OnCheckChange(QCheckBox* box, QObject* context, std::function<void()> handler) {
    QObject::connect(box, &QAbstractButton::toggled, context, [h = std::move(handler)] { h(); });
}

void OnBecomeChecked(QRadioButton* radio, QObject* context, std::function<void()> handler) {
    // The button that loses its check in a group sends toggled as well, with false. Without the
    // test its handler would also run.
    QObject::connect(radio, &QAbstractButton::toggled, context, [h = std::move(handler)](bool on) {
        if (on)
            h();
    });
}

void OnUserSelect(QComboBox* box, QObject* context, std::function<void()> handler) {
    // Qt also sends activated when the user picks the item already chosen, so a handler may run
    // with nothing changed.
    QObject::connect(box, &QComboBox::activated, context, [h = std::move(handler)] { h(); });
}

void OnPress(QAbstractButton* button, QObject* context, std::function<void()> handler) {
    // A checkable button has already taken its new state when clicked arrives, so the handler can
    // read it.
    QObject::connect(button, &QAbstractButton::clicked, context, [h = std::move(handler)] { h(); });
}
