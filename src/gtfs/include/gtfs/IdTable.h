#pragma once
// The ids of a feed (stop_id, trip_id, zone_id, ...) numbered 0, 1, 2, ... in the order first met,
// so that everything after reading works with integers. The text of every id is kept once.

#include <QString>

#include <cstdint>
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
    std::vector<size_t> offsets_;         // size() + 1 entries
    std::vector<std::uint64_t> hashes_;   // per id
    std::vector<std::int32_t> slots_;     // open addressing: id + 1, 0 empty
};

std::uint64_t hashBytes(const char* p, size_t n);

}  // namespace fb::gtfs
