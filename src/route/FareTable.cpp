/*
 * Holds the fare table of one route and fills it from the route's .hy3 file. loadRoute finds the
 * file by the number at the start of the route text, reads it, has hy3::parse take it apart and
 * checks the count against the start section. Only then does commit replace the table, so a load
 * that fails leaves the previous route in place.
 */
#include "route/FareTable.h"

#include "base/Cp932.h"
#include "base/Messages.h"
#include "base/Paths.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace fb::route {

// Rows count from 1. Any other index gets a shared empty row, so callers need no range check of
// their own.
const FareRow& FareTable::FareRows(int r) const {
    static const FareRow empty;
    return r >= 1 && r <= kRows ? rows_[static_cast<size_t>(r - 1)] : empty;
}

void FareTable::ClearFareRows() {
    rows_.fill(FareRow{});
    loaded_ = 0;
}

bool FareTable::StoreFareField(int row, int field, const QString& value) {
    if (row < 1 || row > kRows || field != 1) return false;
    rows_[static_cast<size_t>(row - 1)].StopName = value;
    return true;
}

// Field 2 is the ticket number and fields from 3 on are the fare columns, so field 3 lands in
// ColumnValues[0]. Field 1, the name, is refused here and belongs to the QString overload.
bool FareTable::StoreFareField(int row, int field, std::int16_t value) {
    if (row < 1 || row > kRows || field < 2 || field > hy3::kColumns + 2) return false;
    FareRow& r = rows_[static_cast<size_t>(row - 1)];
    if (field == 2)
        r.TicketNumber = value;
    else
        r.ColumnValues[static_cast<size_t>(field - 3)] = value;
    return true;
}

// Clearing first matters when the new route is shorter, since the old route's last rows would
// otherwise remain behind it.
void FareTable::commit(const hy3::Parsed& parsed, const QString& routeText, std::int16_t startSection) {
    ClearFareRows();
    int r = 0;
    for (const hy3::Record& rec : parsed.records) {
        ++r;
        StoreFareField(r, 1, rec.name());
        StoreFareField(r, 2, rec.ticket);
        for (int k = 3; k <= hy3::kColumns + 2; ++k) StoreFareField(r, k, rec.columns[static_cast<size_t>(k - 3)]);
    }
    loaded_ = r;
    FareCount = parsed.count;
    StartSection = startSection;
    FarePos = static_cast<std::int16_t>(startSection - 1);
    RouteText = routeText;
}

// Stops at the first character that is not an ASCII digit: "12-3" gives 12, and "abc" or an empty
// text gives 0. Capping at each digit keeps v from overflowing however long the text is.
qlonglong leadingNumber(const QString& text, qlonglong cap) {
    qlonglong v = 0;
    for (QChar c : text.trimmed()) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        v = std::min<qlonglong>(v * 10 + (c.unicode() - '0'), cap);
    }
    return v;
}

// Going through a number drops leading zeros, so "007" looks for 7.hy3.
QString routeNumberText(const QString& routeText) { return QString::number(leadingNumber(routeText, 999999999)); }

QString fareFileName(const QString& fareDataDir, const QString& routeText) {
    return base::findInFolder(fareDataDir, routeNumberText(routeText) + QStringLiteral(".hy3"));
}

LoadResult loadRoute(FareTable& table, const QString& fareDataDir, const QString& routeText, std::int16_t startSection,
                     base::MessageSink& messages) {
    namespace m = fare_messages;
    const QString path = fareFileName(fareDataDir, routeText);
    const QFileInfo info(path);
    if (!info.exists()) {
        // Tells a missing folder, which is a failure, from a folder that merely lacks this route's
        // file.
        const QFileInfo dir(info.absolutePath());
        if (!dir.isDir()) {
            messages.showMessage(m::kPathNotFound);
            return LoadResult::Failed;
        }
        messages.showMessage(m::kMissing);
        return LoadResult::Missing;
    }
    QFile file(path);
    // A folder bearing the file's name passes the exists() test above, so it is turned away here.
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        messages.showMessage(m::kCannotOpen);
        return LoadResult::Failed;
    }
    // Never more than a full table's worth plus the count; anything beyond is ignored anyway.
    // Read until the end rather than by the reported size, so that a read error is seen as one.
    const qint64 limit = 2 + qint64(hy3::kMaxRows) * (304 + 0xFFFF);
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(std::min(file.size(), limit)));
    char chunk[65536];
    while (bytes.size() < limit) {
        const qint64 n = file.read(chunk, std::min<qint64>(sizeof chunk, limit - bytes.size()));
        if (n < 0 || file.error() != QFileDevice::NoError) {
            messages.showMessage(m::kCannotRead);
            return LoadResult::Failed;
        }
        if (n == 0) break;
        bytes.append(chunk, static_cast<qsizetype>(n));
    }
    file.close();

    const hy3::Parsed parsed = hy3::parse(bytes);
    if (parsed.count == 0) {
        messages.showMessage(m::kCountZero);
        return LoadResult::CountZero;
    }
    if (parsed.count == INT16_MIN) {
        messages.showMessage(m::kOverflow);
        return LoadResult::Failed;
    }
    // The start section may be at most count - 1: with a count of 5, section 4 is taken and 5 is
    // refused. A negative count is refused here too for any start section from 0 up.
    if (parsed.count - 1 < startSection) {
        messages.showMessage(m::kSection);
        return LoadResult::SectionTooLarge;
    }
    // Must come before commit: parse returns no records for such a count, and committing it would
    // empty the table.
    if (parsed.count > hy3::kMaxRows) {
        messages.showMessage(m::kTooManyRows);
        return LoadResult::TooManyRows;
    }
    table.commit(parsed, routeText, startSection);
    return LoadResult::Loaded;
}

}  // namespace fb::route
