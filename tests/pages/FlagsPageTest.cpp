// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Flags page: the header and indicators, the battery column by firmware
// build, the indicators whitened before a read, and the reset button.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>

#include "PagesTestKit.h"
#include "pages/FormFlags.h"
#include "pages/Shape.h"
#include "tests/support/PageTestHost.h"

namespace {

// Tests the page through its controls, which Child looks up by object name, and through text dumps
// of them, where a line gives a control's name, kind and state. Colour first puts the indicators
// into a known state, so that a dump taken later with Indicators tells whether a call left them
// alone or turned them white. The reset test hosts the page in TFlagsHosted, whose host notes
// posted command bytes and holds the session flag the button depends on; the other tests use a
// bare page.
template <class T>
T* Child(QWidget* page, const char* name) {
    return page->findChild<T*>(QString::fromLatin1(name));
}

struct TFlagsHosted {
    // Members are destroyed in reverse order, so the host goes while the page it was given still
    // exists.
    TFlagsHosted() { host.Host({&page}); }
    TformFlags page;
    TTestHost host;
};

// Colours as the unit's answer gives them.
void Colour(TformFlags& page) {
    // shv2 is left out and stays white, so the dump before ClearValues is a mix of four coloured
    // shapes and one white.
    for (auto [name, colour] : {std::pair{"shs1", "clLime"}, std::pair{"shs2", "clLime"},
                                std::pair{"sh", "clRed"}, std::pair{"shv1", "clLime"}})
        ASSERT_TRUE(ApplyControlText(Child<TShape>(&page, name), QString::fromLatin1(colour)));
}

QString Indicators(TformFlags& page) {
    return DumpOf(&page, {QStringLiteral("shs1"), QStringLiteral("shs2"), QStringLiteral("sh"),
                          QStringLiteral("shv1"), QStringLiteral("shv2")});
}

}  // namespace

TEST(FlagsPage, HeaderIndicatorsAndResetButton) {
    TformFlags page;
    EXPECT_EQ(DumpControls(&page),
              QStringLiteral("StringGrid1 grid [Вход 1|Вход 2|] disabled\n"
                             "lbTriggered label \"Флаги событий (Срабатывание)\"\n"
                             "shs1 shape clWhite\n"
                             "shs2 shape clWhite\n"
                             "sh shape clWhite hidden\n"
                             "lbRestored label \"Флаги событий (Восстановление)\" hidden\n"
                             "shv1 shape clWhite hidden\n"
                             "shv2 shape clWhite hidden\n"
                             "lbReset label \"Сбросить флаги\"\n"
                             "btnRST button\n"));
    auto* header = Child<QTableWidget>(&page, "StringGrid1");
    EXPECT_EQ(header->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(header->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(header->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(header->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(header->columnWidth(2), 0);
}

TEST(FlagsPage, BatteryColumnForUnitsNewerThanBuild26) {
    TformFlags page;
    auto* header = Child<QTableWidget>(&page, "StringGrid1");
    // One page meets the builds in turn, on both sides of the limit at 26, so each step must also
    // undo the one before: 26 has to take away the column 27 brought.
    for (int build : {27, 26, 80, 12}) {
        SCOPED_TRACE(build);
        TUnitOfBuild unit(build);
        page.SetupForUnit(unit.controller);
        const bool battery = build > 26;
        EXPECT_EQ(GridCell(header, 0, 2),
                  battery ? QStringLiteral("Батарея разряжена") : QString());
        if (battery)
            EXPECT_GE(header->columnWidth(2), 105);
        else
            EXPECT_EQ(header->columnWidth(2), 0);
        // isHidden tells whether the shape itself was hidden; isVisible would be false throughout,
        // as the page is never shown.
        EXPECT_EQ(Child<TShape>(&page, "sh")->isHidden(), !battery);
        EXPECT_TRUE(Child<TShape>(&page, "shv1")->isHidden()) << "the restore row stays hidden";
    }
}

TEST(FlagsPage, ClearValuesWhitensEveryIndicatorBeforeARead) {
    TformFlags page;
    Colour(page);
    page.ClearMarks();
    EXPECT_EQ(Indicators(page), QStringLiteral("shs1 shape clLime\n"
                                               "shs2 shape clLime\n"
                                               "sh shape clRed hidden\n"
                                               "shv1 shape clLime hidden\n"
                                               "shv2 shape clWhite hidden\n"));
    page.ClearValues();
    // One match a line, hidden shapes included, so 5 means all of them.
    EXPECT_EQ(Indicators(page).count(QStringLiteral("clWhite")), 5);
}

TEST(FlagsPage, ResetPostsTheCommandOnlyDuringASession) {
    TFlagsHosted set;
    auto* reset = Child<QPushButton>(&set.page, "btnRST");
    Colour(set.page);
    const QString coloured = Indicators(set.page);
    reset->click();
    EXPECT_TRUE(set.host.posted.empty());
    EXPECT_EQ(Indicators(set.page), coloured) << "without a session nothing happens";

    set.host.running = true;
    reset->click();
    // One entry for two clicks: the first, without a session, was dropped and not kept for later.
    EXPECT_EQ(set.host.posted, (std::vector<std::uint8_t>{cmdResetFlags}));
    EXPECT_EQ(Indicators(set.page).count(QStringLiteral("clWhite")), 5)
        << "white at once, without waiting for the unit";
}
