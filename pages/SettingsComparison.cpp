// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/SettingsComparison.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <map>
#include <tuple>

#include "pages/ControlKinds.h"
#include "pages/PageBase.h"
#include "pages/SettingsFile.h"
#include "session/SettingsOutcome.h"
#include "session/Targets.h"
#include "session/WriteSteps.h"
#include "ui/IniFile.h"
#include "ui/SessionTexts.h"

namespace {

const char* const Context = "TSettingsComparison";

// The constants below hold source texts that QT_TRANSLATE_NOOP merely marks. They are translated
// here at each use, so they follow the current language. Their context string must equal Context
// or the lookup finds nothing.
QString Tr(const char* text) {
    return QCoreApplication::translate(Context, text);
}

// Indexed by a write tie's `rule`, so the order of these texts must match the rule numbers in
// WriteTies().
const char* const TieReasons[] = {
    QT_TRANSLATE_NOOP("TSettingsComparison",
                      "каналы тревожных номеров и SMS следуют за переключателем GPRS: "
                      "страница записывается целиком"),
    QT_TRANSLATE_NOOP("TSettingsComparison",
                      "режим работы записывается с событиями для флагов и "
                      "параметрами режимов: страница записывается целиком"),
    QT_TRANSLATE_NOOP("TSettingsComparison",
                      "диспетчерская связь следует за переключателем инженерных номеров: "
                      "страница записывается целиком"),
};
const char* const NoNumberLeft = QT_TRANSLATE_NOOP(
    "TSettingsComparison",
    "в файле нет ни одного инженерного номера, и переключатель уходит выключенным: "
    "страница записывается целиком");
const char* const WithItsPage =
    QT_TRANSLATE_NOOP("TSettingsComparison", "уходит со всей страницей");
const char* const PageMakes =
    QT_TRANSLATE_NOOP("TSettingsComparison", "в файле «%1», страница делает из него «%2»");
const char* const NotInFile =
    QT_TRANSLATE_NOOP("TSettingsComparison", "нет в файле, страница берёт «%1»");
const char* const NotWritten = QT_TRANSLATE_NOOP(
    "TSettingsComparison", "запись страницы его не меняет: его ставят кнопки страницы");
const char* const Unknown = QT_TRANSLATE_NOOP("TSettingsComparison", "неизвестен");
const char* const UnknownNote =
    QT_TRANSLATE_NOOP("TSettingsComparison",
                      "записан с другим ключом реестра: не сравнивается и не записывается, "
                      "в блоке остаётся свой");
const char* const Yes = QT_TRANSLATE_NOOP("TSettingsComparison", "да");
const char* const No = QT_TRANSLATE_NOOP("TSettingsComparison", "нет");
const char* const Columns[] = {
    "",
    QT_TRANSLATE_NOOP("TSettingsComparison", "Страница"),
    QT_TRANSLATE_NOOP("TSettingsComparison", "Параметр"),
    QT_TRANSLATE_NOOP("TSettingsComparison", "Блок"),
    QT_TRANSLATE_NOOP("TSettingsComparison", "Файл"),
    QT_TRANSLATE_NOOP("TSettingsComparison", "Примечание"),
};

// The same eight characters for any secret, so the length of a password doesn't show.
const QString Mask = QStringLiteral("********");
const QString DiffersMark = QStringLiteral("≠");

using TKey = std::tuple<QString, QString, QString>;  // page, section, key (lower case)

// The page name keeps its letter case: PageSettings takes it from the page's object name, so both
// lists spell it alike.
TKey KeyOf(const TPageSetting& s) {
    return {s.page, s.section.toLower(), s.key.toLower()};
}

// A value as the page shows it: a tick as yes or no, a list's index as its
// item, a text as it is.
QString Shown(const TformIncl* page, const QString& key, const QString& value) {
    const QObject* control = page->findChild<QObject*>(key);
    if (!control)
        return value.trimmed();
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    switch (KindOf(control)) {
        case TControlKind::CheckBox:
        case TControlKind::FramedCheckBox:
        case TControlKind::RadioButton:
        case TControlKind::FramedRadioButton:
        case TControlKind::SpeedButton:
            // A tick is kept as a number: "0" gives no and other numbers yes. A text that is no
            // number is shown unchanged.
            return ok ? Tr(n != 0 ? Yes : No) : value;
        case TControlKind::ComboBox:
        case TControlKind::ImageComboBox: {
            const auto* box = qobject_cast<const QComboBox*>(control);
            // The index must lie within the list: with five items "2" shows the third, while "-1"
            // or "7" falls through and is shown as the raw text.
            if (ok && box && n >= 0 && n < box->count())
                return box->itemText(n);
            return value;
        }
        default:
            return value.trimmed();
    }
}

const TformIncl* PageNamed(const std::vector<TformIncl*>& pages, const QString& name) {
    return FindPage(pages, name);
}

// The write steps of a page that carry `key` of `section`.
std::vector<const TWriteStep*> StepsOf(const std::string& page, const QString& section,
                                       const QString& key) {
    // A step with two matching keys would be listed twice. The callers just test the list for
    // being empty or insert its commands into a set, so this does no harm.
    std::vector<const TWriteStep*> out;
    for (const TWriteStep* step : WriteStepsOf(page))
        for (const TWriteKey& k : step->keys)
            if (section.compare(QString::fromStdString(k.section), Qt::CaseInsensitive) == 0 &&
                key.compare(QString::fromStdString(k.key), Qt::CaseInsensitive) == 0)
                out.push_back(step);
    return out;
}

}  // namespace

