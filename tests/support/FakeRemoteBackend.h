/*
 * Keeps a board state and a picture in memory and changes both as commands arrive, so that a
 * server can be tested without the real program. A command is recorded, then answered by the
 * test's own handler if one is set, otherwise checked and applied to the state. Changes of row
 * repaint the band and announce the region, and accepted commands then announce the new state.
 * Tests may also set the state, scroll the strip or paint directly, and they read the public
 * fields to see what was asked for.
 */
#pragma once
// A stand-in for the program behind the remote server: a route of a few stops that the commands
// step, a record of every command, and a board picture with a coloured band per row and a dotted
// name strip that can be scrolled.

#include "remote/MirrorFrames.h"
#include "remote/RemoteBackend.h"

#include <QColor>
#include <QList>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

namespace fbtest {

using fb::remote::BoardState;
using fb::remote::Command;
using fb::remote::Control;
using fb::remote::Outcome;

class FakeRemoteBackend : public fb::remote::RemoteBackend {
public:
    static constexpr QSize kSize{612, 347};
    // The strip ends above the row band, so redrawing one never touches the other.
    static constexpr QRect kNameStrip{81, 21, 432, 56};
    static constexpr QRect kRowBand{30, 140, 552, 60};

    // The row must be set before showRow, which picks the stop and the colour by it, and the
    // picture must exist before anything is painted. The signals sent from here reach nobody,
    // since nothing can be connected yet.
    FakeRemoteBackend() {
        current.route = QStringLiteral("35");
        current.section = QStringLiteral("1");
        // Taken once; a test that replaces the stops has to set the row count itself.
        current.rows = stops.size();
        current.row = 1;
        for (int i = 0; i < fb::remote::kControlCount; ++i) current.setEnabled(static_cast<Control>(i), true);
        picture = QImage(kSize, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(0x80, 0x80, 0x80));
        showRow();
        drawStrip();
    }

    // The band's colour for a row, distinct enough to tell apart in a screenshot.
    static QColor rowColour(int row) {
        static const QColor colours[] = {QColor(200, 40, 40), QColor(40, 160, 40), QColor(40, 60, 200),
                                         QColor(220, 200, 30), QColor(160, 40, 180)};
        // Rows count from 1 and the five colours repeat: row 1 and row 6 both get index 0. Adding
        // 5 keeps row 0 at index 4 instead of a negative one.
        return colours[(row - 1 + 5) % 5];
    }

    Outcome perform(const Command& c) override {
        // Recorded before any check, so refused commands are in the list as well.
        performed << c;
        // The handler replaces everything below: no check for a disabled control, no change of
        // state and no signal unless it does so itself.
        if (onPerform) return onPerform(c);
        if (!current.enabled(c.control))
            return Outcome::refused(
                QStringLiteral("disabled"),
                QStringLiteral("「%1」は今は押せません。").arg(fb::remote::controlLabel(c.control)));
        switch (c.control) {
        case Control::Forward:
            // At the last row the command still succeeds and the row stays; Back does the same at
            // row 1.
            if (current.row < current.rows) ++current.row;
            showRow();
            break;
        case Control::Back:
            if (current.row > 1) --current.row;
            showRow();
            break;
        // A command that carries a value sets it, so repeating it changes nothing; one without a
        // value toggles.
        case Control::Clear: current.displayCleared = c.on.value_or(!current.displayCleared); break;
        case Control::LateNight:
            current.lateNight = c.on.value_or(!current.lateNight);
            showRow();
            break;
        case Control::RunStart: current.runActive = true; break;
        case Control::RunPause: current.runActive = false; break;
        case Control::Route:
            current.route = c.route;
            current.section = c.section;
            // The section serves as the row number: 4 gives row 4, 99 gives row 5 of five stops,
            // and text that is no number reads as 0 and gives row 1.
            current.row = std::clamp(c.section.toInt(), 1, current.rows);
            showRow();
            break;
        case Control::Choose: {
            // Without a feed the first route of that number wins: 36 finds the one in minato, and
            // the other 36 needs the feed yamate.
            const auto it = std::find_if(library.begin(), library.end(), [&](const fb::remote::FoundRoute& r) {
                return QString::number(r.number) == c.route && (c.feed.isEmpty() || r.feed == c.feed);
            });
            if (it == library.end())
                return Outcome::refused(QStringLiteral("no_route"),
                                        QStringLiteral("系統 %1 は路線ライブラリーにありません。").arg(c.route));
            current.route = c.route;
            current.section = QStringLiteral("1");
            current.row = 1;
            showRow();
            break;
        }
        case Control::Trip:
            if (std::none_of(tripList.trips.begin(), tripList.trips.end(),
                             [&](const auto& t) { return t.id == c.trip; }))
                return Outcome::refused(QStringLiteral("no_trip"),
                                        QStringLiteral("便「%1」はありません。").arg(c.trip));
            // Runs only once the id is known to exist, so a refused trip leaves the earlier choice
            // in place.
            for (auto& t : tripList.trips) t.chosen = t.id == c.trip;
            break;
        default: break;
        }
        // Refusals have returned before this point. Controls without a case of their own arrive
        // here too and succeed with nothing changed.
        emit stateChanged();
        return Outcome::ok();
    }

