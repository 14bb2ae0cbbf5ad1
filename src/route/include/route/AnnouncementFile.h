#pragma once
// The announcement file of a route: one row per line, "text,step flag,sound flag", in CP932.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace fb::route {

struct TapeRow {
    QString Text;
    std::int16_t StepFlag = 0;   // 1: the fares step with the announcement
    std::int16_t SoundFlag = 0;  // 1..3: which pre-announcement sound

    bool operator==(const TapeRow&) const = default;
};

namespace tapefile {

// Rows of the file's bytes, one per line (CR LF or LF). A last line without its line end still
// counts; a blank line is a row with empty text. A field may be quoted ("" stands for one quote,
// commas inside are text); blanks before a field are skipped; missing fields read as empty text
// and zero flags, extra fields are ignored, and a flag that is not a 16-bit number reads 0.
std::vector<TapeRow> parse(const QByteArray& bytes);

// Fields of one decoded line, as the reader splits them (for the tools and the tests).
std::vector<QString> splitFields(const QString& line);

// The file of a route: the folder (platform separator added as needed), the route number, then
// "tp.csv". When no file of exactly that name exists, a file of the folder whose name differs only
// in letter case is taken ("123Tp.csv" as the options dialog shows the pattern).
QString pathFor(const QString& folder, const QString& routeNumber);

struct ReadResult {
    bool opened = false;  // false: nothing was read at all
    bool ok = false;      // false: reading failed part-way; rows hold what was read before
    std::vector<TapeRow> rows;
};
ReadResult read(const QString& path);

}  // namespace tapefile
}  // namespace fb::route
