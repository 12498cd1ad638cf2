// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The key filters of the edits: what passes, what is swallowed, and that a
// key that passes is typed unchanged.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "pages/InputController.h"

TEST(KeyFilters, DigitAndHexFiltersTypeOnlyTheirCharacters) {
    QLineEdit digits;
    QLineEdit hex;
    TInputController::DigitKeyFilter(&digits);
    TInputController::HexKeyFilter(&hex);
    QTest::keyClicks(&digits, QStringLiteral("1a-2 B3"));
    QTest::keyClicks(&hex, QStringLiteral("1a-2 BgF"));
    EXPECT_EQ(digits.text(), QStringLiteral("123"));
    EXPECT_EQ(hex.text(), QStringLiteral("1a2BF")) << "letters keep their case";
    QTest::keyClick(&digits, Qt::Key_Backspace);
    QTest::keyClick(&hex, Qt::Key_Backspace);
    EXPECT_EQ(digits.text(), QStringLiteral("12"));
    EXPECT_EQ(hex.text(), QStringLiteral("1a2B"));
    // Moving and editing keys still work.
    QTest::keyClick(&digits, Qt::Key_Home);
    QTest::keyClick(&digits, Qt::Key_Delete);
    EXPECT_EQ(digits.text(), QStringLiteral("2"));
}

TEST(KeyFilters, TheCharacterTable) {
    for (QChar c : QStringLiteral("0123456789\b"))
        EXPECT_TRUE(TInputController::Passes(TInputController::DigitKeys, c)) << int(c.unicode());
    for (QChar c : QStringLiteral("aAfF"))
        EXPECT_TRUE(TInputController::Passes(TInputController::HexKeys, c)) << int(c.unicode());
    for (QChar c : QStringLiteral("aA gG-.+ж"))
        EXPECT_FALSE(TInputController::Passes(TInputController::DigitKeys, c)) << int(c.unicode());
    for (QChar c : QStringLiteral(" gGxX-ж"))
        EXPECT_FALSE(TInputController::Passes(TInputController::HexKeys, c)) << int(c.unicode());
}
