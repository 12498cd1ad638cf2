// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file round trip over every page the window creates: save,
// change everything, load, and compare every control. Pages are walked
// generically, so a page that lands later is covered as it lands.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <map>
#include <set>

#include "PagesTestKit.h"
#include "tests/support/PageTestHost.h"

namespace {

// "0050" -> "0051", "99" -> "100"; nothing for a text that is not digits.
std::optional<QString> NextNumber(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text)
        if (!c.isDigit())
            return std::nullopt;
    return QString::number(text.toLongLong() + 1).rightJustified(text.size(), QLatin1Char('0'));
}

// The key that groups exclusive buttons: their button group or, for
// auto-exclusive ones, their parent; null for a button on its own.
const QObject* ExclusiveGroup(const QAbstractButton* b) {
    if (b->group() && b->group()->exclusive())
        return b->group();
    if (b->autoExclusive())
        return b->parent();
    return nullptr;
}

// Moves every control a page saves away from its state: numbers go up by
// one, other texts become empty and empty ones get a Cyrillic text, boxes
// flip, each exclusive group checks another of its buttons, lists take the
// next item and editable grid cells a text of their own.
void ChangeEverything(TformIncl* page) {
    std::set<const QObject*> groupsMoved;
    for (QObject* o : OwnedControls(page)) {
        const QString name = o->objectName();
        switch (KindOf(o)) {
            case TControlKind::Edit: {
                auto* e = static_cast<QLineEdit*>(o);
                if (auto next = NextNumber(e->text()))
                    e->setText(*next);
                else
                    e->setText(e->text().isEmpty() ? QStringLiteral("Тест ") + name : QString());
                break;
            }
            case TControlKind::MaskedEdit: {
                auto* e = static_cast<QLineEdit*>(o);
                if (auto next = NextNumber(e->text()))
                    e->setText(*next);
                break;
            }
            case TControlKind::SpinEdit: {
                auto* s = static_cast<QSpinBox*>(o);
                s->setValue(s->value() < s->maximum() ? s->value() + 1 : s->minimum());
                break;
            }
            case TControlKind::CheckBox:
            case TControlKind::FramedCheckBox:
            case TControlKind::RadioButton:
            case TControlKind::FramedRadioButton:
            case TControlKind::SpeedButton: {
                auto* b = static_cast<QAbstractButton*>(o);
                const QObject* group = ExclusiveGroup(b);
                if (!group) {
                    b->setChecked(!b->isChecked());
                } else if (!b->isChecked() && !groupsMoved.count(group)) {
                    b->setChecked(true);
                    groupsMoved.insert(group);
                }
                break;
            }
            case TControlKind::ComboBox:
            case TControlKind::ImageComboBox: {
                auto* box = static_cast<QComboBox*>(o);
                if (box->count() > 1)
                    box->setCurrentIndex((box->currentIndex() + 1) % box->count());
                break;
            }
            case TControlKind::StringGrid: {
                auto* g = static_cast<QTableWidget*>(o);
                if (!g->isEnabled() || g->editTriggers() == QAbstractItemView::NoEditTriggers)
                    break;
                for (int r = 0; r < g->rowCount(); ++r)
                    for (int c = 0; c < g->columnCount(); ++c) {
                        auto* item = g->item(r, c);
                        if (!item)
                            g->setItem(r, c, item = new QTableWidgetItem);
                        item->setText(QStringLiteral("+7 %1-%2 ж").arg(r).arg(c));
                    }
                break;
            }
            default:
                break;
        }
    }
}

std::map<QString, QString> Dumps(const TPageSetFixture& set) {
    std::map<QString, QString> out;
    for (TformIncl* p : set.pages)
        out[p->objectName()] = DumpControls(p);
    return out;
}

void SaveAll(const TPageSetFixture& set, const QString& path) {
    TIniFile ini(path);
    for (TformIncl* p : set.pages)
        p->SaveToIni(ini);
    ASSERT_TRUE(ini.Save(TFileAccess::NewPrivate));
}

void LoadAll(const TPageSetFixture& set, const QString& path) {
    const TIniFile ini(path);
    for (TformIncl* p : set.pages)
        p->LoadFromIni(ini);
}

}  // namespace

TEST(PageSet, SettingsFileRestoresEveryControlOfEveryPage) {
    TTempFiles files;
    const QString path = files.Path(QStringLiteral("settings.ini"));
    TPageSetFixture set;
    ASSERT_EQ(set.pages.size(), 7u);
    for (TformIncl* p : set.pages)
        p->LoadDefaults();
    for (TformIncl* p : set.pages)
        ChangeEverything(p);
    const auto saved = Dumps(set);
    SaveAll(set, path);

    for (TformIncl* p : set.pages)
        ChangeEverything(p);
    const auto changed = Dumps(set);
    for (TformIncl* p : set.pages) {
        const QString& name = p->objectName();
        // A page without values of its own (the flags) has nothing to change.
        if (saved.at(name).contains(QStringLiteral(" edit ")) ||
            saved.at(name).contains(QStringLiteral(" check "))) {
            EXPECT_NE(changed.at(name), saved.at(name)) << name.toStdString() << " did not change";
        }
    }

    LoadAll(set, path);
    const auto loaded = Dumps(set);
    for (TformIncl* p : set.pages) {
        SCOPED_TRACE(p->objectName().toStdString());
        EXPECT_EQ(loaded.at(p->objectName()), saved.at(p->objectName()));
    }

    // A program starting with that file shows the same.
    TPageSetFixture fresh;
    LoadAll(fresh, path);
    const auto started = Dumps(fresh);
    for (TformIncl* p : fresh.pages) {
        SCOPED_TRACE(p->objectName().toStdString());
        EXPECT_EQ(started.at(p->objectName()), saved.at(p->objectName()));
    }
}

