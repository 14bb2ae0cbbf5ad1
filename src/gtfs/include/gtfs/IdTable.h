#pragma once
// The ids of a feed (stop_id, trip_id, zone_id, ...) numbered 0, 1, 2, ... in the order first met,
// so that everything after reading works with integers. The text of every id is kept once.

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace fb::gtfs {

class IdTable {
public:
    IdTable();

    // The number of an id, or -1 when it has none.
    int find(std::string_view id) const;
    // The number of an id, giving it the next one when it is new; *added tells which.
    int add(std::string_view id, bool* added = nullptr);

    int size() const { return static_cast<int>(hashes_.size()); }
    std::string_view text(int n) const {
        return std::string_view(arena_.data() + offsets_[static_cast<size_t>(n)],
                                offsets_[static_cast<size_t>(n) + 1] - offsets_[static_cast<size_t>(n)]);
    }
    QString qtext(int n) const {
        const std::string_view t = text(n);
        return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    }

private:
    void grow();
    std::string arena_;
    std::vector<size_t> offsets_;        // size() + 1 entries
    std::vector<std::uint64_t> hashes_;  // per id
    std::vector<std::int32_t> slots_;    // open addressing: id + 1, 0 empty
};

std::uint64_t hashBytes(const char* p, size_t n);

// Lookups in an IdTable of ids that come again and again (the fare_id, origin_id and destination_id
// of millions of fare rules). An id of up to 16 bytes is kept packed in two words beside its number
// (or -1), so that a repeat costs a few loads and a compare instead of a hash of its text and a trip
// to the table's text. The memo holds at most kMaxSlots ids and starts again when full; longer ids
// go to the table every time. The table must not change while the memo is used.
class IdMemo {
public:
    explicit IdMemo(const IdTable& ids) : ids_(ids), slots_(kFirstSlots) {}

    int find(std::string_view id) {
        const size_t n = id.size();
        if (n > 16) return ids_.find(id);
        const Packed k = pack(id.data(), n);
        size_t mask = slots_.size() - 1;
        size_t i = static_cast<size_t>(mix(k)) & mask;
        for (;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.len == 0) break;
            if (s.len == static_cast<std::int32_t>(n) + 1 && s.a == k.a && s.b == k.b) return s.id;
        }
        const int found = ids_.find(id);
        if ((used_ + 1) * 2 > slots_.size()) {
            if (slots_.size() < kMaxSlots)
                slots_.assign(slots_.size() * 2, Slot{});
            else
                std::fill(slots_.begin(), slots_.end(), Slot{});
            used_ = 0;
            mask = slots_.size() - 1;
            for (i = static_cast<size_t>(mix(k)) & mask; slots_[i].len != 0; i = (i + 1) & mask) {}
        }
        slots_[i] = Slot{k.a, k.b, static_cast<std::int32_t>(n) + 1, found};
        ++used_;
        return found;
    }

private:
    static constexpr size_t kFirstSlots = 1024, kMaxSlots = size_t{1} << 17;
    struct Packed {
        std::uint64_t a = 0, b = 0;
    };
    struct Slot {
        std::uint64_t a = 0, b = 0;
        std::int32_t len = 0;  // the id's length + 1; 0: empty
        std::int32_t id = -1;
    };
    // With the length, the first and last bytes (overlapping for short ids) tell one id from another.
    static Packed pack(const char* p, size_t n) {
        Packed k;
        if (n >= 8) {
            std::memcpy(&k.a, p, 8);
            std::memcpy(&k.b, p + n - 8, 8);
        } else if (n >= 4) {
            std::uint32_t x, y;
            std::memcpy(&x, p, 4);
            std::memcpy(&y, p + n - 4, 4);
            k.a = x | (static_cast<std::uint64_t>(y) << 32);
        } else if (n > 0) {
            k.a = static_cast<unsigned char>(p[0]) |
                  (static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8) |
                  (static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16);
        }
        return k;
    }
    static std::uint64_t mix(const Packed& k) {
        std::uint64_t h = (k.a * 0x9E3779B97F4A7C15ULL) ^ (k.b * 0xC2B2AE3D27D4EB4FULL);
        return h ^ (h >> 29) ^ (h >> 41);
    }

    const IdTable& ids_;
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

}  // namespace fb::gtfs
