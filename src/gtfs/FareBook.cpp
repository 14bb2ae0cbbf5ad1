/*
 * Keeps fares by route, origin and destination zone in sorted arrays and finds them by binary
 * search. Rules enter through addOd() and addContains(), and finish() must run before a lookup, as
 * it places the last of them and prices the zone sets. While runs arrive in key order, flushRun()
 * sorts one at a time and put() appends it; the first run out of order turns streaming_ off, and
 * finishUnordered() then sorts the whole list. A key holds the route from bit 42, the origin from
 * bit 21 and the destination below.
 */
#include "gtfs/FareBook.h"

#include <algorithm>

namespace fb::gtfs {

void FareBook::addOd(int route, int origin, int destination, int price) {
    if (price < 0) return;
    const std::uint64_t k = key(route, origin, destination);
    if (streaming_) {
        // Feeds list rules route by route: each route's run is sorted on its own and, while the
        // runs come in order, goes straight into the book.
        if (!pending_.empty() && (route != runRoute_ || pending_.size() >= kRunCap)) flushRun();
        runRoute_ = route;
        // flushRun() may just have turned streaming_ off; the rule then joins the full list in
        // pending_ below instead of starting a new run.
        if (streaming_) {
            pending_.emplace_back(k, static_cast<std::int16_t>(price));
            return;
        }
    }
    // Repeated rules are dropped as the list grows, so that a feed of one rule written millions of
    // times costs the memory of one.
    if (pending_.size() == pending_.capacity() && pending_.size() >= (1U << 20)) {
        std::sort(pending_.begin(), pending_.end());
        pending_.erase(std::unique(pending_.begin(), pending_.end()), pending_.end());
        // Room doubles only when more than half is still in use after the repeats are gone.
        // Without this, a list of mostly distinct rules would be full again after a few additions
        // and be sorted over and over.
        if (pending_.size() > pending_.capacity() / 2) pending_.reserve(pending_.capacity() * 2);
    }
    pending_.emplace_back(k, static_cast<std::int16_t>(price));
}

void FareBook::reserve(size_t rules) {
    if (!streaming_) return;  // every rule waits for the sort at the end: nothing to place yet
    dest_.reserve(rules);
    price_.reserve(rules);
}

// Keys must come in ascending order, since only the last key is compared and a new one is
// appended. Prices of one key 200, 180, 200, 190 go so: 200 stays in price_, 180 moves both to
// prices_ as 180, 200, the second 200 is dropped, and 190 goes between them with count 3.
void FareBook::put(std::uint64_t k, std::int16_t price) {
    ++priceCount_;
    if (dest_.empty() || lastKey_ != k) {
        if (origins_.empty() || origins_.back().routeOrigin != k >> 21)
            origins_.push_back({k >> 21, static_cast<std::uint32_t>(dest_.size())});
        dest_.push_back(static_cast<std::uint32_t>(k & kMaxId));
        price_.push_back(price);
        lastKey_ = k;
        return;
    }
    // The same key again (several prices, or a run cut at its cap): its prices stay sorted and distinct.
    const auto i = static_cast<std::uint32_t>(dest_.size() - 1);
    if (price_[i] != kSeveral) {
        if (price_[i] == price) {
            --priceCount_;
            return;
        }
        several_.push_back({i, static_cast<std::uint32_t>(prices_.size()), 2});
        prices_.push_back(std::min(price_[i], price));
        prices_.push_back(std::max(price_[i], price));
        price_[i] = kSeveral;
        return;
    }
    Several& s = several_.back();  // the last key's prices end prices_
    const auto b = prices_.begin() + s.first, pos = std::lower_bound(b, prices_.end(), price);
    if (pos != prices_.end() && *pos == price) {
        --priceCount_;
        return;
    }
    prices_.insert(pos, price);
    ++s.count;
}

void FareBook::flushRun() {
    if (!std::is_sorted(pending_.begin(), pending_.end())) std::sort(pending_.begin(), pending_.end());
    pending_.erase(std::unique(pending_.begin(), pending_.end()), pending_.end());
    // An equal key is still in order: a run cut at kRunCap may go on with the key it ended on, and
    // put() merges the prices. front() needs a rule in pending_, which both callers check.
    if (!dest_.empty() && pending_.front().first < lastKey_) {
        // Out of order: from here on every rule waits for the sort at the end, with those kept so far.
        std::vector<std::pair<std::uint64_t, std::int16_t>> all;
        all.reserve(priceCount_ + pending_.size());
        for (size_t g = 0; g < origins_.size(); ++g)
            for (size_t i = origins_[g].first; i < originEnd(g); ++i) {
                const Match m = at(i, true);
                for (int j = 0; j < m.count; ++j)
                    all.emplace_back((origins_[g].routeOrigin << 21) | dest_[i], m.prices[j]);
            }
        all.insert(all.end(), pending_.begin(), pending_.end());
        pending_ = std::move(all);
        origins_ = {};
        dest_ = {};
        price_ = {};
        several_ = {};
        prices_ = {};
        priceCount_ = 0;
        streaming_ = false;
        return;
    }
    for (const auto& [k, price] : pending_) put(k, price);
    pending_.clear();
}

// Gathers the zones of one fare and route, which stand on separate lines. The route has the low 22
// bits of the key, and finish() takes the two numbers apart again.
void FareBook::addContains(int fare, int route, int zone) {
    groups_[(static_cast<std::uint64_t>(fare) << 22) | static_cast<std::uint64_t>(route)].push_back(zone);
}

void FareBook::finishUnordered() {
    // Feeds list rules route by route: each route's rules are then sorted on their own, which is
    // quicker than sorting all of them together.
    const auto routeOf = [](const std::pair<std::uint64_t, std::int16_t>& e) { return e.first >> 42; };
    bool byRoute = true;
    for (size_t i = 1; i < pending_.size() && byRoute; ++i) byRoute = routeOf(pending_[i - 1]) <= routeOf(pending_[i]);
    if (byRoute) {
        for (size_t i = 0; i < pending_.size();) {
            size_t j = i + 1;
            while (j < pending_.size() && routeOf(pending_[j]) == routeOf(pending_[i])) ++j;
            std::sort(pending_.begin() + static_cast<std::ptrdiff_t>(i),
                      pending_.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    } else {
        std::sort(pending_.begin(), pending_.end());
    }
    pending_.erase(std::unique(pending_.begin(), pending_.end()), pending_.end());
    origins_.clear();
    dest_.clear();
    price_.clear();
    several_.clear();
    prices_.clear();
    priceCount_ = 0;
    for (const auto& [k, price] : pending_) put(k, price);
    pending_.clear();
    pending_.shrink_to_fit();
}

void FareBook::finish(const std::vector<int>& farePrice) {
    if (streaming_) {
        if (!pending_.empty()) flushRun();
    }
    // Tested again because the last flushRun() may have found its run out of order.
    if (streaming_) {
        pending_ = {};
    } else {
        finishUnordered();
    }
    for (auto& [k, zones] : groups_) {
        const int fare = static_cast<int>(k >> 22);
        const int route = static_cast<int>(k & ((1U << 22) - 1));
        const int price =
            fare >= 0 && static_cast<size_t>(fare) < farePrice.size() ? farePrice[static_cast<size_t>(fare)] : -1;
        if (price < 0) continue;
        // find() compares the whole list with the zones passed, so it must be sorted and free of
        // repeats, as the caller's list must be.
        std::sort(zones.begin(), zones.end());
        zones.erase(std::unique(zones.begin(), zones.end()), zones.end());
        // A zone set names one fare: the lowest of those given.
        auto [it, added] = contains_.try_emplace({route, std::move(zones)}, static_cast<std::int16_t>(price));
        if (!added) it->second = std::min<std::int16_t>(it->second, static_cast<std::int16_t>(price));
    }
    groups_.clear();
}

// Narrows origins_ once to the entries of this route (index 0) and of kAny (index 1). The bounds
// are positions in origins_, so it must be built after finish() and not outlive later additions.
FareBook::ForRoute::ForRoute(const FareBook& book, int route) : book_(book), route_(route) {
    const int routes[2] = {route, kAny};
    const auto byKey = [](const Origin& g, std::uint64_t k) { return g.routeOrigin < k; };
    for (int k = 0; k < 2; ++k) {
        const std::uint64_t lo = key(routes[k], 0, 0) >> 21, hi = key(routes[k] + 1, 0, 0) >> 21;
        const auto b = std::lower_bound(book.origins_.begin(), book.origins_.end(), lo, byKey);
        from_[k] = static_cast<size_t>(b - book.origins_.begin());
        to_[k] = static_cast<size_t>(std::lower_bound(b, book.origins_.end(), hi, byKey) - book.origins_.begin());
    }
}

FareBook::Match FareBook::ForRoute::od(int which, int o, int d, bool exact) const {
    // For route 3 and origin 5, k >> 21 is 3 * 2097152 + 5 = 6291461; that entry is sought first,
    // then the destination among its own.
    const std::uint64_t k = key(which == 0 ? route_ : kAny, o, d);
    const auto gb = book_.origins_.begin() + static_cast<std::ptrdiff_t>(from_[which]);
    const auto ge = book_.origins_.begin() + static_cast<std::ptrdiff_t>(to_[which]);
    const auto g =
        std::lower_bound(gb, ge, k >> 21, [](const Origin& x, std::uint64_t v) { return x.routeOrigin < v; });
    if (g == ge || g->routeOrigin != k >> 21) return {};
    const size_t gi = static_cast<size_t>(g - book_.origins_.begin());
    const auto b = book_.dest_.begin() + g->first,
               e = book_.dest_.begin() + static_cast<std::ptrdiff_t>(book_.originEnd(gi));
    const auto it = std::lower_bound(b, e, static_cast<std::uint32_t>(d));
    if (it == e || *it != static_cast<std::uint32_t>(d)) return {};
    return book_.at(static_cast<size_t>(it - book_.dest_.begin()), exact);
}

FareBook::Match FareBook::ForRoute::find(int o, int d, const std::vector<int>* zonesPassed) const {
    Match m;
    const int r = route_;
    if (o != kAny && d != kAny) {
        // Exact pairs win over zone sets, and those over rules that leave a zone open; at each of
        // these steps the route's own rule goes before one for any route.
        if ((m = od(0, o, d, true)) || (m = od(1, o, d, true))) return m;
    }
    if (zonesPassed && !book_.contains_.empty()) {
        for (const int route : {r, kAny}) {
            const auto it = book_.contains_.find({route, *zonesPassed});
            if (it != book_.contains_.end()) return {&it->second, 1, false};
            if (route == kAny) break;
        }
    }
    for (int which = 0; which < 2; ++which) {
        if (o != kAny && (m = od(which, o, kAny, false))) return m;
        if (d != kAny && (m = od(which, kAny, d, false))) return m;
        if ((m = od(which, kAny, kAny, false))) return m;
        if (r == kAny) break;
    }
    return {};
}

// Finds the route's bounds anew on each call; for many lookups on one route, keep one ForRoute.
FareBook::Match FareBook::find(int route, int origin, int destination, const std::vector<int>* zonesPassed) const {
    return ForRoute(*this, route).find(origin, destination, zonesPassed);
}

}  // namespace fb::gtfs
