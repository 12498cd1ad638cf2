// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "device/ValueCodec.h"
#include "link/Cp1251.h"
#include "pages/PageBase.h"
#include "session/WriteSteps.h"
#include "ui/IniFile.h"

namespace {

// Takes a settings file from disk into the pages and gathers what speaks against it on the way.
// ReadSettingsFile reads the bytes under a size limit and hands them to ParseSettingsText, which
// brings them to Windows-1251, notes repeated sections and keys, and builds the TIniFile.
// LoadSettingsChecked then loads such an INI into the pages, saves each page back into an INI in
// memory, and compares the two with SameSettingValue. Problems inside the text or its values are
// collected instead of ending the work, so one run can report many of them.
QString Lower(const QString& text) {
    return text.toLower();
}

// A line as an INI reader sees it: a section header, a key with its value,
// or neither (blank, comment, anything without '=').
struct TLine {
    bool header = false;
    QString name;  // the section, or the key
    QString value;
};

// Only the first '=' splits, so "a = b=c" gives the name "a" and the value "b=c". A '[' line
// without a closing bracket and a line that begins with '=' come back with an empty name and
// `header` false, which the caller passes over like a comment.
TLine SplitLine(const QString& line) {
    TLine out;
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return out;
    if (t.startsWith(QLatin1Char('['))) {
        const int end = t.indexOf(QLatin1Char(']'));
        if (end > 0) {
            out.header = true;
            out.name = t.mid(1, end - 1).trimmed();
        }
        return out;
    }
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq > 0) {
        out.name = t.left(eq).trimmed();
        out.value = t.mid(eq + 1).trimmed();
    }
    return out;
}

// The code point is padded to at least four hex digits: 0x3B1 reads U+03B1, while 0x1F600 keeps
// its five.
QString CharName(std::uint32_t cp) {
    const char32_t c = cp;
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(QString::fromUcs4(&c, 1), QString::number(cp, 16).toUpper().rightJustified(4, u'0'));
}

}  // namespace

// A finding about the whole file fills `error` and leaves `ini` null. A finding about one line
// goes into `problems` while the text is still built, so a caller can get a usable INI and
// problems together and has to look at both.
TSettingsFileText ParseSettingsText(const QString& path, const QByteArray& data) {
    TSettingsFileText out;
    QByteArray bytes = data;
    // This comes before the encoding test because UTF-16 stores each Latin letter with a zero
    // byte, so such a file ends here. The byte-order mark only chooses which message is given.
    if (bytes.contains('\0')) {
        out.error = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")
                        ? QStringLiteral("is UTF-16 text; save it as UTF-8 or Windows-1251")
                        : QStringLiteral("holds NUL bytes: it is no text file");
        return out;
    }
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom)
        bytes.remove(0, 3);
    // Pure ASCII reads the same in both encodings, so it leaves `utf8` false and its lines go
    // through unconverted.
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Windows-1251 text beyond ASCII is hardly ever valid UTF-8 as well.
    out.utf8 = bom || (!ascii && IsUtf8(bytes.toStdString()));

    QByteArray text;
    QString section;
    std::map<QString, int> sectionLines;
    std::map<std::pair<QString, QString>, int> keyLines;
    const QList<QByteArray> lines = bytes.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        QByteArray raw = lines[n];
        if (raw.endsWith('\r'))
            raw.chop(1);
        std::string line = raw.toStdString();
        if (out.utf8) {
            std::string converted;
            std::size_t at = 0;
            std::uint32_t bad = 0;
            // A non-zero `bad` is the character that has no place in Windows-1251; zero means the
            // bytes themselves are not valid UTF-8.
            if (!Utf8ToCp1251Exact(line, converted, at, bad)) {
                const TLine l = SplitLine(QString::fromUtf8(raw));
                const QString reason =
                    bad ? QStringLiteral("line %1 holds %2, which Windows-1251 does not have")
                              .arg(n + 1)
                              .arg(CharName(bad))
                        : QStringLiteral("line %1 is not valid UTF-8").arg(n + 1);
                // A header that fails to convert is reported under its own name, because `section`
                // still holds the previous one and changes only further down.
                out.problems.push_back(
                    {l.header ? l.name : section, l.header ? QString() : l.name, l.value, reason});
                // The inexact conversion stands in, so the line stays in the text and the lines
                // after it are still examined.
                converted = Utf8ToCp1251(line);
            }
            line = converted;
        }
        if (n > 0)
            text += '\n';
        text += QByteArray::fromStdString(line);

        // The line is Windows-1251 by now whatever the file held, so this one conversion back
        // serves the duplicate check for both encodings.
        const TLine l = SplitLine(QString::fromStdString(Cp1251ToUtf8(line)));
        if (l.header) {
            section = l.name;
            const auto [it, fresh] = sectionLines.emplace(Lower(section), n + 1);
            if (!fresh)
                out.problems.push_back(
                    {section, QString(), QString(),
                     QStringLiteral("the section is given twice (lines %1 and %2): which one "
                                    "counts is not clear")
                         .arg(it->second)
                         .arg(n + 1)});
        } else if (!l.name.isEmpty()) {
            // Keys above the first header are filed under an empty section name, so they are
            // checked for repeats among themselves.
            const auto [it, fresh] =
                keyLines.emplace(std::pair{Lower(section), Lower(l.name)}, n + 1);
            if (!fresh)
                out.problems.push_back(
                    {section, l.name, l.value,
                     QStringLiteral("is given twice (lines %1 and %2): which value counts is "
                                    "not clear")
                         .arg(it->second)
                         .arg(n + 1)});
        }
    }
    out.ini = std::make_unique<TIniFile>(path, text);
    if (!out.ini->Loaded()) {
        // Dropping the object keeps the rule that a set `error` goes with a null `ini`.
        out.ini.reset();
        out.error = QStringLiteral("is no INI file");
    }
    return out;
}

