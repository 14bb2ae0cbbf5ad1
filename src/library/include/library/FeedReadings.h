#pragma once
// The readings of one feed of the library as a user reviews them: every stop its announcements
// speak, the reading in use and where it comes from, and finding a stop by name or reading. The
// dictionary's reading of a name (what the speech says where no reading is known) is injected, so
// that this needs no speech library. Reading a feed needs no windows and may run off the UI thread.

#include "gtfs/Readings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace fb::library {

// The feed folders of the library that have readings, by name.
struct LibraryFeed {
    QString name;
    QString folder;
    bool operator==(const LibraryFeed&) const = default;
};
std::vector<LibraryFeed> feedsWithReadings(const QString& root);

enum class ReadingOrigin {
    Feed,        // the feed's translations
    User,        // set by the user
    Dictionary,  // none known: the speech says the name as its dictionary reads it
};

struct StopReading {
    gtfs::ReadingRow row;  // as readings.csv holds it
    ReadingOrigin origin = ReadingOrigin::Dictionary;
    QString shown;    // the reading in use; for Dictionary the dictionary's reading of the name
    QString english;  // the stop's English name (names.csv), from the feed or made from its reading
    QString folded;   // name, readings, their romaji and the English name folded for the filter
    // Not empty: why the reading deserves a look (a user's reading the speech cannot say, which the
    // announcements pass over; digits, brackets or route tags that would be said as they stand).
    QString look;
};

// Text -> its reading in katakana; called off the UI thread. Null or empty: the name as written.
using DictionaryReading = std::function<QString(const QString& text)>;

struct FeedReadings {
    LibraryFeed feed;
    std::vector<StopReading> stops;  // in the order of their readings (五十音順)
    QString error;                   // readings.csv could not be read

    // Indexes of the stops whose name, reading, romaji or English name holds query (folded as the
    // route filter folds);
    // every stop for an empty query.
    std::vector<int> match(const QString& query) const;
    // The stop of that name, or null.
    const StopReading* find(const QString& stopName) const;
};

// cancel, when given, is looked at between stops; a cancelled read returns what it has.
FeedReadings loadFeedReadings(const LibraryFeed& feed, const DictionaryReading& dictionary,
                              const std::function<bool()>& cancelled = {});

}  // namespace fb::library
