// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window's "Сравнить с файлом…" against the stand-in unit over the
// cable: the table of every parameter with the differing rows marked, its
// filter driven by keys, the offer to read pages not read in this session,
// and "Записать отличия" sending only the lines that differ (the unit's own
// record of what it got), or whole pages where their rules tie the values.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "app/CompareDialog.h"
#include "app/MainWindow.h"
#include "app/UnwrittenChanges.h"
#include "pages/PageBase.h"
#include "pages/PageSet.h"
#include "session/MainThread.h"
#include "session/OutArray.h"
#include "session/WriteSteps.h"
#include "sim/Simulator.h"
#include "tests/support/QtTestKit.h"
#include "ui/IniFile.h"

namespace {

struct TEdit {
    const char* section;
    const char* key;
    const char* value;
};

class WindowCompare : public ::testing::Test {
  protected:
    void SetUp() override { Start({}); }

    void Start(const std::vector<std::pair<std::string, std::string>>& presets) {
        t3sim::Options options;
        options.latencyMs = 2;
        options.presets = presets;
        sim = std::make_unique<t3sim::Simulator>(options);
        std::string error;
        ASSERT_TRUE(sim->Start(&error)) << error;
        window = std::make_unique<TformMain>(
            TAppPaths::FromEnvironment(QCoreApplication::applicationDirPath()), dialogs);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->PresetConnection(QString::fromStdString(sim->DevicePath()), QString(), true, true);
        window->Connect();
        ASSERT_TRUE(window->Connected());
    }

    void TearDown() override {
        if (window && window->CompareDialog())
            window->CompareDialog()->hide();
        window.reset();
        sim.reset();
    }

    void ReadAll() {
        dialogs.notes.clear();
        window->ReadAll();
        ASSERT_TRUE(WaitUntil(
            [&] {
                return dialogs.notes.contains(
                    QStringLiteral("message T3config: Чтение настроек завершено"));
            },
            60000));
        ASSERT_TRUE(WaitUntil([&] { return !window->Queue().HasPending(); }));
    }

    // The pages' own file with `edits` over it.
    QString File(const std::vector<TEdit>& edits) {
        TIniFile ini{QString()};
        SavePages(window->Pages(), ini);
        for (const TEdit& e : edits)
            ini.WriteString(QString::fromLatin1(e.section), QString::fromLatin1(e.key),
                            QString::fromUtf8(e.value));
        const QString path = dir.filePath(QStringLiteral("compare.ini"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini.Bytes());
        return path;
    }

    // Ctrl+Shift+F on the window with `path` chosen; the dialog once it
    // compared (and read, when it offered to).
    TdlgCompare* Open(const QString& path) {
        dialogs.paths.push_back(path);
        // The connection's progress dialog took the activation with it.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        TdlgCompare* dlg = window->CompareDialog();
        if (!dlg || !WaitUntil([&] { return dlg->isVisible() && !dlg->Running(); }, 60000)) {
            ADD_FAILURE() << "no comparison: " << dialogs.notes.join(u'\n').toStdString();
            return nullptr;
        }
        return dlg;
    }

    template <class T>
    T* C(TdlgCompare* dlg, const char* name) {
        T* c = dlg->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            ADD_FAILURE() << "no control " << name;
        return c;
    }

    // The visible rows of the table: "≠|caption|unit|file", or without the
    // mark for an equal row.
    QStringList Rows(TdlgCompare* dlg, bool onlyVisible = true) {
        auto* table = C<QTableWidget>(dlg, "sgCompare");
        QStringList out;
        for (int r = 0; r < table->rowCount(); ++r)
            if (!onlyVisible || !table->isRowHidden(r))
                out << QStringList{table->item(r, 0)->text(), table->item(r, 2)->text(),
                                   table->item(r, 3)->text(), table->item(r, 4)->text()}
                           .join(u'|');
        return out;
    }

    // "Записать отличия" clicked; the unit's lines that carried a value,
    // the writes, as the unit got them.
    std::vector<std::string> WriteDifferences(TdlgCompare* dlg, const QString& done) {
        sim->ClearTranscript();
        dialogs.notes.clear();
        QTest::mouseClick(C<QPushButton>(dlg, "btnWriteDifferences"), Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return !dlg->Running() && !dialogs.notes.isEmpty(); }, 60000));
        EXPECT_EQ(dialogs.notes, QStringList{done});
        std::vector<std::string> writes;
        for (std::string line : sim->Lines()) {
            if (line.rfind('+', 0) == 0)
                line.erase(0, 1);
            if (const TWriteStep* step = WriteStepOfLine(line); step && line != step->command)
                writes.push_back(line);
        }
        return writes;
    }

