#pragma once
// The fare rules of a feed by number: a fare for every route, origin and destination, found in
// the order a GTFS feed intends: the route's own origin-destination rules, those of no route,
// zone-set (contains_id) rules, then the looser rules with empty fields as wildcards. One origin
// and destination can carry several prices, since a loop passes a zone more than once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fb::gtfs {

class FareBook {
public:
    static constexpr int kAny = 0;                // an empty route, origin or destination of a rule
    static constexpr int kMaxId = (1 << 21) - 1;  // routes and zones are numbered 1..kMaxId

    // route: a route's number or kAny; origin, destination: zone numbers or kAny.
    void addOd(int route, int origin, int destination, int price);
    // Room for about this many origin-destination rules, so that the book's arrays do not grow by
    // doubling (which at its peak holds the old and the new array) while a large file is read.
    void reserve(size_t rules);
    // One line of a contains_id rule: the zones named by one fare and route together are its set.
    void addContains(int fare, int route, int zone);
    // Ends the reading; farePrice gives each fare's price (negative: unusable).
    void finish(const std::vector<int>& farePrice);

    bool empty() const { return dest_.empty() && contains_.empty(); }
    bool hasContains() const { return !contains_.empty(); }
    int ruleCount() const { return static_cast<int>(priceCount_ + contains_.size()); }

    struct Match {
        const std::int16_t* prices = nullptr;  // ascending and distinct
        int count = 0;                         // 0 when no rule applies
        bool exact = false;                    // from a rule naming both origin and destination
        explicit operator bool() const { return count > 0; }
    };
    // zonesPassed: the zones passed from origin to destination, sorted and distinct; null when the
    // book has no zone-set rules.
    Match find(int route, int origin, int destination, const std::vector<int>* zonesPassed) const;

    // The rules one route can use (its own and those of no route), found once for the many
    // lookups of its stop patterns.
    class ForRoute {
    public:
        ForRoute(const FareBook& book, int route);
        Match find(int origin, int destination, const std::vector<int>* zonesPassed) const;

    private:
        Match od(int which, int o, int d, bool exact) const;  // which: 0 the route's, 1 no route's
        const FareBook& book_;
        int route_;
        size_t from_[2], to_[2];  // ranges of origins_
    };

private:
    friend class ForRoute;
    static std::uint64_t key(int route, int o, int d) {
        return (static_cast<std::uint64_t>(route) << 42) | (static_cast<std::uint64_t>(o) << 21) |
               static_cast<std::uint64_t>(d);
    }
    Match at(size_t i, bool exact) const {
        if (price_[i] != kSeveral) return {&price_[i], 1, exact};
        const auto it = std::lower_bound(several_.begin(), several_.end(), static_cast<std::uint32_t>(i),
                                         [](const Several& s, std::uint32_t k) { return s.key < k; });
        return {prices_.data() + it->first, static_cast<int>(it->count), exact};
    }
    // Adds a price to the last key or a new key after it, in the order of the keys.
    void put(std::uint64_t k, std::int16_t price);

    static constexpr size_t kRunCap = 1U << 18;  // rules of one route sorted at a time
    void flushRun();
    void finishUnordered();

    // While reading: the current route's run while the runs come in order (streaming_), else every
    // rule so far.
    std::vector<std::pair<std::uint64_t, std::int16_t>> pending_;
    bool streaming_ = true;
    int runRoute_ = -1;
    std::unordered_map<std::uint64_t, std::vector<int>> groups_;  // fare and route -> zones, while reading
    // Nearly every key has one price, kept beside it; the few with several (a loop) are marked
    // kSeveral and keep theirs in prices_, found through several_ by the key's index.
    static constexpr std::int16_t kSeveral = -1;
    struct Several {
        std::uint32_t key, first, count;  // prices_[first .. first + count), ascending
    };
    // The keys, sorted and distinct, by route and origin: each run of one origin holds the destinations
    // dest_[first .. next run's first), ascending (a key is its origin's run and its destination).
    struct Origin {
        std::uint64_t routeOrigin;  // key >> 21
        std::uint32_t first;
    };
    std::vector<Origin> origins_;
    std::vector<std::uint32_t> dest_;  // per key
    std::uint64_t lastKey_ = 0;        // of the last key, while reading
    std::vector<std::int16_t> price_;  // per key: its price, or kSeveral
    size_t originEnd(size_t g) const { return g + 1 < origins_.size() ? origins_[g + 1].first : dest_.size(); }
    std::vector<Several> several_;  // sorted by key
    std::vector<std::int16_t> prices_;
    size_t priceCount_ = 0;                                              // prices of all keys
    std::map<std::pair<int, std::vector<int>>, std::int16_t> contains_;  // route and zone set -> the lowest price
};

}  // namespace fb::gtfs