// The file is opened first and then judged through its descriptor, so the type and size tested
// belong to the very file that is read, even if the path is given to another file in between.
// Failures after the open only set `error` and run on to the single close below.
TSettingsFileText ReadSettingsFile(const QString& path) {
    TSettingsFileText out;
    const QByteArray name = QFile::encodeName(path);
    // Without O_NONBLOCK a FIFO would hold the open until someone writes.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        out.error = QString::fromLocal8Bit(std::strerror(errno));
        return out;
    }
    struct stat st {};
    QByteArray data;
    if (::fstat(fd, &st) != 0) {
        out.error = QString::fromLocal8Bit(std::strerror(errno));
    } else if (!S_ISREG(st.st_mode)) {
        out.error = S_ISDIR(st.st_mode) ? QStringLiteral("is a folder")
                                        : QStringLiteral(
                                              "is no regular file (a FIFO, a device or "
                                              "a socket): it is not read");
    } else if (st.st_size > MaxSettingsFileBytes) {
        out.error = QStringLiteral("is larger than %1 bytes: no settings file is")
                        .arg(MaxSettingsFileBytes);
    } else {
        // One byte more than allowed tells a file that grew meanwhile.
        data.resize(MaxSettingsFileBytes + 1);
        qint64 got = 0;
        // A read may return fewer bytes than asked for, so the loop runs until end of file, an
        // error or a full buffer. A call interrupted by a signal is simply repeated.
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, static_cast<size_t>(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                out.error = QString::fromLocal8Bit(std::strerror(errno));
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        // Cuts the buffer to what arrived, as the unread rest would otherwise reach the parser as
        // NUL bytes and have the file refused.
        data.resize(got);
        if (out.error.isEmpty() && got > MaxSettingsFileBytes)
            out.error = QStringLiteral("is larger than %1 bytes: no settings file is")
                            .arg(MaxSettingsFileBytes);
    }
    ::close(fd);
    if (!out.error.isEmpty())
        return out;
    return ParseSettingsText(path, data);
}

// ---------------------------------------------------------------------------
// The values against the pages

bool SameSettingValue(const TformIncl* page, const QString& key, const QString& a,
                      const QString& b) {
    const QString x = a.trimmed();
    const QString y = b.trimmed();
    if (x == y)
        return true;
    // Only the control named like the key can say how the texts are to be read; without one, texts
    // that differ are different values.
    const QObject* control = page->findChild<QObject*>(key);
    if (!control)
        return false;
    bool okX = false;
    bool okY = false;
    // toInt gives 0 for text that is no number, so the cases below also ask for both flags: "abc"
    // must not pass as an unticked "0".
    const int nx = x.toInt(&okX);
    const int ny = y.toInt(&okY);
    switch (KindOf(control)) {
        case TControlKind::CheckBox:
        case TControlKind::FramedCheckBox:
        case TControlKind::RadioButton:
        case TControlKind::FramedRadioButton:
        case TControlKind::SpeedButton:
            return okX && okY && (nx != 0) == (ny != 0);
        case TControlKind::ComboBox:
        case TControlKind::ImageComboBox:
            return okX && okY && nx == ny;
        default:
            break;
    }
    // Any other kind of control compares by number only when it carries the `number` property; for
    // the rest, the text comparison above was final.
    if (!control->property("number").toBool())
        return false;
    int vx = 0;
    int vy = 0;
    return ParseDecimal(x.toStdString(), vx) && ParseDecimal(y.toStdString(), vy) && vx == vy;
}

