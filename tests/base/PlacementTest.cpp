/*
 * Checks where a window with a stored frame is put, given the screens present now. Both tables
 * hand a frame and a screen list to reachablePosition() and compare the top left corner it
 * returns. The first uses the default rule, where a window that shows enough of itself stays put;
 * the second asks for Reach::TopEdge, where the top edge itself must lie on a screen.
 */
#include "base/Placement.h"

#include <gtest/gtest.h>

#include "support/QtPrint.h"

namespace {

using fb::base::reachablePosition;

// The expected value is a position alone: a window may be moved but keeps its size, even when it
// is larger than the screen.
struct Case {
    const char* what;
    QRect frame;
    QList<QRect> screens;
    QPoint expected;
};

const QRect kLaptop(0, 0, 1280, 800);
const QRect kRightMonitor(1280, 0, 1920, 1080);

class Placement : public ::testing::TestWithParam<Case> {};

TEST_P(Placement, KeepsReachableWindowsAndBringsBackLostOnes) {
    const Case& c = GetParam();
    EXPECT_EQ(reachablePosition(c.frame, c.screens), c.expected) << c.what;
}

// With 180 columns still showing, a window stays; with 20 it is moved. A lost window goes to the
// nearest place where it fits whole: 1280 - 353 = 927 across and 800 - 173 = 627 down. A side that
// already fits is kept, as y = 300 is for the sliver. Without screens there is nothing to measure
// against, so the frame's position comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    ::testing::Values(
        Case{"inside", QRect(100, 50, 353, 173), {kLaptop}, QPoint(100, 50)},
        Case{"half off the right edge, on purpose", QRect(1100, 300, 353, 173), {kLaptop}, QPoint(1100, 300)},
        Case{"written on a larger screen", QRect(1567, 907, 353, 173), {kLaptop}, QPoint(927, 627)},
        Case{"only a sliver left on screen", QRect(1260, 300, 353, 173), {kLaptop}, QPoint(927, 300)},
        Case{"above and left of everything", QRect(-3000, -900, 612, 347), {kLaptop}, QPoint(0, 0)},
        Case{"on a second monitor that is still there",
             QRect(2000, 500, 612, 347),
             {kLaptop, kRightMonitor},
             QPoint(2000, 500)},
        Case{"on a second monitor since unplugged", QRect(2000, 500, 612, 347), {kLaptop}, QPoint(668, 453)},
        Case{"lost below the right monitor goes to it",
             QRect(2500, 1500, 612, 347),
             {kLaptop, kRightMonitor},
             QPoint(2500, 733)},
        Case{"larger than the screen", QRect(5000, 5000, 1400, 900), {kLaptop}, QPoint(0, 0)},
        Case{"no screens known", QRect(5000, 5000, 353, 173), {}, QPoint(5000, 5000)}),
    [](const ::testing::TestParamInfo<Case>& i) { return "case" + std::to_string(i.index); });

// A window with a title bar is reachable only while its top edge is: one above the screen comes down
// to it, wherever else it stands, and one whose top lies on any screen stays.
class TopEdgePlacement : public ::testing::TestWithParam<Case> {};

TEST_P(TopEdgePlacement, BringsATopAboveTheScreenDownToIt) {
    const Case& c = GetParam();
    EXPECT_EQ(reachablePosition(c.frame, c.screens, QSize(48, 24), fb::base::Reach::TopEdge), c.expected) << c.what;
}

// Covers rows -1080 to -1, so a negative y can be a valid place for a title bar.
const QRect kUpperMonitor(0, -1080, 1920, 1080);

// A window partly in view is corrected in y alone: at x = 927 its right edge is at 1282, two
// pixels off the laptop screen, and x still stays. A window wholly out of view is fitted both
// ways, giving x = 1280 - 355 = 925.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopEdgePlacement,
    ::testing::Values(
        Case{"inside", QRect(100, 50, 355, 194), {kLaptop}, QPoint(100, 50)},
        Case{"top edge on the screen's first row", QRect(100, 0, 355, 194), {kLaptop}, QPoint(100, 0)},
        Case{"title bar above the screen", QRect(927, -20, 355, 194), {kLaptop}, QPoint(927, 0)},
        Case{"crept up until the top buttons are gone", QRect(917, -180, 355, 194), {kLaptop}, QPoint(917, 0)},
        Case{"half off the left and above", QRect(-200, -100, 355, 194), {kLaptop}, QPoint(-200, 0)},
        Case{"top on a monitor above", QRect(100, -50, 355, 194), {kLaptop, kUpperMonitor}, QPoint(100, -50)},
        Case{"on a second monitor, above its top",
             QRect(2000, -30, 355, 194),
             {kLaptop, kRightMonitor},
             QPoint(2000, 0)},
        Case{"lost altogether goes wholly onto the nearest screen",
             QRect(5000, -5000, 355, 194),
             {kLaptop},
             QPoint(925, 0)}),
    [](const ::testing::TestParamInfo<Case>& i) { return "case" + std::to_string(i.index); });

}  // namespace
