/*
 * Converts between the bytes of a .hy3 file and its records: a 16-bit count, then for each record
 * a name length, the name in CP932, a ticket number and the fare columns, all little-endian. parse
 * goes through the bytes with Reader and accepts a file that ends early, while serialize writes
 * the same layout after fitName has shortened long names.
 */
#include "route/Hy3Format.h"

#include "base/Cp932.h"

#include <algorithm>

namespace fb::route::hy3 {
namespace {

// Reads little-endian values; past the end everything reads as zero, as a short file does.
class Reader {
public:
    // Keeps a reference, so the byte array must outlive the reader.
    explicit Reader(const QByteArray& b) : b_(b) {}
    std::uint16_t u16() {
        const std::uint16_t lo = byte(pos_), hi = byte(pos_ + 1);
        pos_ += 2;
        return static_cast<std::uint16_t>(lo | (hi << 8));
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    QByteArray bytes(qsizetype n) {
        QByteArray out;
        if (pos_ < b_.size()) out = b_.mid(pos_, std::min<qsizetype>(n, b_.size() - pos_));
        // Moves on by the full n even when fewer bytes were left. The fields after a cut-off name
        // then read as zero, and within() can tell that the end was passed.
        pos_ += n;
        return out;
    }
    bool within() const { return pos_ <= b_.size(); }

private:
    std::uint16_t byte(qsizetype i) const { return i < b_.size() ? static_cast<unsigned char>(b_.at(i)) : 0; }
    const QByteArray& b_;
    qsizetype pos_ = 0;
};

}  // namespace

QString Record::name() const { return base::cp932::decode(nameBytes); }

// A count outside 1 to kMaxRows comes back with no records, and the caller decides what it means.
// Otherwise there are as many records as the count says, even in a short file; completeRecords
// tells how many were there in full.
Parsed parse(const QByteArray& bytes) {
    Parsed p;
    Reader r(bytes);
    p.count = r.i16();
    if (p.count < 1 || p.count > kMaxRows) return p;
    p.records.resize(static_cast<size_t>(p.count));
    for (Record& rec : p.records) {
        const std::uint16_t len = r.u16();
        rec.nameBytes = r.bytes(len);
        rec.ticket = r.i16();
        for (auto& c : rec.columns) c = r.i16();
        if (r.within()) ++p.completeRecords;
    }
    return p;
}

// Steps by whole characters so that the cut never splits a double-byte one: with one byte of room
// left, such a character is dropped entirely.
FittedName fitName(const QByteArray& nameBytes) {
    if (nameBytes.size() <= kMaxNameBytes) return {nameBytes, false};
    qsizetype end = 0;
    while (end < nameBytes.size()) {
        const qsizetype len = base::cp932::isLeadByte(static_cast<unsigned char>(nameBytes.at(end))) ? 2 : 1;
        if (end + len > kMaxNameBytes) break;
        end += len;
    }
    return {nameBytes.left(end), true};
}

// Records beyond kMaxRows are left out.
QByteArray serialize(const std::vector<Record>& records) {
    const auto n = static_cast<std::int16_t>(std::min<size_t>(records.size(), kMaxRows));
    std::vector<QByteArray> names;
    // Has to match the writes below byte for byte, because put and the name copy go through a raw
    // pointer without a bounds check.
    qsizetype size = 2;
    for (int i = 0; i < n; ++i) {
        names.push_back(fitName(records[static_cast<size_t>(i)].nameBytes).bytes);
        size += 2 + names.back().size() + 2 + 2 * kColumns;
    }
    QByteArray out(size, Qt::Uninitialized);
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    const auto put = [&p](std::uint16_t v) {
        *p++ = static_cast<unsigned char>(v & 0xFF);
        *p++ = static_cast<unsigned char>(v >> 8);
    };
    put(static_cast<std::uint16_t>(n));
    for (int i = 0; i < n; ++i) {
        const Record& rec = records[static_cast<size_t>(i)];
        const QByteArray& name = names[static_cast<size_t>(i)];
        put(static_cast<std::uint16_t>(name.size()));
        std::copy(name.begin(), name.end(), reinterpret_cast<char*>(p));
        p += name.size();
        // The cast keeps the bits, so -1 is written as FF FF and i16 reads it back as -1.
        put(static_cast<std::uint16_t>(rec.ticket));
        for (auto c : rec.columns) put(static_cast<std::uint16_t>(c));
    }
    return out;
}

}  // namespace fb::route::hy3