    BoardState state() const override { return current; }
    // The library's routes whose number, name or stops hold the text (the program uses the console's filter).
    fb::remote::RouteSearch findRoutes(const QString& query, int limit) override {
        fb::remote::RouteSearch out;
        out.available = true;
        for (const fb::remote::FoundRoute& r : library) {
            // The parts are joined without separators and compared with case respected. An empty
            // query is contained in every text, so it finds the whole library.
            const QString all = QString::number(r.number) + r.name + r.headsign + r.firstStop + r.lastStop;
            if (!all.contains(query.trimmed())) continue;
            // Counted before the limit is applied: a search for 36 with limit 1 returns one route
            // and a total of 2.
            ++out.total;
            if (static_cast<int>(out.routes.size()) < limit) out.routes.push_back(r);
        }
        return out;
    }
    fb::remote::TripList trips() const override { return tripList; }
    QSize boardSize() const override { return picture.size(); }
    void renderBoard(QImage& target, const QRegion& region) override {
        // Lets a test see how often the board was drawn.
        ++renders;
        fb::remote::copyRegion(target, picture, region);
    }

    // Replaces the state only; the picture keeps the band of the earlier row.
    void setState(const BoardState& s) {
        current = s;
        emit stateChanged();
    }

    // Moves the name strip's dots dx pixels to the left, as a scroll step does.
    void scroll(int dx) {
        phase_ += dx;
        drawStrip();
        emit boardChanged(QRegion(kNameStrip));
    }

    void paint(const QRect& r, const QColor& c) {
        // The temporary painter is gone at the end of this statement, so a receiver of the signal
        // can read the picture with no painter still open on it.
        QPainter(&picture).fillRect(r, c);
        emit boardChanged(QRegion(r));
    }

    QStringList stops{QStringLiteral("市役所前"), QStringLiteral("中央病院"), QStringLiteral("駅前ロータリー"),
                      QStringLiteral("県立中央病院前・市役所本庁舎"), QStringLiteral("終点")};
    std::vector<fb::remote::FoundRoute> library{
        {QStringLiteral("minato"), 35, QStringLiteral("中央線"), QStringLiteral("駅前"), QStringLiteral("市役所前"),
         QStringLiteral("終点"), QStringLiteral("見本交通"), 5},
        {QStringLiteral("minato"), 36, QStringLiteral("病院線"), QStringLiteral("中央病院"),
         QStringLiteral("駅前ロータリー"), QStringLiteral("中央病院"), QStringLiteral("見本交通"), 9},
        {QStringLiteral("yamate"), 36, QStringLiteral("山手病院線"), QString(), QStringLiteral("山手"),
         QStringLiteral("山手病院"), QStringLiteral("山手バス"), 12},
    };
    fb::remote::TripList tripList{true,
                                  QStringLiteral("系統 35 市役所前 → 終点"),
                                  false,
                                  {{QStringLiteral("t0705"), QStringLiteral("07:05"), QStringLiteral("終点"),
                                    QStringLiteral("平日"), true, true, true},
                                   {QStringLiteral("t0805"), QStringLiteral("08:05"), QStringLiteral("終点"),
                                    QStringLiteral("平日"), true, false, false}}};
    QList<Command> performed;
    BoardState current;
    QImage picture;
    int renders = 0;
    std::function<Outcome(const Command&)> onPerform;

private:
    // Brings the stop name, the cells and the band into line with the current row. A row outside
    // the stops gives an empty name.
    void showRow() {
        current.stopName = stops.value(current.row - 1);
        current.nextShown = current.row > 1;
        // One cell is filled for each row reached: at row 3 they read 30, 20, 10 and the rest are
        // empty, or 60, 40, 20 with late night on.
        for (int t = 0; t < fb::remote::kCellCount; ++t)
            current.cells[t] =
                t < current.row ? QString::number((current.row - t) * 10 * (current.lateNight ? 2 : 1)) : QString();
        QPainter(&picture).fillRect(kRowBand, rowColour(current.row));
        emit boardChanged(QRegion(kRowBand));
    }

    // Dots of 2 x 2 at a pitch of 3 on a band that the phase moves to the left, pixel by pixel.
    void drawStrip() {
        QPainter p(&picture);
        p.fillRect(kNameStrip, QColor(0x40, 0x40, 0x40));
        // Dots at the edges may be partly outside the strip; the clip keeps them from being
        // painted over the board around it.
        p.setClipRect(kNameStrip);
        // The pattern belongs to the column number and not to the place on screen, so dots keep
        // their shape as they move. At phase 4 the loop starts with column 1 at x = -1, of which
        // one pixel is still visible.
        for (int k = phase_ / 3; 3 * k - phase_ < kNameStrip.width(); ++k)
            for (int j = 0; 3 * j + 2 <= kNameStrip.height(); ++j)
                if ((k * 7 + j * 3) % 11 < 4)
                    p.fillRect(kNameStrip.x() + 3 * k - phase_, kNameStrip.y() + 3 * j, 2, 2, QColor(0xFF, 0xC0, 0x80));
    }

    // Pixels scrolled so far, summed over the calls to scroll.
    int phase_ = 0;
};

}  // namespace fbtest
