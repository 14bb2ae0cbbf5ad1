/*
 * Checks route entry, fare display, stepping and the whole course of setting a route. The first
 * tests call the rules directly on small tables that makeRoute commits without a file. The
 * RouteSetting tests run a real RouteController on a six-row file, with fakes for board, panel,
 * tape, sound and waits. Those fakes write into one shared Trace, so a test can compare the order
 * of calls across all of them; most clear it after the setup and look only at what follows.
 */
#include "base/Messages.h"
#include "base/SoundPlayer.h"
#include "base/Wait.h"
#include "route/RouteController.h"
#include "route/RouteRules.h"
#include "route/TapeControl.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrint.h"
#include "support/WindowFakes.h"

namespace {

using namespace fb;

// Empty and zero entries mean section 1, and anything above 300 is held at 300.
TEST(RouteEntry, SectionTexts) {
    const std::pair<const char*, int> cases[] = {{"000", 1},   {"", 1},      {"0", 1},     {"007", 7},
                                                 {"300", 300}, {"301", 300}, {"999", 300}, {"42", 42}};
    for (auto [text, want] : cases) EXPECT_EQ(route::sectionFromText(QString::fromLatin1(text)), want) << text;
}

// Keys 0 to 9 are digits for the current target, the section at first. Key 10 turns to the route
// and key 11 back to the section, each emptying the display it turns to.
TEST(RouteEntry, KeypadLimitsAndTargets) {
    route::Keypad k;
    for (int key : {1, 2, 3, 4}) k.press(key);
    EXPECT_EQ(k.sectionDisplay, QStringLiteral("123"));  // digits go to the section first; the 4th is ignored
    k.press(10);
    // Six digits go in and five stay: the route display is full at 98765, and the 4 is dropped.
    for (int key : {9, 8, 7, 6, 5, 4}) k.press(key);
    EXPECT_EQ(k.KeypadTarget, -1);
    EXPECT_EQ(k.routeDisplay, QStringLiteral("98765"));
    k.press(10);
    EXPECT_TRUE(k.routeDisplay.isEmpty());
    k.press(11);
    EXPECT_EQ(k.KeypadTarget, 0);
    EXPECT_TRUE(k.sectionDisplay.isEmpty());
    // 12 and -1 are no keys and change nothing, so the 0 after them is the only digit in the
    // section.
    k.press(12);
    k.press(-1);
    k.press(0);
    EXPECT_EQ(k.sectionDisplay, QStringLiteral("0"));
}

// -1 is kept as it is, though -5 doubles to -10. Results are held within 16 bits: 16384 would give
// 32768 and stops at 32767, and -20000 stops at -32768.
TEST(FareDisplay, LateNightDoubling) {
    const std::pair<int, int> cases[] = {{210, 420},     {-1, -1},       {0, 0},         {-5, -10},
                                         {16383, 32766}, {16384, 32767}, {30000, 32767}, {-20000, -32768}};
    for (auto [f, want] : cases) EXPECT_EQ(route::lateNightFare(std::int16_t(f), true), want) << f;
    EXPECT_EQ(route::lateNightFare(210, false), 210);
}

// Without a choice the ticket carries today's date, even when another text is held. Mode 1 prints
// the held text passed in, and mode 2 takes the fixed date from the settings word for word.
TEST(FareDisplay, TicketDates) {
    settings::SettingsRecord s;
    s.TicketFixedDate = QStringLiteral("2001/02/03");
    const QDate today(2026, 12, 20);
    EXPECT_EQ(route::heldTicketDate(s, today), QStringLiteral("12-20-2026"));
    EXPECT_EQ(route::ticketDateText(s, today, QStringLiteral("held")), QStringLiteral("12-20-2026"));
    s.select(settings::OptionButton::TicketDateMode1);
    EXPECT_EQ(route::ticketDateText(s, today, QStringLiteral("01-02-2020")), QStringLiteral("01-02-2020"));
    s.select(settings::OptionButton::TicketDateMode2);
    EXPECT_EQ(route::heldTicketDate(s, today), QStringLiteral("2001/02/03"));
    EXPECT_EQ(route::ticketDateText(s, today, QStringLiteral("x")), QStringLiteral("2001/02/03"));
}

// A small route in a table, committed directly.
route::FareTable makeRoute(int rows, int startSection, const QString& routeText = QStringLiteral("35")) {
    // Row r has ticket number r + 100 and r * 1000 + k in column k, so a value tells its row and
    // column: 7060 is row 7, column 60. Sixteen bits hold this for up to 32 rows.
    route::hy3::Parsed p;
    p.count = static_cast<std::int16_t>(rows);
    for (int r = 1; r <= rows; ++r) {
        route::hy3::Record rec;
        rec.nameBytes = QByteArray("Stop") + QByteArray::number(r);
        rec.ticket = static_cast<std::int16_t>(r + 100);
        for (int k = 1; k <= 150; ++k)
            rec.columns[static_cast<size_t>(k - 1)] = static_cast<std::int16_t>(r * 1000 + k);
        // Column 1 is -1 in every row, the value that late-night doubling leaves alone.
        rec.columns[0] = -1;
        p.records.push_back(rec);
    }
    route::FareTable t;
    t.commit(p, routeText, static_cast<std::int16_t>(startSection));
    return t;
}

// Several writes may go to one cell, and the last is what the board would end up showing. An
// invalid QVariant means that the cell was not written at all.
QVariant valueOf(const std::vector<route::CellWrite>& w, int cell) {
    QVariant last;
    for (const auto& x : w)
        if (x.cell == cell) last = x.value;
    return last;
}

// With start section 3 the writes begin at cell 3 and end at cell 50, which makes 48, and cells 1
// and 2 are left out instead of being blanked. The last line asks for late-night fares and still
// expects -1.
TEST(FareDisplay, FaresFromTheStartSectionOnly) {
    const route::FareTable t = makeRoute(5, 3);
    settings::SettingsRecord s;
    const auto w = route::fareCellWrites(t, 3, s, false);
    ASSERT_EQ(w.size(), 48u);
    EXPECT_EQ(w.front(), (route::CellWrite{3, QVariant(3003)}));
    EXPECT_EQ(w.back(), (route::CellWrite{50, QVariant(3050)}));
    EXPECT_FALSE(valueOf(w, 1).isValid());
    EXPECT_EQ(valueOf(route::fareCellWrites(makeRoute(5, 1), 2, s, true), 1), QVariant(-1));
}

// Cells and columns are chosen by indexes from 0, so index 49 is cell 50. The route number is
// written as the entered text, zeros included.
TEST(FareDisplay, InformationDigitsOverwriteInOrder) {
    const route::FareTable t = makeRoute(8, 1, QStringLiteral("00042"));
    settings::SettingsRecord s;
    s.InfoStopOrderOn = 1;
    s.InfoStopOrderCell = 49;  // cell 50
    s.InfoCountFromZero = 1;
    s.InfoTicketNumOn = 1;
    s.InfoTicketNumCell = 9;  // cell 10
    s.InfoRouteNumOn = 1;
    s.InfoRouteNumCell = 0;  // cell 1
    s.InfoColumnOn = 1;
    s.InfoColumnIndex = 59;  // column 60
    s.InfoColumnCell = 9;    // cell 10 again: the column wins over the ticket number
    // Row 7 counted from zero shows 6. Cell 10 first gets ticket number 107 and then 7060 from
    // column 60, which must come later to win.
    auto w = route::fareCellWrites(t, 7, s, false);
    EXPECT_EQ(valueOf(w, 50), QVariant(6));
    EXPECT_EQ(valueOf(w, 1), QVariant(QStringLiteral("00042")));
    EXPECT_EQ(valueOf(w, 10), QVariant(7060));
    EXPECT_EQ(valueOf(route::fareCellWrites(t, 1, s, false), 50), QVariant(0));
    s.InfoCountFromZero = 0;
    EXPECT_EQ(valueOf(route::fareCellWrites(t, 7, s, false), 50), QVariant(7));
    // Choices out of range name no cell, and a row outside the table reads as empty.
    s.InfoStopOrderCell = -1;
    // Index 50 would be cell 51, one past the last.
    s.InfoTicketNumCell = 50;
    s.InfoRouteNumCell = 300;
    s.InfoColumnIndex = 500;
    w = route::fareCellWrites(t, 400, s, false);
    for (const auto& x : w) {
        EXPECT_GE(x.cell, 1);
        EXPECT_LE(x.cell, 50);
    }
    // The column's own cell is still the valid cell 10, so it is written, with 0 for data that
    // does not exist.
    EXPECT_EQ(valueOf(w, 10), QVariant(0));
}

struct StepCase {
    const char* label;
    int column60;  // value of data column 60 in every row
    bool byColumn;
    QString want;
};

// Direction 1 steps forward and 0 back. A step that would leave the route reports moved as false
// and names no sound, so reaching either end stays silent.
TEST(Stepping, EndsAreSilentAndSoundsFollowTheColumn) {
    settings::SettingsRecord s;
    s.StepSound = QStringLiteral("always.wav");
    s.StepSound1 = QStringLiteral("one.wav");
    s.StepSound2 = QStringLiteral("two.wav");
    s.StepSound3 = QStringLiteral("three.wav");
    route::FareTable t = makeRoute(5, 1);
    EXPECT_FALSE(route::stepPosition(t, 0, s).moved);
    // Five rows from position 0 allow four steps, up to position 4.
    for (int i = 0; i < 4; ++i) {
        const auto o = route::stepPosition(t, 1, s);
        EXPECT_TRUE(o.moved);
        EXPECT_EQ(o.sound, QStringLiteral("always.wav"));
        EXPECT_FALSE(o.synchronous);
    }
    EXPECT_EQ(t.FarePos, 4);
    const auto past = route::stepPosition(t, 1, s);
    EXPECT_FALSE(past.moved);
    EXPECT_TRUE(past.sound.isEmpty());

    s.select(settings::OptionButton::StepSoundByColumn);
    s.select(settings::OptionButton::StepSoundSync);
    // Index 59 is data column 60, the one that the cases fill.
    s.StepSoundColumn = 59;
    const StepCase cases[] = {{"1", 1, true, "one.wav"},
                              {"2", 2, true, "two.wav"},
                              {"3", 3, true, "three.wav"},
                              {"0", 0, true, ""},
                              {"4", 4, true, ""}};
    for (const auto& c : cases) {
        route::hy3::Parsed p;
        p.count = 3;
        p.records.resize(3);
        // Every row gets the same value, so the expected sound holds for the step forward and the
        // step back alike. Values other than 1, 2 and 3 have no sound, but the step still counts
        // as synchronous.
        for (auto& r : p.records) r.columns[59] = static_cast<std::int16_t>(c.column60);
        route::FareTable u;
        u.commit(p, QStringLiteral("1"), 1);
        const auto fwd = route::stepPosition(u, 1, s);
        EXPECT_EQ(fwd.sound, c.want) << c.label;
        EXPECT_TRUE(fwd.synchronous);
        EXPECT_EQ(route::stepPosition(u, 0, s).sound, c.want) << c.label << " back";
    }
}

// The limit is the rows really held, not FareCount: ten steps over three rows end at position 2,
// the third row.
TEST(Stepping, NeverPastTheRowsHeld) {
    settings::SettingsRecord s;
    route::FareTable t = makeRoute(3, 1);
    t.FareCount = 200;  // a count that no longer matches the rows held
    for (int i = 0; i < 10; ++i) route::stepPosition(t, 1, s);
    EXPECT_EQ(t.FarePos, 2);
}

// Fakes that record what route operation does to the windows, the tape, the sound and the
// waits, in order.
struct Trace {
    QStringList calls;
};

// Only cells 1 and 50, the first and the last, go into the trace, which keeps the expected lists
// short. The values of all cells are still stored.
class FakeBoard : public fbtest::FakeBoard {
public:
    explicit FakeBoard(Trace& t) : fbtest::FakeBoard(t.calls), t_(t) {}
    void writeCell(int cell, const QVariant& v) override {
        values[cell] = v;
        if (cell == 1 || cell == 50) t_.calls << QStringLiteral("value%1=%2").arg(cell).arg(v.toString());
    }
    void lampTestCell(int cell, bool lit) override {
        if (cell == 1 || cell == 50) t_.calls << QStringLiteral("reset%1=%2").arg(cell).arg(lit);
    }
    std::int16_t nextIsMode() const override { return mode; }
    void setNextIsMode(std::int16_t m) override {
        mode = m;
        t_.calls << QStringLiteral("mode=%1").arg(m);
    }
    void showStopName(const QString& s) override { t_.calls << QStringLiteral("chimei=") + s; }
    void stopClock() override { t_.calls << QStringLiteral("stopClock"); }
    void restartClockIfShown() override { t_.calls << QStringLiteral("restartClock"); }
    std::map<int, QVariant> values;
    // Differs from the 1 that the fixture puts in the settings, so the trace shows whether the
    // board's own mode or the configured one was applied.
    std::int16_t mode = 2;

private:
    Trace& t_;
};

class FakePanel : public fbtest::FakePanel {
public:
    explicit FakePanel(Trace& t) : fbtest::FakePanel(t.calls) {
        companies.addItems({QStringLiteral("a"), QStringLiteral("b")});
        // The second company is chosen so that the preview's companyIndex of 1 cannot be mistaken
        // for a default of 0.
        companies.setCurrentIndex(1);
    }
};

class FakeTape : public route::TapeControl {
public:
    explicit FakeTape(Trace& t) : t_(t) {}
    void LoadTapeData(const QString& f, const QString& n) override {
        // Both texts are filled in by one call, so a percent sign in the first is not taken for a
        // place marker. An empty first text leaves two spaces, as in "tape  42".
        t_.calls << QStringLiteral("tape %1 %2").arg(f, n);
    }
    void setGroupEnabled(bool on) override { t_.calls << QStringLiteral("tapeGroup=%1").arg(on); }

private:
    Trace& t_;
};

class FakeSound : public base::SoundPlayer {
public:
    explicit FakeSound(Trace& t) : t_(t) {}
    void PlaySnd(const QString& p, const QString& ch, bool sync) override {
        t_.calls << QStringLiteral("play %1 %2 %3").arg(p, ch).arg(sync);
    }

private:
    Trace& t_;
};

// No time passes and no events run: the three-second wait of a route setting becomes a line in the
// trace, and its place in the order can be checked.
class FakeWaits : public base::Waits {
public:
    explicit FakeWaits(Trace& t) : t_(t) {}
    void waitFor(int ms) override { t_.calls << QStringLiteral("wait %1").arg(ms); }
    void letEventsRun() override { t_.calls << QStringLiteral("flush"); }

private:
    Trace& t_;
};

// The fakes keep references to trace, so it must be declared before them. The controller is built
// on all the other members and comes last, so it is destroyed first.
class RouteSetting : public ::testing::Test {
protected:
    RouteSetting() : board(trace), panel(trace), tape(trace), sound(trace), waits(trace) {
        settings.FareDataDir = dir.path();
        settings.RouteSetSound = QStringLiteral("set.wav");
        settings.ResetSound = QStringLiteral("key.wav");
        settings.NextIsMode = 1;
        settings.TicketFixedDate = QStringLiteral("2026/01/02");
        controller = std::make_unique<route::RouteController>(fares, settings, board, panel, tape, sound, waits, sink);
        // A fixed clock gives the tests their held date, 12-20-2026, and the preview's time,
        // 07:05:09.
        controller->setClock([] { return QDateTime(QDate(2026, 12, 20), QTime(7, 5, 9)); });
        QFile f(dir.filePath(QStringLiteral("42.hy3")));
        f.open(QIODevice::WriteOnly);
        // Row r has 100 * r in column 1 and r in column 50, the two cells that the trace shows.
        // Row 2 therefore reads 200 and 2, or 400 and 4 late at night.
        std::vector<route::hy3::Record> recs(6);
        int r = 0;
        for (auto& rec : recs) {
            rec.nameBytes = QByteArray("Stop") + QByteArray::number(++r);
            rec.ticket = static_cast<std::int16_t>(r);
            rec.columns[0] = static_cast<std::int16_t>(100 * r);
            rec.columns[49] = static_cast<std::int16_t>(r);
        }
        f.write(route::hy3::serialize(recs));
    }
    QTemporaryDir dir;
    Trace trace;
    settings::SettingsRecord settings;
    route::FareTable fares;
    FakeBoard board;
    FakePanel panel;
    FakeTape tape;
    FakeSound sound;
    FakeWaits waits;
    base::RecordingSink sink;
    std::unique_ptr<route::RouteController> controller;
};

// No section is given, so the route starts at row 1. The cells are lit before the wait and set to
// 0 after it, stepping is enabled next, and only then does the first row appear. Its name is shown
// under mode 0, and the configured mode 1 is set afterwards.
TEST_F(RouteSetting, OrderOfAFirstSetting) {
    ASSERT_TRUE(controller->setRoute(QStringLiteral("00042"), QString()));
    const QStringList want = {"play set.wav S1 0", "tape  42", "mode=0", "chimei=系統選別中", "mode=2", "reset1=1",
                              "reset50=1", "flush", "wait 3000", "value1=0", "value50=0", "enableStepping", "mode=2",
                              // the board update of row 1: fares, preview cleared, events, then the name without prefix
                              "value1=100", "value50=1", "clearPreview", "flush", "mode=0", "chimei=Stop1", "mode=1"};
    EXPECT_EQ(trace.calls, want);
    EXPECT_EQ(fares.RouteText, QStringLiteral("00042"));
    EXPECT_EQ(controller->HeldTicketDate(), QStringLiteral("12-20-2026"));
    // This is the mode from the settings, not the 2 that the board started with.
    EXPECT_EQ(controller->SavedNextIsMode(), 1);
}

// The sound is played before the file is read, so it is the one call that a refusal leaves in the
// trace. Six rows allow sections up to 5, which makes 6 the first refused.
TEST_F(RouteSetting, RefusedRouteChangesNothingOnTheBoard) {
    ASSERT_TRUE(controller->setRoute(QStringLiteral("42"), QStringLiteral("2")));
    trace.calls.clear();
    settings.select(settings::OptionButton::TicketDateMode2);  // a held date a refused setting must not take
    EXPECT_FALSE(controller->setRoute(QStringLiteral("42"), QStringLiteral("6")));  // section beyond the data
    // The announcements stay those of the route still on the board.
    EXPECT_EQ(trace.calls, QStringList{"play set.wav S1 0"});
    EXPECT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(fares.FarePos, 1);
    EXPECT_EQ(fares.StartSection, 2);  // the refused entry does not leak into the next step
    EXPECT_FALSE(controller->setRoute(QStringLiteral("7"), QStringLiteral("1")));  // no such file
    EXPECT_EQ(fares.RouteText, QStringLiteral("42"));
    // Had a refused setting taken the date, the fixed 2026/01/02 would stand here.
    EXPECT_EQ(controller->HeldTicketDate(), QStringLiteral("12-20-2026"));
}

// The tape's step test calls stepping directly, also when no route has been set yet: nothing
// moves and nothing is shown.
TEST_F(RouteSetting, SteppingBeforeAnyRouteDoesNothing) {
    // There is no 7.hy3, so the table stays without rows. The trace is cleared next, because even
    // this attempt plays its sound.
    EXPECT_FALSE(controller->setRoute(QStringLiteral("7"), QStringLiteral("1")));
    trace.calls.clear();
    for (int i = 0; i < 3; ++i) controller->step(1);
    controller->step(0);
    EXPECT_EQ(fares.FarePos, 0);
    EXPECT_TRUE(trace.calls.isEmpty()) << trace.calls.join(QLatin1Char('|')).toStdString();
}

// Observers learn of every set route and every step that moved, and of nothing else.
TEST_F(RouteSetting, PositionChangesAreTold) {
    int told = 0;
    QObject::connect(controller.get(), &route::RouteController::positionChanged, [&] { ++told; });
    EXPECT_FALSE(controller->setRoute(QStringLiteral("7"), QStringLiteral("1")));
    controller->step(1);
    EXPECT_EQ(told, 0);
    // Starting at row 5 of 6 leaves one step that moves; the next meets the end and is not told.
    // Blanking and restoring the display keeps the position, so it is not told either.
    ASSERT_TRUE(controller->setRoute(QStringLiteral("42"), QStringLiteral("5")));
    EXPECT_EQ(told, 1);
    controller->step(1);
    EXPECT_EQ(told, 2);
    controller->step(1);  // past the last row: nothing moves
    controller->setDisplayClear(true);
    controller->setDisplayClear(false);
    EXPECT_EQ(told, 2);
    controller->step(0);
    EXPECT_EQ(told, 3);
}

// The route setting itself shows row 1 without the prefix, so the trace is cleared and the step to
// row 2 is examined. The mode is now set to 1 before the name, not after it. The preview is
// cleared and drawn before events run.
TEST_F(RouteSetting, LaterRowsShowThePrefixAndThePreview) {
    settings.UseTicketPreview = 1;
    settings.TicketPluginPath = QStringLiteral("t.4SP");
    settings.select(settings::OptionButton::TicketDateMode2);
    panel.night = true;
    ASSERT_TRUE(controller->setRoute(QStringLiteral("00042"), QStringLiteral("1")));
    trace.calls.clear();
    controller->step(1);
    EXPECT_EQ(trace.calls, (QStringList{"value1=400", "value50=4", "clearPreview", "drawPreview", "flush", "mode=1",
                                        "chimei=Stop2"}));
    EXPECT_EQ(panel.drawn.stopName, QStringLiteral("Stop2"));
    EXPECT_EQ(panel.drawn.dateText, QStringLiteral("2026/01/02"));
    EXPECT_EQ(panel.drawn.timeText, QStringLiteral("07:05:09"));
    // The preview gets the entry's number, without the zeros of 00042.
    EXPECT_EQ(panel.drawn.routeNumber, 42);
    EXPECT_EQ(panel.drawn.ticketNumber, 2);
    EXPECT_EQ(panel.drawn.row, 2);
    EXPECT_EQ(panel.drawn.companyIndex, 1);
}

// The route starts at section 3, so cell 1 has no fare and the restored row shows up in the trace
// only as value50=3. What comes between that and the final name is left open.
TEST_F(RouteSetting, DisplayClearBlanksAndRestoresTheSameRow) {
    ASSERT_TRUE(controller->setRoute(QStringLiteral("42"), QStringLiteral("3")));
    trace.calls.clear();
    controller->setDisplayClear(true);
    EXPECT_EQ(trace.calls, (QStringList{"chimei=", "reset1=0", "reset50=0", "stopClock", "locked=1", "tapeGroup=0"}));
    trace.calls.clear();
    controller->setDisplayClear(false);
    // The tape group is let go; whether it is usable again is the tape's own matter (speech).
    EXPECT_EQ(trace.calls.mid(0, 4), (QStringList{"locked=0", "tapeGroup=1", "restartClock", "value50=3"}));
    EXPECT_EQ(trace.calls.last(), QStringLiteral("chimei=Stop3"));
}

// The keypad and the route list play the reset sound, while the section list plays the one for a
// set route. None of the three starts a route setting, as nothing else is traced.
TEST_F(RouteSetting, EntrySounds) {
    controller->keypadPressed(5);
    controller->routeListClicked();
    controller->sectionListClicked();
    EXPECT_EQ(trace.calls, (QStringList{"play key.wav S1 0", "play key.wav S1 0", "play set.wav S1 0"}));
    EXPECT_EQ(controller->keypad().sectionDisplay, QStringLiteral("5"));
    EXPECT_EQ(panel.keypadSection, QStringLiteral("5"));  // the panel shows what the keypad holds
    EXPECT_TRUE(panel.keypadRoute.isEmpty());
}

}  // namespace
