// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Settings files checked against the real pages before anything is sent: a
// file the pages saved themselves passes, and each kind of value a control
// cannot take is named with its section, key and value; then the values on
// the pages that a write could not send.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <string>

#include "PagesTestKit.h"
#include "pages/PageSet.h"
#include "tests/support/PageTestHost.h"

namespace {

std::vector<TValueProblem> CheckAll(const std::vector<TformIncl*>& pages, const TIniFile& ini) {
    std::vector<TValueProblem> out;
    for (TformIncl* page : pages) {
        const auto found = page->CheckIni(ini);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

struct TBadValue {
    const char* section;
    const char* key;
    const char* value;
    const char* reason;  // empty: the value is fine
};

class BadValue : public ::testing::TestWithParam<TBadValue> {};

// As long as a text may be: what one command line to the unit carries.
const std::string kLongestText(255, 'a');
const std::string kTooLongText(256, 'a');
const std::string kTooLongPhone(256, '7');
constexpr const char* kTooLong =
    "is longer than the 255 characters one command line to the unit carries";

}  // namespace

TEST(SettingsCheck, AFileThePagesSavedPassesAfterASetUpAndAfterDefaults) {
    TPageSetFixture f;
    TUnitOfBuild unit(82);
    SetupPagesForUnit(f.pages, unit.controller);
    TIniFile saved{QString()};
    SavePages(f.pages, saved);
    EXPECT_TRUE(CheckAll(f.pages, saved).empty());

    for (TformIncl* page : f.pages)
        page->LoadDefaults();
    TIniFile defaults{QString()};
    SavePages(f.pages, defaults);
    for (const auto& p : CheckAll(f.pages, defaults))
        ADD_FAILURE() << p.section.toStdString() << " " << p.key.toStdString() << "="
                      << p.value.toStdString() << " " << p.reason.toStdString();
}

TEST_P(BadValue, IsNamedWithSectionKeyAndValue) {
    const TBadValue& c = GetParam();
    TPageSetFixture f;
    TIniFile ini{QString()};
    SavePages(f.pages, ini);
    ini.WriteString(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                    QString::fromUtf8(c.value));
    const auto problems = CheckAll(f.pages, ini);
    if (!*c.reason) {
        EXPECT_TRUE(problems.empty()) << problems.front().reason.toStdString();
        return;
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].section, QString::fromLatin1(c.section));
    EXPECT_EQ(problems[0].key, QString::fromLatin1(c.key));
    EXPECT_EQ(problems[0].value, QString::fromUtf8(c.value));
    EXPECT_EQ(problems[0].reason, QString::fromUtf8(c.reason));
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadValue,
    ::testing::Values(
        TBadValue{"formCommon", "etObjNum", "12a", "is no whole number"},
        TBadValue{"formCommon", "etObjNum", "0050", ""},
        TBadValue{"formCommon", "etObjNum", "", ""},  // checked once the page is in use
        // What the unit's fields hold: four decimal digits, four and two
        // hex digits, a port.
        TBadValue{"formCommon", "etObjNum", "70000",
                  "lies outside 0 to 9999, which the unit's field holds"},
        TBadValue{"formCommon", "etObjNum", "-5",
                  "lies outside 0 to 9999, which the unit's field holds"},
        TBadValue{"formCommon", "etLat", "-5",
                  "lies outside 0 to 65535, which the unit's field holds"},
        TBadValue{"formCommon", "etLon", "65535", ""},
        TBadValue{"formCommon", "etPI", "-1", "is below 0, the least the unit's field holds"},
        TBadValue{"formGPRS", "etPort", "50 00", "is no whole number"},
        TBadValue{"formGPRS", "etPort", "0",
                  "lies outside 1 to 65535, which the unit's field holds"},
        TBadValue{"formGPRS", "etPort", "99999999",
                  "lies outside 1 to 65535, which the unit's field holds"},
        TBadValue{"formPhones", "etTime", "255",
                  "lies outside 1 to 254, which the unit's field holds"},
        // Texts: no longer than a command line carries (a field's own
        // length limits typing only), the field's form, no control characters.
        TBadValue{"formGPRS", "etIp", "not a name", "is neither an IPv4 address nor a host name"},
        TBadValue{"formGPRS", "etIp", "999.1.1.1",
                  "is no IPv4 address (four numbers 0 to 255 between dots)"},
        TBadValue{"formGPRS", "etIp", "10.0.0",
                  "is no IPv4 address (four numbers 0 to 255 between dots)"},
        TBadValue{"formGPRS", "etIp", "192.0.2.255", ""},
        TBadValue{"formGPRS", "etIp", "gw-1.example", ""},
        TBadValue{"formGPRS", "etIp", "-gw.example", "is neither an IPv4 address nor a host name"},
        TBadValue{"formGPRS", "etAccessPoint", "internet.operator.example.com.extras", ""},
        TBadValue{"formGPRS", "etAccessPoint", kLongestText.c_str(), ""},
        TBadValue{"formGPRS", "etAccessPoint", kTooLongText.c_str(), kTooLong},
        TBadValue{"formGPRS", "etPswd", "s3cret-pw", ""},
        TBadValue{"formGPRS", "etLoginGPRS", "a\tb",
                  "holds a control character, which no command line carries"},
        TBadValue{"formEvents", "etPhone1", "+7 900 123",
                  "is no phone number (digits, with a + in front at most)"},
        TBadValue{"formEvents", "etPhone2", "+79001234567", ""},
        TBadValue{"EnPhones", "EnPhone3", "8900-123",
                  "is no phone number (digits, with a + in front at most)"},
        TBadValue{"formEvents", "etPhone1", "+12345678901234567890123456789012", ""},
        TBadValue{"EnPhones", "EnPhone10", "+1234567890123456789012345678901", ""},
        TBadValue{"EnPhones", "EnPhone10", kTooLongPhone.c_str(), kTooLong},
        TBadValue{"formGPRS", "cbGPRS", "yes", "is no whole number (1 or 0)"},
        TBadValue{"formGPRS", "cbGPRS", "-1", ""},
        TBadValue{"formGPRS", "cbMRst", "11", "is no item of the list (0 to 10)"},
        TBadValue{"formGPRS", "cbMRst", "-1", ""},  // nothing selected
        TBadValue{"formGPRS", "cbMRst", "two", "is no whole number"},
        TBadValue{"formEvents", "cb1", "4", "is no item of the list (0 to 3)"},
        TBadValue{"formEvents", "etPeriodgsmH", "x1", "is no whole number"},
        TBadValue{"formEvents", "etPeriodgsmH", "123", "does not fit the field's form 00"},
        TBadValue{"formEvents", "etPeriodgsmH", "", "is no whole number"},
        TBadValue{"formEvents", "l_vis2", "on", "is no whole number (1 or 0)"},
        TBadValue{"formPhones", "rbDispOn", "true", "is no whole number (1 or 0)"}),
    [](const ::testing::TestParamInfo<TBadValue>& p) {
        return std::string(p.param.key) + "Case" + std::to_string(p.index);
    });

TEST(SettingsCheck, NumberFieldsInUseMustHoldANumberBeforeAWrite) {
    TPageSetFixture f;
    TformIncl* common = f.host.Page(QStringLiteral("formCommon"));
    TformIncl* phones = f.host.Page(QStringLiteral("formPhones"));
    for (TformIncl* page : f.pages)
        page->LoadDefaults();
    common->findChild<QLineEdit*>(QStringLiteral("etLat"))->setText(QString());
    // Hidden (the points interval is off) and disabled fields are not sent.
    common->findChild<QLineEdit*>(QStringLiteral("etPI"))->setText(QStringLiteral("x"));
    phones->findChild<QLineEdit*>(QStringLiteral("etTime"))->setText(QString());
    auto problems = common->SendProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].key, QStringLiteral("etLat"));
    EXPECT_EQ(problems[0].value, QString());
    EXPECT_TRUE(phones->SendProblems().empty());

    // The dispatcher on time: its minutes are sent, so they must be a number.
    phones->findChild<QCheckBox*>(QStringLiteral("cbPhones"))->setChecked(true);
    phones->findChild<QRadioButton*>(QStringLiteral("rbDispOnTime"))->setChecked(true);
    problems = phones->SendProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].section, QStringLiteral("formPhones"));
    EXPECT_EQ(problems[0].key, QStringLiteral("etTime"));
}
