// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The track beside the history list: its selection both ways, its gaps,
// its rounded figures, its picture saved as PNG and SVG, the charts of a
// long track.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <ctime>

#include "pages/TrackCharts.h"
#include "pages/TrackPicture.h"
#include "pages/TrackView.h"
#include "tests/export/Readers.h"
#include "tests/pages/HistoryPageFixture.h"

TEST_F(THistoryPageTest, TrackFollowsTheListAndChoosingGoesBothWays) {
    TOffline offline;
    page->SetupForUnit(offline.Unit(600, 82));
    page->show();
    AddRows(10, 41);
    TTrackView* view = page->TrackView();
    TTrackCharts* charts = page->TrackCharts();
    // After the event loop has run, once for the whole burst of rows.
    ASSERT_TRUE(WaitUntil([&] { return view->FixCount() > 0; }));
    int fixes = 0;
    for (int a = 10; a <= 41; ++a) {
        const bool fix = TrackPointOf({a, ring.RecordHex(a), true}).IsFix();
        fixes += fix;
        EXPECT_EQ(view->PointPosition(a).has_value(), fix) << a;
    }
    EXPECT_EQ(view->FixCount(), fixes);
    EXPECT_EQ(charts->SpeedPointCount(), fixes);
    EXPECT_GT(fixes, 20);
    EXPECT_TRUE(
        Child<QLabel>("lbTrackInfo")
            ->text()
            .startsWith(QStringLiteral("Записей: 32, с координатами: %1, путь ").arg(fixes)));

    // A click on a point chooses its record in the list.
    int clicked = -1;
    for (int a = 10; a <= 41 && clicked < 0; ++a)
        if (a != 25 && view->PointPosition(a))
            clicked = a;
    int last = -1;
    for (int a : {clicked, 25}) {
        const auto at = view->PointPosition(a);
        if (!at)
            continue;
        last = a;
        QTest::mouseClick(view, Qt::LeftButton, {}, at->toPoint());
        ASSERT_NE(List()->currentItem(), nullptr);
        EXPECT_EQ(List()->currentItem()->text(0), Hex4(a));
        EXPECT_TRUE(List()->currentItem()->isSelected());
        EXPECT_EQ(view->Highlight(), a);
        EXPECT_EQ(charts->Highlight(), a);
        EXPECT_TRUE(Child<QLabel>("lbTrackInfo")
                        ->text()
                        .contains(QStringLiteral("Выбрана: RID ") + Hex4(a)));
    }
    // A click beside the track chooses nothing new.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(view->Highlight(), last);

    // Choosing a record in the list marks its point; the keys walk the track.
    List()->setCurrentItem(List()->topLevelItem(3));  // newest first: 41 - 3
    const int chosen = 38;
    ASSERT_EQ(List()->currentItem()->text(0), Hex4(chosen));
    EXPECT_EQ(view->Highlight(), view->PointPosition(chosen) ? chosen : -1);
    EXPECT_EQ(charts->Highlight(), view->Highlight());
    EXPECT_EQ(charts->Marked(), view->Highlight() >= 0);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(List()->currentItem()->text(0), Hex4(view->Highlight()));
    const int oldest = view->Highlight();
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_GT(view->Highlight(), oldest);
    EXPECT_EQ(List()->currentItem()->text(0), Hex4(view->Highlight()));

    // Emptied for a new page: the track goes with it.
    page->ClearValues();
    ASSERT_TRUE(WaitUntil([&] { return view->FixCount() == 0; }));
    EXPECT_EQ(charts->SpeedPointCount(), 0);
    EXPECT_EQ(view->Highlight(), -1);
}

namespace {

using t3readers::Quote;
using t3readers::Shell;

// A fix of the track at `longitude` on the equator, or a slot without one.
TTrackPoint Fix(int address, double longitude, bool fix = true) {
    TTrackPoint p;
    p.address = address;
    p.decoded = p.checksumOk = p.positionValid = p.fields.dateTimeValid = true;
    p.fields.dateTime = 1704697223 + 60 * address;
    p.longitude = longitude;
    p.fixKind = fix ? 3 : 1;
    return p;
}

// Whether the pixel halfway between two drawn points has the line's blue.
bool LineBetween(const QImage& image, const QPointF& a, const QPointF& b) {
    const QColor c = image.pixelColor(((a + b) / 2).toPoint());
    return c.blue() > 150 && c.red() < 120;
}

}  // namespace