namespace {

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

// Works in passes over all pages: check and load, save back, look for missing keys, compare. A
// refusal does not stop a later pass, so the result lists everything found, and the pages are left
// changed either way.
TSettingsLoad LoadSettingsChecked(const std::vector<TformIncl*>& pages, const TIniFile& ini,
                                  const QStringList& used, const TSettingsLoadOptions& options) {
    TSettingsLoad out;
    // Values that CheckIni has already reported are remembered here, so the comparison at the end
    // does not report them a second time.
    std::set<std::pair<QString, QString>> refusedKeys;
    for (TformIncl* page : pages) {
        if (options.fromDefaults)
            page->LoadDefaults();
        for (const TValueProblem& p : page->CheckIni(ini)) {
            out.problems.push_back(p);
            refusedKeys.insert({Lower(p.section), Lower(p.key)});
        }
        page->LoadFromIni(ini);
    }

    // What each page holds now, as it would save it.
    std::vector<std::unique_ptr<TIniFile>> saved;
    // Saving waits until every page has loaded, so that a change one page causes in another is
    // seen in its final state. `saved` runs parallel to `pages`: index i means the same page in
    // both.
    for (TformIncl* page : pages) {
        saved.push_back(std::make_unique<TIniFile>(QString()));
        page->SaveToIni(*saved.back());
    }

    // Keys a page in use writes to the unit: a file without them would
    // send whatever the page held before.
    for (const QString& name : used) {
        // Stays null when no page bears the name; the missing keys are still listed then, with
        // nothing as the value held.
        const TIniFile* held = nullptr;
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i]->objectName().compare(name, Qt::CaseInsensitive) == 0)
                held = saved[i].get();
        // Kept per page, so a missing section gives one problem for the page instead of one for
        // each key in it.
        std::set<QString> missingSections;
        for (const TWriteStep* step : WriteStepsOf(name.toStdString())) {
            for (const TWriteKey& k : step->keys) {
                const QString section = QString::fromStdString(k.section);
                const QString key = QString::fromStdString(k.key);
                if (ini.ValueExists(section, key))
                    continue;
                if (options.allowMissing) {
                    // The null text marks the file's side as absent. The value beside it is what
                    // the page holds now, which is the page default only if `fromDefaults` was
                    // set.
                    out.defaulted.push_back({name,
                                             section,
                                             key,
                                             QString(),
                                             held ? held->ReadString(section, key, {}) : QString(),
                                             {}});
                } else if (!ini.SectionExists(section)) {
                    out.anyMissing = true;
                    if (missingSections.insert(section).second)
                        out.problems.push_back(
                            {section, QString(), QString(),
                             QStringLiteral("the file has no such section; the "
                                            "page writes its keys to the unit")});
                } else {
                    out.anyMissing = true;
                    out.problems.push_back({section, key, QString(),
                                            QStringLiteral("is not in the file; the page writes "
                                                           "it to the unit")});
                }
            }
        }
    }

    // What each page made of the file's values.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        TformIncl* page = pages[i];
        const TIniFile& held = *saved[i];
        for (const QString& section : held.Sections()) {
            const bool own = section.compare(page->objectName(), Qt::CaseInsensitive) == 0;
            for (const QString& key : held.Keys(section)) {
                // The page's own switches (the channel kinds offered, the
                // points interval) are its state, not the unit's values.
                if (own && !page->findChild<QObject*>(key))
                    continue;
                // Absent keys were dealt with in the pass above, and refused ones already have
                // their problem.
                if (!ini.ValueExists(section, key) ||
                    refusedKeys.count({Lower(section), Lower(key)}))
                    continue;
                const QString given = ini.ReadString(section, key, {});
                const QString made = held.ReadString(section, key, {});
                if (SameSettingValue(page, key, given, made))
                    continue;
                // A field the unit is not sent (the points interval switched
                // off) may come empty and be filled in by the page.
                const auto* widget = page->findChild<QWidget*>(key);
                // isVisibleTo asks whether the field would show if the page did, so the answer
                // holds even while the page itself is not on screen.
                if (given.trimmed().isEmpty() && widget && !widget->isVisibleTo(page))
                    continue;
                // Each change lands in one list only. The page's rule is asked first, so a change
                // it explains becomes a note and does not refuse the file, with or without
                // `normalise`.
                const QString rule = page->RuleNote(section, key, given, made);
                TFileValueChange change{page->objectName(), section, key, given, made, rule};
                if (!rule.isEmpty())
                    out.ruleChanges.push_back(change);
                else if (options.normalise)
                    out.normalised.push_back(change);
                else {
                    out.anyChanged = true;
                    out.problems.push_back(
                        {section, key, given,
                         QStringLiteral("the page makes %1 of it").arg(Quoted(made.trimmed())),
                         made.trimmed()});
                }
            }
        }
    }
    return out;
}
