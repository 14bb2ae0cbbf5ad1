/*
 * Gives each distinct id string a dense number, in order of first arrival. The bytes lie end to
 * end in one arena, and an open-addressing table of hashes leads back to the number. Lookup and
 * insertion probe the same way, so both must use the same hash and mask.
 */
#include "gtfs/IdTable.h"

#include <cstring>

namespace fb::gtfs {

std::uint64_t hashBytes(const char* p, size_t n) {
    // The length goes into the seed because the tail is zero-padded: "a" and "a\0" would otherwise
    // load the same word.
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ (n * 0xC2B2AE3D27D4EB4FULL);
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    std::uint64_t w = 0;
    if (n > 0) std::memcpy(&w, p, n);  // an empty id may come without any bytes behind it
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 29;
    h *= 0x94D049BB133111EBULL;
    return h ^ (h >> 32);
}

// The slot count must stay a power of two for the masks; a slot holds number + 1, so 0 means
// empty.
IdTable::IdTable() : offsets_{0}, slots_(64, 0) {}

int IdTable::find(std::string_view id) const {
    const std::uint64_t h = hashBytes(id.data(), id.size());
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const std::int32_t s = slots_[i];
        if (s == 0) return -1;
        const int n = s - 1;
        if (hashes_[static_cast<size_t>(n)] == h && text(n) == id) return n;
    }
}

int IdTable::add(std::string_view id, bool* added) {
    const std::uint64_t h = hashBytes(id.data(), id.size());
    size_t mask = slots_.size() - 1;
    size_t i = h & mask;
    for (;; i = (i + 1) & mask) {
        const std::int32_t s = slots_[i];
        if (s == 0) break;
        const int n = s - 1;
        if (hashes_[static_cast<size_t>(n)] == h && text(n) == id) {
            if (added) *added = false;
            return n;
        }
    }
    const int n = size();
    arena_.append(id.data(), id.size());
    offsets_.push_back(arena_.size());
    hashes_.push_back(h);
    slots_[i] = n + 1;
    // Staying at most half full guarantees an empty slot that ends every probe; with 64 slots, the
    // 33rd id doubles them.
    if (static_cast<size_t>(size()) * 2 > slots_.size()) grow();
    if (added) *added = true;
    return n;
}

void IdTable::grow() {
    std::vector<std::int32_t> table(slots_.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (int n = 0; n < size(); ++n) {
        // Stored hashes suffice here: the ids are already distinct, and their numbers do not
        // change.
        size_t i = hashes_[static_cast<size_t>(n)] & mask;
        while (table[i] != 0) i = (i + 1) & mask;
        table[i] = n + 1;
    }
    slots_ = std::move(table);
}

}  // namespace fb::gtfs
