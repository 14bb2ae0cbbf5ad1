#pragma once
// The loaded route and the position on it.

#include "route/Hy3Format.h"

#include <QString>

#include <array>
#include <cstdint>

namespace fb::base {
class MessageSink;
}  // namespace fb::base

namespace fb::route {

struct FareRow {
    QString StopName;
    std::int16_t TicketNumber = 0;
    std::array<std::int16_t, hy3::kColumns> ColumnValues{};

    // Data column k, 1..150; outside that range 0.
    std::int16_t Columns(int k) const {
        return k >= 1 && k <= hy3::kColumns ? ColumnValues[static_cast<size_t>(k - 1)] : 0;
    }
};

class FareTable {
public:
    static constexpr int kRows = hy3::kMaxRows;

    FareTable() = default;

    // Row r, 1..301. Any other r gives an empty row, so no caller can address outside the table.
    const FareRow& FareRows(int r) const;

    std::int16_t FareCount = 0;
    std::int16_t FarePos = 0;
    std::int16_t StartSection = 1;
    QString RouteText;

    // Rows that hold loaded data: the count of the last route committed (0 before any).
    int loadedRows() const { return loaded_; }

    void ClearFareRows();

    // Field 1 is the stop name, 2 the ticket number, 3..152 data columns 1..150.
    // False (nothing stored) for a row outside 1..301 or a field outside 1..152.
    bool StoreFareField(int row, int field, const QString& value);
    bool StoreFareField(int row, int field, std::int16_t value);

    // Replaces the whole route at once; used by loading after every check has passed.
    void commit(const hy3::Parsed& parsed, const QString& routeText, std::int16_t startSection);

private:
    std::array<FareRow, kRows> rows_{};
    int loaded_ = 0;
};

// The file of a route: the folder rule, then the numeric value of the entered digits and ".hy3"
// (a file differing from that only in letter case when there is no exact one).
QString fareFileName(const QString& fareDataDir, const QString& routeText);

// The value of the decimal digits text starts with (blanks trimmed), at most cap; anything after
// the digits does not count, and no digits give 0.
qlonglong leadingNumber(const QString& text, qlonglong cap);

// The decimal text of the numeric value of the route digits: "00123" -> "123", "" -> "0".
QString routeNumberText(const QString& routeText);

enum class LoadResult { Loaded, Missing, CountZero, SectionTooLarge, TooManyRows, Failed };

// Loads a route's file into the table. On any refusal or failure the operator is told through
// messages and the table, count, position, section and route text stay exactly as they were.
LoadResult loadRoute(FareTable& table, const QString& fareDataDir, const QString& routeText, std::int16_t startSection,
                     base::MessageSink& messages);

namespace fare_messages {
inline const QString kMissing = QStringLiteral("指定した系統のデータがありません...");
inline const QString kCountZero = QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります...");
inline const QString kSection =
    QStringLiteral("指定した区間はデータの数よりも多いです...\r\n  解決法：正しい区間を入力して下さい.");
inline const QString kTooManyRows = QStringLiteral("指定した系統のデータは行数が301を超えているため読み込めません。");
inline const QString kOverflow = QStringLiteral("オーバーフローしました。");
inline const QString kPathNotFound = QStringLiteral("パスが見つかりません。");
inline const QString kCannotOpen = QStringLiteral("ファイルを開けません。");
inline const QString kCannotRead = QStringLiteral("ファイルを読み込めません。");
}  // namespace fare_messages

}  // namespace fb::route
