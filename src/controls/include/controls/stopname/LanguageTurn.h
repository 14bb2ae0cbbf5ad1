#pragma once
// The turn of a stop's name through the languages switched on: Japanese first, then each other
// language the stop has a name in, each for a set time, round again while the stop stands. A line
// that scrolls stays until it has gone through once, however long that takes, so a long name is
// never cut. A state machine on an injected clock, with no widget behind it: the board shows the
// line it says, and tells it when a shown line scrolls and when its first pass has ended.

#include <QString>
#include <QStringList>

#include <vector>

namespace fb::controls::chimei {

// The languages the board can turn through, in the order it shows them.
inline const QStringList& turnLanguages() {
    static const QStringList codes{QStringLiteral("ja"), QStringLiteral("en"), QStringLiteral("ko"),
                                   QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant")};
    return codes;
}

inline constexpr int kMinLanguageSeconds = 1;
inline constexpr int kMaxLanguageSeconds = 60;
inline constexpr int kDefaultLanguageSeconds = 4;

class LanguageTurn {
public:
    struct Line {
        QString language;  // ja, en, ko, zh-Hans, zh-Hant
        QString name;      // the stop's name in that language
        bool operator==(const Line&) const = default;
    };

    // Starts the turn of a stop's lines at nowUs, on the first (Japanese) one; each stays
    // periodUs. Lines with an empty name are left out. Fewer than two lines make no turn: the
    // first stays as it is.
    void start(std::vector<Line> lines, qint64 periodUs, qint64 nowUs);
    // No line any more (the board was blanked, or shows something that is no stop).
    void stop();

    // The line shown now scrolls; it stays until passEnded.
    void setScrolls(bool scrolls);
    // The shown line's name has gone through the frame once.
    void passEnded();

    // Moves on to the next line when the shown one is due at nowUs; true when it did (then show
    // line()). One move per call: the line shown after it is timed from nowUs.
    bool advanceTo(qint64 nowUs);

    bool turning() const { return lines_.size() > 1; }
    // The instant the shown line is due to give way; -1 when nothing is due by time (no turn, or a
    // scrolling line that has not gone through yet).
    qint64 nextDueUs() const;
    int index() const { return index_; }
    const std::vector<Line>& lines() const { return lines_; }
    // The line shown now; a line of no language while there is none.
    const Line& line() const;

private:
    std::vector<Line> lines_;
    int index_ = 0;
    qint64 periodUs_ = 0;
    qint64 dueUs_ = 0;
    bool waitingPass_ = false;
};

}  // namespace fb::controls::chimei
