#pragma once
// Synthetic feeds of a region's size, the same every time, for the benchmarks and for the Python
// reference (region_feed KIND OUTDIR writes one):
//   times  500 routes, 100 trips each over 40 of 4,000 stops: 2,000,000 stop times; zone fares of
//          no route between 50 zones (2,500 rules).
//   fares  2,000 routes of 45 stops, 4 trips each, and an origin-destination fare per route for
//          every pair of its stops: 1,980,000 fare rules.
//   city   100 routes, 100 trips each over 100 of 2,000 stops: a million stop times, a fare for
//          every pair of zones a route passes.
//   rules  5,060 routes of 50 stops, 8 trips each, and an origin-destination fare per route for
//          every pair of its stops: 2,024,000 stop times and 6,198,500 fare rules.

#include <QString>

namespace fbbench {

enum class RegionKind { Times, Fares, City, Rules };

// Writes the feed's files into dir (made when missing); false when a file cannot be written.
bool writeRegionFeed(RegionKind kind, const QString& dir);

}  // namespace fbbench