TEST(TrackView, SegmentBreaksAreDrawnAsGaps) {
    // 0-1 and 3-4 and 6-7 are runs; record 2 is missing, slot 5 has no fix;
    // record 8 comes 31 minutes after 7, past the default gap.
    std::vector<TTrackPoint> points = {Fix(0, 0.00), Fix(1, 0.01),         Fix(3, 0.02),
                                       Fix(4, 0.03), Fix(5, 0.035, false), Fix(6, 0.04),
                                       Fix(7, 0.05), Fix(8, 0.06)};
    points.back().fields.dateTime = points[6].fields.dateTime + 31 * 60;
    TTrackView view;
    view.resize(760, 300);
    view.SetTrack(points);
    const QImage image = view.grab().toImage();
    struct TPair {
        int from, to;
        bool joined;
    };
    for (const TPair& pair : {TPair{0, 1, true}, TPair{1, 3, false}, TPair{3, 4, true},
                              TPair{4, 6, false}, TPair{6, 7, true}, TPair{7, 8, false}}) {
        const auto a = view.PointPosition(pair.from);
        const auto b = view.PointPosition(pair.to);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(LineBetween(image, *a, *b), pair.joined) << pair.from << "-" << pair.to;
    }
}

TEST(TrackView, SummaryRoundsPositionSpeedAndAltitude) {
    struct TCase {
        double latitude, longitude, speed, altitude;
        int fix;
        const char* expected;  // after the record and its time
    };
    const TCase cases[] = {
        {55.7518897, 37.6151535, 18.56, 140.6, 3, ", 55.75189, 37.61515, 18.6 км/ч, высота 141 м"},
        {-33.8688197, -151.2092955, 0.04, -2.6, 3,
         ", -33.86882, -151.20930, 0.0 км/ч, высота -3 м"},
        // A 2D fix has no altitude to show.
        {0.000004, 179.999996, 120.349, 55, 2, ", 0.00000, 180.00000, 120.3 км/ч"},
    };
    for (const TCase& c : cases) {
        TTrackPoint p = Fix(0xDD, c.longitude);
        p.latitude = c.latitude;
        p.fields.speedKmh = c.speed;
        p.altitudeM = c.altitude;
        p.fixKind = c.fix;
        const QString time =
            QString::fromStdString(HistoryDateText(p.fields.dateTime, std::time(nullptr)));
        EXPECT_EQ(TrackPointSummary(p),
                  QStringLiteral("RID 00DD, ") + time + QString::fromUtf8(c.expected));
    }
}

