#pragma once
// The run's keys in the per-user settings (base/UserSettings.h); docs/console.md lists them.

#include "base/UserSettings.h"
#include "position/StopTracker.h"
#include "run/RunModel.h"
#include "run/RunPlan.h"
#include "run/SourceChoice.h"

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

// What moves the run (SourceChoice.h).
inline const base::Setting<QString> kSource{"run/source", QStringLiteral("timetable"),
                                            [](const QString& s) { return parseSource(s).has_value(); }};
// How far before its stop the announcements that belong to a row are said, in metres.
inline const base::Setting<int> kAnnounceMetres{"run/announce_m", static_cast<int>(position::kDefaultAnnounceM),
                                                static_cast<int>(position::kMinAnnounceM),
                                                static_cast<int>(position::kMaxAnnounceM), base::OutOfRange::Clamp};
// The noise of the simulated drive's fixes, in metres.
inline const base::Setting<int> kSimulatedNoise{"run/simulated_noise_m", 10, 0, 200, base::OutOfRange::Clamp};

}  // namespace fb::run::keys