// Every length limit of the pages limits typing only. Qt's maximum length
// would also cut a text the program sets, so a long value from the unit or
// a settings file would be written back cut: no field of any page has one,
// and a text longer than a field's typing limit comes in and goes out whole.
TEST(PageSet, LengthLimitsStopTypingButNeverCutATextFromAFile) {
    TTempFiles files;
    TPageSetFixture set;
    set.owner.show();
    std::set<QString> limited;
    for (TformIncl* p : set.pages) {
        const QString page = p->objectName();
        // A masked edit's length is its mask's, which is its form, not a limit.
        for (QLineEdit* edit : p->findChildren<QLineEdit*>()) {
            if (!edit->inputMask().isEmpty())
                continue;
            EXPECT_EQ(edit->maxLength(), 32767)
                << page.toStdString() << "." << edit->objectName().toStdString();
        }
        for (QObject* o : OwnedControls(p)) {
            bool ok = false;
            const int limit = o->property("typingLimit").toInt(&ok);
            if (!ok || KindOf(o) != TControlKind::Edit)
                continue;
            const QString name = o->objectName();
            // The points interval is a byte: its rule brings any number into range.
            if (name == QLatin1String("etPI"))
                continue;
            SCOPED_TRACE((page + QLatin1Char('.') + name).toStdString());
            limited.insert(page + QLatin1Char('.') + name);
            auto* edit = static_cast<QLineEdit*>(o);
            // Digits pass every key filter of the pages.
            const QString longer(limit + 3, QLatin1Char('1'));
            const TIniFile in(files.Write((QLatin1Char('[') + page + QStringLiteral("]\n") + name +
                                           QLatin1Char('=') + longer + QLatin1Char('\n'))
                                              .toUtf8()));
            p->LoadFromIni(in);
            EXPECT_EQ(edit->text(), longer);
            TIniFile out(files.Path(QStringLiteral("out.ini")));
            p->SaveToIni(out);
            EXPECT_EQ(out.ReadString(page, name, QString()), longer);

            edit->clear();
            edit->setVisible(true);
            edit->setEnabled(true);
            QTest::keyClicks(edit, longer);
            EXPECT_EQ(edit->text().size(), limit);
        }
    }
    for (const char* name : {"formEvents.etPhone1", "formEvents.etPhone2", "formHistory.etNspoint",
                             "formHistory.etRPoint"})
        EXPECT_TRUE(limited.count(QString::fromLatin1(name))) << name;
}

// A caption a narrow window cuts, or a field without a caption of its own
// in view (the alarm numbers "1" and "2"): hovering over any field of any
// page says what it is, in the language in force.
TEST(PageSet, EveryFieldSaysWhatItIsOnHover) {
    TPageSetFixture set;
    set.owner.show();
    QStringList bare;
    for (TformIncl* p : set.pages) {
        for (QObject* o : OwnedControls(p)) {
            auto* w = qobject_cast<QWidget*>(o);
            const bool field = qobject_cast<QLineEdit*>(o) || qobject_cast<QComboBox*>(o) ||
                               qobject_cast<QSpinBox*>(o) ||
                               (qobject_cast<QAbstractButton*>(o) &&
                                static_cast<QAbstractButton*>(o)->text().isEmpty());
            if (w && field && w->toolTip().trimmed().isEmpty())
                bare << p->objectName() + QLatin1Char('.') + o->objectName();
        }
    }
    EXPECT_EQ(bare, QStringList{});
    // The caption's text, and a caption with a buddy gives it too.
    TformIncl* common = set.Get<TformIncl>("formCommon");
    EXPECT_EQ(common->findChild<QLineEdit*>(QStringLiteral("etObjNum"))->toolTip(),
              QStringLiteral("Номер объекта"));
}

TEST(PageSet, ASettingsFileWithTheGprsPasswordsIsMadeOwnerOnly) {
    TTempFiles files;
    TPageSetFixture set;
    auto mode = [](const QString& path) {
        struct stat st {};
        ::stat(path.toLocal8Bit().constData(), &st);
        return st.st_mode & 0777;
    };
    const QString common = files.Path(QStringLiteral("common.ini"));
    const QString all = files.Path(QStringLiteral("all.ini"));
    ASSERT_TRUE(SaveSettingsFile({set.pages[0]}, common));
    ASSERT_TRUE(SaveSettingsFile(set.pages, all));
    EXPECT_EQ(mode(common), 0600u);
    EXPECT_EQ(mode(all), 0600u);
    // Made readable by its owner: a file without the passwords stays so,
    // one with them does not.
    for (const QString& path : {common, all})
        ::chmod(path.toLocal8Bit().constData(), 0644);
    ASSERT_TRUE(SaveSettingsFile({set.pages[0]}, common));
    ASSERT_TRUE(SaveSettingsFile({set.pages[0]}, all));
    EXPECT_EQ(mode(common), 0644u);
    EXPECT_EQ(mode(all), 0600u) << "the GPRS section the file holds is kept, and so is secret";
}
