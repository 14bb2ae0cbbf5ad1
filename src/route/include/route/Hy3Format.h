#pragma once
// The fare data file (.hy3): a signed 16-bit row count, then per row a 16-bit name length L,
// L bytes of CP932 name, a signed 16-bit ticket number and 150 signed 16-bit data columns.
// Little-endian throughout, no header, no padding; bytes after the last record are ignored.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace fb::route::hy3 {

inline constexpr int kColumns = 150;
inline constexpr int kMaxRows = 301;
inline constexpr int kMaxNameBytes = 0xFFFF;  // the 16-bit length of a name

struct Record {
    QByteArray nameBytes;  // as stored, CP932
    std::int16_t ticket = 0;
    std::array<std::int16_t, kColumns> columns{};  // columns[0] is data column 1

    QString name() const;
};

struct Parsed {
    std::int16_t count = 0;       // as stored; missing bytes read as 0, so an empty file reads 0
    std::vector<Record> records;  // count records when 1 <= count <= kMaxRows, else none
    int completeRecords = 0;      // records wholly present in the bytes; the rest read as zeros
};

// Reads what the bytes hold; never fails. Records are read only for counts 1 to kMaxRows.
Parsed parse(const QByteArray& bytes);

// A name as a record holds it: at most kMaxNameBytes bytes, cut before the first character that
// does not fit whole, so that no half of a double-byte character is left at the end.
struct FittedName {
    QByteArray bytes;
    bool cut = false;
};
FittedName fitName(const QByteArray& nameBytes);

// The bytes of a file holding these records (count = records.size(), at most kMaxRows); names
// longer than a record holds are cut by fitName.
QByteArray serialize(const std::vector<Record>& records);

}  // namespace fb::route::hy3