    QTemporaryDir dir;
    std::unique_ptr<t3sim::Simulator> sim;
    TScriptedDialogs dialogs;
    std::unique_ptr<TformMain> window;
};

const QString AllVerified2 = QStringLiteral("message T3config: Отличия записаны и проверены: 2.");

}  // namespace

TEST_F(WindowCompare, TheTableMarksTheDifferencesAndTheFilterKeepsOnlyThemByKeys) {
    ReadAll();
    TdlgCompare* dlg =
        Open(File({{"formCommon", "etObjNum", "51"}, {"formGPRS", "etPort", "9000"}}));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dialogs.notes.filter(QStringLiteral("question")), QStringList{})
        << "every page was read: nothing to offer";
    EXPECT_EQ(C<QLabel>(dlg, "lbUnit")->text(),
              QStringLiteral("Блок: значения страниц, прочитанные из блока в этом сеансе."));

    const QStringList all = Rows(dlg);
    const int total = static_cast<int>(dlg->Comparison().rows.size());
    EXPECT_EQ(all.size(), total);
    EXPECT_GT(total, 50) << "every parameter of the four pages";
    EXPECT_TRUE(all.contains(QStringLiteral("|Включен GPRS?|нет|нет")))
        << all.join(u'\n').toStdString();
    const QStringList differing{QStringLiteral("≠|Номер объекта|1|51"),
                                QStringLiteral("≠|Порт сервера для GPRS соединения|5000|9000")};
    EXPECT_EQ(all.filter(QStringLiteral("≠")), differing);
    EXPECT_EQ(C<QLabel>(dlg, "lbStatus")->text(),
              QStringLiteral("Отличаются: 2 из %1. Запись отличий отправит строк: 2.").arg(total));

    // The filter reached by Tab from the table and ticked with Space.
    auto* table = C<QTableWidget>(dlg, "sgCompare");
    auto* only = C<QCheckBox>(dlg, "cbOnlyDifferences");
    table->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return table->hasFocus(); }));
    for (int i = 0; i < 8 && !only->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(only->hasFocus()) << "the filter is not in the tab order";
    QTest::keyClick(only, Qt::Key_Space);
    EXPECT_TRUE(only->isChecked());
    EXPECT_EQ(Rows(dlg), differing);
    QTest::keyClick(only, Qt::Key_Space);
    EXPECT_EQ(Rows(dlg).size(), total);
}

TEST_F(WindowCompare, PagesNotReadInThisSessionAreOfferedAndReadFirst) {
    // The pages show the window's last values, the unit holds another number.
    sim->SetParam("object", "0042");
    const QString file = File({{"formCommon", "etObjNum", "51"}});
    dialogs.answers.push_back(TDialogs::No);
    TdlgCompare* dlg = Open(file);
    ASSERT_NE(dlg, nullptr);
    const QStringList questions = dialogs.notes.filter(QStringLiteral("question"));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("Не прочитаны из блока в этом сеансе: Общие")))
        << questions[0].toStdString();
    // Declined: the pages' values are compared, and nothing is written from them.
    EXPECT_TRUE(C<QLabel>(dlg, "lbUnit")->text().contains(QStringLiteral("не прочитаны")));
    EXPECT_FALSE(Rows(dlg).contains(QStringLiteral("≠|Номер объекта|42|51")));
    auto* write = C<QPushButton>(dlg, "btnWriteDifferences");
    EXPECT_FALSE(write->isEnabled());
    EXPECT_TRUE(write->toolTip().startsWith(QStringLiteral("Сначала прочитайте страницы")));

    // Offered again and taken: the pages come from the unit first.
    dlg->hide();
    dialogs.notes.clear();
    dialogs.answers.push_back(TDialogs::Yes);
    dlg = Open(file);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dialogs.notes.filter(QStringLiteral("question")).size(), 1);
    EXPECT_TRUE(Rows(dlg).contains(QStringLiteral("≠|Номер объекта|42|51")))
        << C<QLabel>(dlg, "lbStatus")->text().toStdString();
    EXPECT_EQ(C<QLabel>(dlg, "lbUnit")->text(),
              QStringLiteral("Блок: значения страниц, прочитанные из блока в этом сеансе."));
    EXPECT_TRUE(write->isEnabled());
}

