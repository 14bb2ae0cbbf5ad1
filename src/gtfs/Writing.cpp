/*
 * Hands the import's finished files to a sink, one by one: the files of each numbered part, then
 * the index, the readings, the services, the feed's validity and the ticket plug-in. Every write
 * goes through put(), which passes a sink error to the log, and the first failure ends the method
 * that met it. The plug-in text is composed here too, from the agency names.
 */
#include "gtfs/Writing.h"

#include "base/Csv.h"
#include "gtfs/LanguageTapes.h"
#include "stops/ShapeFile.h"
#include "stops/StopsFile.h"
#include "timetable/TripTimes.h"

#include <algorithm>

namespace fb::gtfs {

bool Writing::put(const QString& name, const QByteArray& bytes) {
    if (!sink.put(name, bytes)) return log.fail(sink.error());
    return true;
}

// The four basic files are always written, in this order. After a failure the later ones are not
// attempted, though earlier ones have already gone to the sink.
bool Writing::putPart(int number, const PartFiles& f) {
    if (!(put(QStringLiteral("%1.hy3").arg(number), f.fareData) &&
          put(QStringLiteral("%1tp.csv").arg(number), f.tape) && put(timetable::tripFileName(number), f.times) &&
          put(stops::stopsFileName(number), f.stops)))
        return false;
    // Shape and language tapes are optional: an empty shape produces no file.
    if (!f.shape.isEmpty() && !put(stops::shapeFileName(number), f.shape)) return false;
    for (const auto& [language, bytes] : f.languageTapes)
        if (!put(languageTapeFileName(number, language), bytes)) return false;
    return true;
}

bool Writing::writeIndex(const std::vector<RouteEntry>& routes) {
    // The first columns are those of the first version of this file; later ones are appended.
    QString index = QStringLiteral(
        "route_number,route_id,route_name,direction,first_stop,last_stop,stops,tickets,part,"
        "agency_name,headsign,route_name_kana,first_stop_kana,last_stop_kana,route_short_name,trips,"
        "route_name_en,headsign_en,first_stop_en,last_stop_en\r\n");
    for (const RouteEntry& e : routes) {
        // The values must stay in the order of the headings above, as nothing else ties them
        // together. The ninth, part, reads "2/3" for the second of three parts and is empty for an
        // undivided route.
        const QStringList fields{QString::number(e.number),
                                 e.routeId,
                                 e.routeName,
                                 e.direction,
                                 e.firstStop,
                                 e.lastStop,
                                 QString::number(e.stops),
                                 QString::number(e.tickets),
                                 e.parts > 1 ? QStringLiteral("%1/%2").arg(e.part).arg(e.parts) : QString(),
                                 e.agency,
                                 e.headsign,
                                 e.routeReading,
                                 e.firstStopReading,
                                 e.lastStopReading,
                                 e.routeShortName,
                                 QString::number(e.trips),
                                 e.routeNameEn,
                                 e.headsignEn,
                                 e.firstStopEn,
                                 e.lastStopEn};
        index += base::csv::joinSpreadsheetLine(fields) + QStringLiteral("\r\n");
    }
    return put(kIndexFile, QByteArray("\xEF\xBB\xBF") + index.toUtf8());
}

bool Writing::writeReadings(const std::vector<ReadingRow>& rows) {
    // The qualifier selects the function in the namespace. Without it, the name would mean this
    // method itself.
    return put(kReadingsFile, gtfs::writeReadings(rows));
}

bool Writing::writeRest(const std::vector<RouteEntry>& routes, const std::vector<ReadingRow>& readings,
                        std::vector<timetable::Service> services, const timetable::FeedValidity& validity,
                        const std::vector<QString>& agencyNames) {
    if (!writeIndex(routes) || !writeReadings(readings)) return false;
    // Services arrive by value, so they can be sorted here without touching the caller's list.
    // Sorting by id, and the dates within each service, keeps the output independent of the order
    // in which they were collected.
    std::sort(services.begin(), services.end(),
              [](const timetable::Service& a, const timetable::Service& b) { return a.id < b.id; });
    for (timetable::Service& s : services) {
        std::sort(s.added.begin(), s.added.end());
        std::sort(s.removed.begin(), s.removed.end());
    }
    if (!put(kServicesFile, timetable::writeServices(services))) return false;
    if (!put(timetable::kFeedInfoFile, timetable::writeFeedInfo(validity))) return false;
    QStringList agencies;
    // Names are compared after trimming, and their first appearance fixes the order. That order
    // counts, because ticketPlugin() makes the first usable name the company.
    for (const QString& a : agencyNames)
        if (!a.trimmed().isEmpty() && !agencies.contains(a.trimmed())) agencies << a.trimmed();
    return put(kTicketPluginFile, ticketPlugin(agencies));
}

// Builds the plug-in as UTF-8 text with CRLF line ends. The first cleaned name becomes the
// company, and the full list is added only when there are at least two names.
QByteArray ticketPlugin(const QStringList& agencies) {
    // Names as a plug-in can hold them: one line, at most 40 characters, not read as a comment (a
    // line starting with ';') or a section (a line in [ ]).
    QStringList names;
    for (QString a : agencies) {
        // Line breaks become spaces, then leading semicolons are removed until none is left, with
        // trimming in between: "; ;A" ends as "A".
        a.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        while (a.trimmed().startsWith(QLatin1Char(';'))) a = a.trimmed().mid(1);
        a = a.trimmed().left(40);
        // The brackets are tested after the cut to 40, because the cut can remove or expose a
        // closing one. "[A]" becomes "【A】", which keeps its length.
        if (a.startsWith(QLatin1Char('[')) && a.endsWith(QLatin1Char(']')))
            a = QStringLiteral("【") + a.mid(1, a.size() - 2) + QStringLiteral("】");
        // Duplicates are judged on the cleaned form, so two names that differ only after the 40th
        // character count as one. Names beyond the 32nd are left out.
        if (!a.isEmpty() && !names.contains(a) && names.size() < 32) names << a;
    }
    // With no names this is empty: the title then uses a general wording, and the Company line is
    // omitted.
    const QString company = names.value(0);
    QString s;
    s += QStringLiteral("; GTFS-JP のフィードから取り込んだ路線の整理券 (hy3 import-gtfs が書きました)。\r\n");
    s += QStringLiteral("; 書き方は docs/ticket-plugin.md を見てください。\r\n");
    s += QStringLiteral("[4SP]\r\nFormat=1\r\n");
    s +=
        QStringLiteral("Name=%1\r\n")
            .arg((company.isEmpty() ? QStringLiteral("取り込んだ路線") : company).left(74) + QStringLiteral(" 整理券"));
    s += QStringLiteral("Size=180,96\r\nDate=1\r\nTime=0\r\nRoute=1\r\nStop=1\r\nBarcode=0\r\n");
    if (!company.isEmpty()) s += QStringLiteral("Company=%1\r\n").arg(company);
    s += QStringLiteral("\r\n[Notes]\r\n");
    s += QStringLiteral("社名はフィードの agency.txt の agency_name です。\r\n");
    s += QStringLiteral("整理券番号、停留所名、日付と系統番号を印字します。\r\n");
    if (names.size() > 1) {
        s += QStringLiteral("\r\n[Companies]\r\n");
        for (const QString& n : names) s += n + QStringLiteral("\r\n");
    }
    // The coordinates below stay within the 180 by 96 given in Size, so a change of size means
    // moving them as well. The names in braces are written out literally; nothing here fills them
    // in.
    s += QStringLiteral("\r\n[Draw]\r\n");
    s += QStringLiteral("box rect=0,0,180,17 width=0 fill=#2B5F3A\r\n");
    s += QStringLiteral("text rect=4,1,172,15 font=gothic px=12 bold align=center color=white text=\"{company}\"\r\n");
    s += QStringLiteral("text rect=0,18,72,16 font=mincho px=12 bold align=center text=\"整理券\"\r\n");
    s += QStringLiteral("text rect=0,32,72,60 font=gothic px=56 bold align=center text=\"{ticket}\"\r\n");
    s += QStringLiteral("line from=74,20 to=74,92 dash\r\n");
    s += QStringLiteral("text rect=78,22,98,22 font=gothic px=15 bold align=center text=\"{stop}\"\r\n");
    s += QStringLiteral("line from=82,48 to=172,48\r\n");
    s += QStringLiteral("text rect=78,54,98,15 font=gothic px=11 align=center text=\"{date:yyyy年M月d日}\"\r\n");
    s += QStringLiteral("text rect=78,72,98,15 font=gothic px=11 align=center text=\"系統 {route}\"\r\n");
    return s.toUtf8();
}

}  // namespace fb::gtfs
