/*
 * Splits a fare matrix into parts that fit the board, pairs each part with its ticket numbers, and
 * words the warning for a split import.
 */
#include "gtfs/Cutting.h"

namespace fb::gtfs {

std::vector<BoardPart> cutForBoard(const FareMatrix& fares, int maxTickets, int maxRows) {
    std::vector<BoardPart> out;
    for (const PatternPart& part : splitForBoard(fares, maxTickets, maxRows))
        out.push_back({part, numberTickets(fares, part)});
    return out;
}

void warnCut(ImportLog& log, const QString& where, const QList<int>& numbers) {
    // A single number means nothing was split, so nothing is logged.
    if (numbers.size() > 1)
        log.warn(QStringLiteral("%1: 盤面の 50 区間・301 停留所に収まらないため、系統 %2 "
                                "に分けました。分け目の停留所で次の系統に切り替えてください")
                     .arg(where, numberList(numbers)));
}

}  // namespace fb::gtfs