TEST_F(WindowCompare, WriteDifferencesSendsOnlyTheDifferingLinesAndReadsThemBack) {
    ReadAll();
    TdlgCompare* dlg =
        Open(File({{"formCommon", "etObjNum", "51"}, {"formGPRS", "etPort", "9000"}}));
    ASSERT_NE(dlg, nullptr);
    auto* only = C<QCheckBox>(dlg, "cbOnlyDifferences");
    only->setFocus();
    QTest::keyClick(only, Qt::Key_Space);
    const std::vector<std::string> writes = WriteDifferences(dlg, AllVerified2);
    EXPECT_EQ(writes, (std::vector<std::string>{"object0051", "IPport9000"}));
    EXPECT_EQ(sim->Param("object").value_or(""), "0051");
    // Read back, the pages hold what the unit holds: none is marked unwritten.
    EXPECT_TRUE(window->Unwritten().ChangedPages().empty());
    // Read back and compared anew: nothing differs, each row says how it went.
    EXPECT_FALSE(dlg->Comparison().Differs());
    EXPECT_EQ(dlg->Results().size(), 2u);
    for (const auto& [key, result] : dlg->Results())
        EXPECT_EQ(result, QStringLiteral("записано и проверено")) << key.toStdString();
    // The rows written stay in view under the filter, with how they went.
    EXPECT_EQ(Rows(dlg),
              (QStringList{QStringLiteral("|Номер объекта|51|51"),
                           QStringLiteral("|Порт сервера для GPRS соединения|9000|9000")}));
    auto* table = C<QTableWidget>(dlg, "sgCompare");
    EXPECT_EQ(table->horizontalHeaderItem(5)->text(), QStringLiteral("Запись"));
    EXPECT_TRUE(C<QLabel>(dlg, "lbStatus")->text().startsWith(QStringLiteral("Отличия записаны")));
}

namespace {

struct TTiedCase {
    const char* name;
    std::vector<TEdit> edits;
    std::set<std::string> whole;  // the pages that go out whole
    std::set<std::string> alone;  // the other steps sent
    const char* why;              // in the note of a differing row
};

class WindowCompareTied : public WindowCompare, public ::testing::WithParamInterface<TTiedCase> {};

std::set<std::string> StepsSent(const std::vector<std::string>& lines) {
    std::set<std::string> out;
    for (const std::string& line : lines)
        out.insert(WriteStepOfLine(line)->command);
    return out;
}

}  // namespace

TEST_P(WindowCompareTied, AWholePageGoesOutWhereItsRulesTieTheValuesAndTheTableSaysWhy) {
    const TTiedCase& c = GetParam();
    ReadAll();
    TdlgCompare* dlg = Open(File(c.edits));
    ASSERT_NE(dlg, nullptr);
    bool noted = false;
    for (const TComparedSetting& r : dlg->Comparison().rows)
        noted = noted || (r.differs && r.note.contains(QString::fromUtf8(c.why)));
    EXPECT_TRUE(noted) << "no differing row says: " << c.why;
    const auto* table = C<QTableWidget>(dlg, "sgCompare");
    EXPECT_FALSE(table->findItems(QString::fromUtf8(c.why), Qt::MatchContains).isEmpty());

    const int differing =
        static_cast<int>(std::count_if(dlg->Comparison().rows.begin(), dlg->Comparison().rows.end(),
                                       [](const TComparedSetting& r) { return r.write; }));
    const std::vector<std::string> writes = WriteDifferences(
        dlg, QStringLiteral("message T3config: Отличия записаны и проверены: %1.").arg(differing));
    std::set<std::string> expected = c.alone;
    for (const std::string& page : c.whole)
        for (const TWriteStep* step : WriteStepsOf(page))
            expected.insert(step->command);
    EXPECT_EQ(StepsSent(writes), expected) << ::testing::PrintToString(writes);
    EXPECT_FALSE(dlg->Comparison().Differs());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, WindowCompareTied,
    ::testing::Values(
        TTiedCase{"Mode",
                  {{"formEvents", "RadioButton1", "0"}, {"formEvents", "RadioButton2", "1"}},
                  {"formEvents"},
                  {},
                  "режим работы записывается"},
        TTiedCase{"GprsSwitch",
                  {{"formGPRS", "cbGPRS", "1"}},
                  {"formEvents"},
                  {"gprsena"},
                  "следуют за переключателем GPRS"},
        TTiedCase{"PhonesSwitch",
                  {{"formPhones", "cbPhones", "1"}, {"EnPhones", "EnPhone1", "+79001234567"}},
                  {"formPhones"},
                  {},
                  "следует за переключателем инженерных номеров"}),
    [](const ::testing::TestParamInfo<TTiedCase>& p) { return std::string(p.param.name); });