TEST_F(THistoryPageTest, TrackPictureIsSavedAsPngAndSvgWithTheScaleBarAndTheNorth) {
    TOffline offline;
    page->SetupForUnit(offline.Unit(600, 82));
    page->show();
    auto* button = Child<QToolButton>("btnTrackImage");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled()) << "no track, no picture";
    // Newest first, with records 21 to 24 missing.
    AddRows(25, 41);
    AddRows(10, 20);
    TTrackView* view = page->TrackView();
    ASSERT_TRUE(WaitUntil([&] { return view->FixCount() > 0; }));
    EXPECT_TRUE(button->isEnabled());
    std::vector<TTrackPoint> points;
    for (int a = 10; a <= 41; ++a)
        if (a < 21 || a > 24)
            points.push_back(TrackPointOf({a, ring.RecordHex(a), true}));
    const auto segments = TrackSegments(points, DefaultSegmentGapSeconds);
    ASSERT_GT(segments.size(), 1u) << "the page's track has gaps";

    QTemporaryDir dir;
    struct TCase {
        const char* name;     // what the dialog returned
        const char* filter;   // the filter chosen in it
        const char* written;  // the file written
    };
    const TCase cases[] = {
        {"track.png", "Изображение PNG (*.png)", "track.png"},
        {"track.svg", "Рисунок SVG (*.svg)", "track.svg"},
        {"other.png", "Рисунок SVG (*.svg)", "other.svg"},  // the filter decides
    };
    for (const TCase& c : cases) {
        Host().dialogs.paths.push_back(dir.filePath(QString::fromLatin1(c.name)));
        Host().dialogs.filters.push_back(QString::fromUtf8(c.filter));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(Host().dialogs.Take(),
                  QStringList{QStringLiteral("save Сохранить изображение трека")});
        const std::string path = dir.filePath(QString::fromLatin1(c.written)).toStdString();
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(path))) << c.written;
        if (QString::fromLatin1(c.written).endsWith(QStringLiteral(".png"))) {
            // At least 1000 pixels wide, in the view's proportions.
            const QImage image(QString::fromStdString(path));
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.width(), 1000);
            EXPECT_NEAR(image.height(), 1000.0 * view->height() / view->width(), 1);
            continue;
        }
        // Read by outside readers: well-formed XML that librsvg renders.
        EXPECT_EQ(Shell("xmllint --noout " + Quote(path)).code, 0);
        EXPECT_EQ(Shell("rsvg-convert -o " + Quote(path + ".png") + " " + Quote(path)).code, 0)
            << "scripts/setup installs librsvg2-bin";
        EXPECT_TRUE(QImage(QString::fromStdString(path + ".png")).width() >= 1000);
        const std::string text =
            Shell("xmllint --xpath " + Quote("//*[local-name()=\"text\"]/text()") + " " +
                  Quote(path))
                .out;
        const QString shown = QString::fromStdString(text);
        for (const char* caption : {"Начало", "Конец", "С"})
            EXPECT_TRUE(shown.contains(QString::fromUtf8(caption))) << caption;
        EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("\\d+ ?\\n?(км|м)"))))
            << "the scale bar's length: " << text;
        EXPECT_TRUE(shown.contains(TrackPictureCaption(points))) << text;
        // The track is one path, with a move for each segment.
        const std::string d =
            Shell("xmllint --xpath " +
                  Quote("string(//*[@stroke=\"#195fc8\"]/*[local-name()=\"path\"]/@d)") + " " +
                  Quote(path))
                .out;
        EXPECT_EQ(std::count(d.begin(), d.end(), 'M'), static_cast<long>(segments.size())) << d;
    }
    EXPECT_EQ(Host().LastFolder(QStringLiteral("History")), dir.path());

    // Cancelled: nothing written. A file that cannot be made: said, named.
    Host().dialogs.Take();
    QTest::mouseClick(button, Qt::LeftButton);
    const QString bad = dir.filePath(QStringLiteral("missing/folder/track.png"));
    Host().dialogs.paths.push_back(bad);
    QTest::mouseClick(button, Qt::LeftButton);
    const QStringList notes = Host().dialogs.Take();
    ASSERT_EQ(notes.size(), 3);
    EXPECT_TRUE(notes[2].startsWith(QStringLiteral("error T3config: "))) << notes[2].toStdString();
    EXPECT_TRUE(notes[2].contains(bad)) << notes[2].toStdString();
    EXPECT_FALSE(QFileInfo::exists(bad));
}

TEST(TrackCharts, ALongTrackIsDrawnFromItsEnvelope) {
    t3sim::HistoryRing ring;
    ring.Fill(9000, false, 5);
    std::vector<TTrackPoint> points;
    int fixes = 0;
    for (int a = 0; a < 9000; ++a) {
        points.push_back(TrackPointOf({a, ring.RecordHex(a), true}));
        fixes += points.back().IsFix();
    }
    TTrackCharts charts;
    charts.SetTrack(points);
    EXPECT_GT(fixes, 8000);
    EXPECT_LE(charts.SpeedPointCount(), 4002);
    EXPECT_GE(charts.SpeedPointCount(), 3000);
    // Every record can still be marked, drawn or not.
    charts.SetHighlight(4321);
    EXPECT_EQ(charts.Marked(), points[4321].IsFix());
}
