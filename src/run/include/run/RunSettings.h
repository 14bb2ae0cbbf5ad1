#pragma once
// The run's keys in the per-user settings (base/UserSettings.h); docs/console.md lists them.

#include "base/UserSettings.h"
#include "run/RunModel.h"
#include "run/RunPlan.h"

namespace fb::run::keys {

// ×1..×60, or kRealTime for 実時刻.
inline const base::Setting<int> kSpeed{
    "run/speed", 1, kRealTime, kSpeeds[std::size(kSpeeds) - 1], base::OutOfRange::Default, [](const int& s) {
        return s == kRealTime || isSpeed(s);
    }};
// The chosen trip's trip_id, chosen again when a route with that trip is set.
inline const base::Setting<QString> kTrip{"run/trip", {}};
// The seconds per stop of a route without times.
inline const base::Setting<int> kInterval{"run/interval", kDefaultIntervalSeconds, kMinIntervalSeconds,
                                          kMaxIntervalSeconds, base::OutOfRange::Clamp};

}  // namespace fb::run::keys
