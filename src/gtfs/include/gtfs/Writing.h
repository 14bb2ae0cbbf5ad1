#pragma once
// Stage 6 of the importer: the files, each handed to the sink as soon as it is made. Per file of a
// pattern N.hy3, Ntp.csv, Ntimes.csv and Nstops.csv (and Nshape.csv and the tapes of other
// languages, where the pattern has them); once per
// feed, after the last route, names.csv, routes.csv, readings.csv, services.csv, feed_info.csv and
// ticket.4SP. A sink that fails ends the
// import with its message.

#include "gtfs/GtfsImport.h"
#include "gtfs/ImportLog.h"
#include "gtfs/Readings.h"
#include "gtfs/Translations.h"
#include "timetable/FeedValidity.h"
#include "timetable/ServiceCalendar.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace fb::gtfs {

// The bytes of one file of a pattern, made before the file has its number.
struct PartFiles {
    QByteArray fareData, tape, times, stops;
    QByteArray shape;  // Nshape.csv; empty for a pattern whose first trip has no shape
    std::vector<std::pair<Language, QByteArray>> languageTapes;  // Ntp.en.csv and the others that have lines
};

class Writing {
public:
    Writing(OutputSink& out, ImportLog& l) : sink(out), log(l) {}
    bool put(const QString& name, const QByteArray& bytes);
    // The files of route number: the four, then the shape, then the tapes of other languages.
    bool putPart(int number, const PartFiles& files);
    // routes.csv: one line per file, in the order written.
    bool writeIndex(const std::vector<RouteEntry>& routes);
    bool writeReadings(const std::vector<ReadingRow>& rows);
    // readings.csv, then services.csv (sorted by id), feed_info.csv and the ticket plug-in of the
    // named operators, after routes.csv.
    bool writeRest(const std::vector<RouteEntry>& routes, const std::vector<ReadingRow>& readings,
                   std::vector<timetable::Service> services, const timetable::FeedValidity& validity,
                   const std::vector<QString>& agencyNames);

private:
    OutputSink& sink;
    ImportLog& log;
};

}  // namespace fb::gtfs