std::vector<THeldSetting> HeldSettings(const std::vector<TformIncl*>& pages) {
    std::vector<THeldSetting> out;
    for (TformIncl* page : pages) {
        for (const TPageSetting& s : PageSettings({page})) {
            // Leaves out the page's own state, by the same test as PagesStateKeys. A key without a
            // control but in another section is kept as a unit value.
            if (!s.control && s.section.compare(s.page, Qt::CaseInsensitive) == 0)
                continue;
            THeldSetting h;
            h.setting = s;
            h.shown = Shown(page, s.key, s.value);
            h.caption = page->SettingCaption(s.section, s.key);
            const auto* widget = s.control ? page->findChild<QWidget*>(s.key) : nullptr;
            // isVisibleTo asks whether the widget would show if the page did, so pages that are
            // never opened still give the right answer. A value without a widget counts as in use.
            h.inUse = !widget || widget->isVisibleTo(page);
            out.push_back(h);
        }
    }
    return out;
}

// Not a plain read: the marks are cleared on the pages themselves, and this must come before
// HeldSettings takes the values.
std::vector<THeldSetting> SentSettings(const std::vector<TformIncl*>& pages) {
    for (TformIncl* page : pages)
        page->ClearMarks();
    return HeldSettings(pages);
}

bool TSettingsComparison::Differs() const {
    for (const TComparedSetting& r : rows)
        if (r.differs)
            return true;
    return false;
}

std::set<std::string> TSettingsComparison::Commands() const {
    std::set<std::string> out;
    for (const TPageWrite& w : writes)
        out.insert(w.commands.begin(), w.commands.end());
    return out;
}

// In the order of `writes`, which is the order the pages first appear among the unit's settings.
std::vector<std::string> TSettingsComparison::Pages() const {
    std::vector<std::string> out;
    for (const TPageWrite& w : writes)
        out.push_back(w.page);
    return out;
}

