#include "gtfs/FareBook.h"

#include <algorithm>

namespace fb::gtfs {

namespace {

std::uint64_t mix(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xFF51AFD7ED558CCDULL;
    k ^= k >> 33;
    return k;
}

}  // namespace

void FareBook::addOd(int route, int origin, int destination, int price) {
    if (price < 0) return;
    pending_.emplace_back(key(route, origin, destination), static_cast<std::int16_t>(price));
}

void FareBook::addContains(int fare, int route, int zone) {
    groups_[(static_cast<std::uint64_t>(fare) << 22) | static_cast<std::uint64_t>(route)].push_back(zone);
}

void FareBook::finish(const std::vector<int>& farePrice) {
    std::sort(pending_.begin(), pending_.end());
    pending_.erase(std::unique(pending_.begin(), pending_.end()), pending_.end());
    keys_.clear();
    first_.clear();
    prices_.clear();
    for (const auto& [k, price] : pending_) {
        if (keys_.empty() || keys_.back() != k) {
            keys_.push_back(k);
            first_.push_back(static_cast<std::uint32_t>(prices_.size()));
        }
        prices_.push_back(price);
    }
    first_.push_back(static_cast<std::uint32_t>(prices_.size()));
    pending_.clear();
    pending_.shrink_to_fit();
    size_t cap = 16;
    while (cap < keys_.size() * 2) cap *= 2;
    slots_.assign(cap, 0);
    for (size_t i = 0; i < keys_.size(); ++i) {
        size_t s = mix(keys_[i]) & (cap - 1);
        while (slots_[s] != 0) s = (s + 1) & (cap - 1);
        slots_[s] = static_cast<std::int32_t>(i + 1);
    }
    for (auto& [k, zones] : groups_) {
        const int fare = static_cast<int>(k >> 22);
        const int route = static_cast<int>(k & ((1U << 22) - 1));
        const int price = fare >= 0 && static_cast<size_t>(fare) < farePrice.size() ? farePrice[static_cast<size_t>(fare)] : -1;
        if (price < 0) continue;
        std::sort(zones.begin(), zones.end());
        zones.erase(std::unique(zones.begin(), zones.end()), zones.end());
        // A zone set names one fare: the lowest of those given.
        auto [it, added] = contains_.try_emplace({route, std::move(zones)}, static_cast<std::int16_t>(price));
        if (!added) it->second = std::min<std::int16_t>(it->second, static_cast<std::int16_t>(price));
    }
    groups_.clear();
}

FareBook::Match FareBook::od(int route, int o, int d, bool exact) const {
    if (keys_.empty()) return {};
    const std::uint64_t k = key(route, o, d);
    const size_t mask = slots_.size() - 1;
    for (size_t s = mix(k) & mask;; s = (s + 1) & mask) {
        const std::int32_t v = slots_[s];
        if (v == 0) return {};
        const size_t i = static_cast<size_t>(v - 1);
        if (keys_[i] == k)
            return {prices_.data() + first_[i], static_cast<int>(first_[i + 1] - first_[i]), exact};
    }
}

FareBook::Match FareBook::find(int r, int o, int d, const std::vector<int>* zonesPassed) const {
    Match m;
    if (o != kAny && d != kAny) {
        if ((m = od(r, o, d, true)) || (m = od(kAny, o, d, true))) return m;
    }
    if (zonesPassed && !contains_.empty()) {
        for (const int route : {r, kAny}) {
            const auto it = contains_.find({route, *zonesPassed});
            if (it != contains_.end()) return {&it->second, 1, false};
            if (route == kAny) break;
        }
    }
    for (const int route : {r, kAny}) {
        if (o != kAny && (m = od(route, o, kAny, false))) return m;
        if (d != kAny && (m = od(route, kAny, d, false))) return m;
        if ((m = od(route, kAny, kAny, false))) return m;
        if (route == kAny) break;
    }
    return {};
}

}  // namespace fb::gtfs