// Compares three values for each setting: the unit's, the file's text, and the one the pages made
// of the file (`sent`), which is what a write would send. The rows come first, since the later
// passes read their `write` flags: the ties and the phones rule decide which pages go out whole,
// and the last loop then gathers the commands and completes the notes.
TSettingsComparison CompareWithFile(const std::vector<THeldSetting>& unit,
                                    const std::vector<THeldSetting>& sent, const TIniFile& file,
                                    const std::vector<TformIncl*>& pages,
                                    const QStringList& unknown) {
    // Points into `sent`, so that vector must stay unchanged while the rows are built. The last of
    // two equal keys wins.
    std::map<TKey, const THeldSetting*> made;
    for (const THeldSetting& h : sent)
        made[KeyOf(h.setting)] = &h;

    TSettingsComparison out;
    std::vector<QString> order;  // the pages, as they come
    for (const THeldSetting& u : unit) {
        const TPageSetting& s = u.setting;
        const TformIncl* page = PageNamed(pages, s.page);
        const auto it = made.find(KeyOf(s));
        // A field the unit's build or the points-interval switch hides is
        // neither read nor written.
        if (!page || it == made.end() || !u.inUse)
            continue;
        // Compares with the last page alone, so the settings of one page must stand together in
        // `unit`, as HeldSettings delivers them. Otherwise a page would be listed, and written,
        // twice.
        if (order.empty() || order.back() != s.page)
            order.push_back(s.page);
        const THeldSetting& m = *it->second;
        TComparedSetting r;
        r.page = s.page;
        r.section = s.section;
        r.key = s.key;
        r.caption = u.caption;
        r.unit = s.value;
        r.unitShown = u.shown;
        r.made = m.setting.value;
        r.madeShown = m.shown;
        r.secret = IsGprsPassword(s.page, s.key);
        // For a key the file lacks, `file` stays a null string, which ShownFileValue turns into a
        // dash.
        const bool inFile = file.ValueExists(s.section, s.key);
        if (inFile) {
            r.file = file.ReadString(s.section, s.key, {});
            // Where the file's text and the made value count as the same, the made wording is
            // shown, so one value doesn't appear in two spellings.
            r.fileShown = SameSettingValue(page, s.key, r.file, r.made)
                              ? m.shown
                              : Shown(page, s.key, r.file);
        }
        const QString own = inFile ? r.file : r.made;
        // A row differs if the unit's value departs from the file's or from the made one. With 5
        // in the unit, 7 in the file and 5 made by the page, the row differs although nothing
        // would be sent.
        r.differs = !(SameSettingValue(page, s.key, r.unit, own) &&
                      SameSettingValue(page, s.key, r.unit, r.made));
        const bool sendsOther = !SameSettingValue(page, s.key, r.unit, r.made);
        const bool hasStep = !StepsOf(s.page.toStdString(), s.section, s.key).empty();
        // Follows the made value alone: unit 5, file 5, made 7 is a write, unit 5, file 7, made 5
        // is not. A setting that no write step carries can't be written either way.
        r.write = sendsOther && hasStep;
        // Notes are composed before anyone chooses whether to show secrets, so passwords in them
        // are masked regardless. An empty value stays empty.
        auto masked = [&](const QString& v) { return r.secret && !v.isEmpty() ? Mask : v; };
        r.changedByPage = inFile && !SameSettingValue(page, s.key, r.file, r.made);
        if (r.changedByPage)
            r.note = Tr(PageMakes).arg(masked(r.fileShown), masked(r.madeShown));
        else if (!inFile && r.differs)
            r.note = Tr(NotInFile).arg(masked(r.madeShown));
        // Replaces a note set just above: that no write changes the setting matters more than
        // where its value came from.
        if (r.differs && !hasStep)
            r.note = Tr(NotWritten);
        // Entries have the form "section/key", as PagesStateKeys builds them. This comes last so
        // that it overrides all that was worked out above.
        if (unknown.contains(s.section + u'/' + s.key, Qt::CaseInsensitive)) {
            // Whatever the file's copy holds, it is not the value recorded.
            r.unknown = true;
            r.file = QString();
            r.fileShown = Tr(Unknown);
            // The made value becomes the unit's own, so a phone number of unknown value still
            // counts as a number left in the check further down.
            r.made = r.unit;
            r.madeShown = r.unitShown;
            r.differs = r.write = r.changedByPage = false;
            r.note = Tr(UnknownNote);
        }
        out.rows.push_back(r);
    }

    // Which pages go out whole, and why.
    std::map<QString, QString> whole;
    // Tells whether a setting is about to be written, by page and key; the section isn't compared.
    // It reads the finished rows, so it is of use only after the loop above.
    auto writes = [&](const std::string& page, const std::string& key) {
        for (const TComparedSetting& r : out.rows)
            if (r.write && r.page.toStdString() == page &&
                r.key.compare(QString::fromStdString(key), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // A tie names a page and the keys, perhaps on other pages, whose change sends that page whole.
    // The first tie that applies gives the reason; later ones for the same page are skipped, as
    // are pages without rows.
    for (const TWriteTie& tie : WriteTies()) {
        const QString page = QString::fromStdString(tie.page);
        if (whole.count(page) || std::find(order.begin(), order.end(), page) == order.end())
            continue;
        for (const TWriteTie::TTiedKey& k : tie.keys)
            if (writes(k.page, k.key.key)) {
                whole[page] = Tr(TieReasons[tie.rule]);
                break;
            }
        if (!whole.count(page))
            continue;
        // A value on another page that sends this one whole says so on its
        // own row (the GPRS switch, for the events page).
        for (TComparedSetting& r : out.rows)
            for (const TWriteTie::TTiedKey& k : tie.keys)
                if (r.write && r.page.toStdString() == k.page && k.page != tie.page &&
                    r.key.compare(QString::fromStdString(k.key.key), Qt::CaseInsensitive) == 0) {
                    const QString why = QStringLiteral("%1 («%2»)")
                                            .arg(whole[page], t3text::Shown(PageCaption(tie.page)));
                    // Appended, so that a note on how the page changed the file's value survives.
                    r.note = r.note.isEmpty() ? why : r.note + QStringLiteral("; ") + why;
                }
    }
    // The phones writer turns the switch off when no number is left.
    const QString phones = QString::fromLatin1(t3target::PagePhones);
    // Rows outside the section named after the page are taken as the numbers. If the unit holds
    // one number and the file leaves it empty, a number is written and none is left, so the page
    // goes whole. If the unit had none to begin with, nothing is written and the rule doesn't
    // apply.
    if (!whole.count(phones)) {
        bool numberWritten = false;
        bool anyNumber = false;
        for (const TComparedSetting& r : out.rows)
            if (r.page == phones && r.section.compare(phones, Qt::CaseInsensitive) != 0) {
                numberWritten = numberWritten || r.write;
                anyNumber = anyNumber || !r.made.trimmed().isEmpty();
            }
        if (numberWritten && !anyNumber)
            whole[phones] = Tr(NoNumberLeft);
    }

    for (const QString& page : order) {
        TPageWrite w;
        w.page = page.toStdString();
        const auto tied = whole.find(page);
        if (tied != whole.end()) {
            w.whole = tied->second;
            // A whole page sends the commands of all its steps, changed or not. Otherwise the loop
            // below adds just the steps that carry a changed setting. The set keeps a command
            // shared by several settings from being listed twice.
            for (const TWriteStep* step : WriteStepsOf(w.page))
                w.commands.insert(step->command);
        }
        for (TComparedSetting& r : out.rows) {
            if (r.page != page)
                continue;
            if (r.write)
                for (const TWriteStep* step : StepsOf(w.page, r.section, r.key))
                    w.commands.insert(step->command);
            // From here on only the notes of a whole page are completed. A row without a write
            // step is left alone, since it doesn't travel with the page.
            if (w.whole.isEmpty() || StepsOf(w.page, r.section, r.key).empty())
                continue;
            if (r.write)
                r.note = r.note.isEmpty() ? w.whole : r.note + QStringLiteral("; ") + w.whole;
            else if (r.note.isEmpty())
                r.note = Tr(WithItsPage);
        }
        // A page with no command to send gets no entry, so Pages() and Commands() speak of real
        // writes.
        if (!w.commands.empty())
            out.writes.push_back(w);
    }
    return out;
}

QStringList ComparisonColumns() {
    QStringList out;
    // The first column, for the difference mark, has an empty heading, which is not passed to the
    // translator.
    for (const char* c : Columns)
        out << (c[0] ? Tr(c) : QString());
    return out;
}

// An empty password is shown as empty even when masked, so the reader can tell that none is set.
QString ShownUnitValue(const TComparedSetting& row, bool showSecrets) {
    return row.secret && !showSecrets && !row.unit.isEmpty() ? Mask : row.unitShown;
}

QString ShownFileValue(const TComparedSetting& row, bool showSecrets) {
    // Must come before the null test: an unknown row has a null `file` too and would show a dash
    // in place of its text.
    if (row.unknown)
        return row.fileShown;
    if (row.file.isNull())
        return QStringLiteral("—");
    return row.secret && !showSecrets && !row.file.isEmpty() ? Mask : row.fileShown;
}

QStringList ComparisonTable(const TSettingsComparison& comparison, bool showSecrets,
                            bool onlyDifferences) {
    std::vector<QStringList> cells{ComparisonColumns()};
    for (const TComparedSetting& r : comparison.rows) {
        // Unknown rows have `differs` cleared, so they need their own test to stay in a table of
        // differences.
        if (onlyDifferences && !r.differs && !r.unknown)
            continue;
        cells.push_back({r.differs ? DiffersMark : QString(),
                         t3text::Shown(PageCaption(r.page.toStdString())), r.caption,
                         ShownUnitValue(r, showSecrets), ShownFileValue(r, showSecrets), r.note});
    }
    // Each column is as wide as its longest cell, heading included, measured in QString
    // characters: "Блок" above "100" gives a width of 4. The heading row is there even without
    // settings, so front() is valid.
    std::vector<int> widths(cells.front().size(), 0);
    for (const QStringList& row : cells)
        for (int c = 0; c < row.size(); ++c)
            widths[static_cast<std::size_t>(c)] =
                std::max(widths[static_cast<std::size_t>(c)], static_cast<int>(row[c].size()));
    QStringList out;
    for (const QStringList& row : cells) {
        QString line;
        for (int c = 0; c < row.size(); ++c) {
            if (c > 0)
                line += QStringLiteral("  ");
            // The last column isn't padded, as nothing follows it to line up.
            line += c + 1 < row.size() ? row[c].leftJustified(widths[static_cast<std::size_t>(c)])
                                       : row[c];
        }
        // An empty note would otherwise leave the separator and the padding of the cells before it
        // at the end of the line.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out << line;
    }
    return out;
}
