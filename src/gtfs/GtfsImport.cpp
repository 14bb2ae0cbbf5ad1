/*
 * Turns an opened feed into numbered output files. The feed is read into a model, its trips are
 * grouped into stop patterns, and each pattern is priced, cut into parts and made into file
 * contents. That work runs on several threads in batches, while numbering, warnings and writing
 * stay on the calling thread in route order, so the results do not depend on which thread finishes
 * first. The number of a part is known only in that second step. A failure ends the run, and
 * importFeed() then empties the result's lists.
 */
#include "gtfs/GtfsImport.h"

#include "gtfs/Cutting.h"
#include "gtfs/FareStage.h"
#include "gtfs/FeedModel.h"
#include "gtfs/ImportLog.h"
#include "gtfs/LanguageTapes.h"
#include "gtfs/PatternGrouping.h"
#include "gtfs/StopsOutput.h"
#include "gtfs/Texts.h"
#include "gtfs/Writing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace fb::gtfs {

namespace {

// Collects the files in a vector owned by the caller, which must outlive the sink. Storing a file
// reports no failure, so the error text stays empty.
class MemorySink : public OutputSink {
public:
    explicit MemorySink(std::vector<OutputFile>& files) : files_(files) {}
    bool put(const QString& name, const QByteArray& bytes) override {
        files_.push_back({name, bytes});
        return true;
    }
    QString error() const override { return {}; }

private:
    std::vector<OutputFile>& files_;
};

// What one stop pattern makes, before it has route numbers: worked out for many patterns at
// once, then numbered and written in order.
struct PartMade {
    PatternPart part;
    int tickets = 0;
    std::vector<route::hy3::Record> records;
    PartFiles files;
    // texts holds the announcements; lost holds the characters the tape could not carry, kept here
    // until a number exists to name in the warning.
    QStringList texts, lost;
};
// Must be default constructible: makeBatch() resizes a vector of these before the threads fill it,
// and run() resets each one after writing.
struct PatternMade {
    std::vector<int> seq;
    PatternFares fares{FareMatrix(0), 0, {}, {}};
    std::vector<PartMade> parts;
    QString headsign;
    QStringList backward;  // trips left out of the timetable
    QStringList unended;   // likewise, for a first or last time left empty
};

// Runs the stages over one pattern. Reads the stages' tables only (and the names and readings
// made beforehand), so patterns can be made on several threads.
PatternMade makePattern(const FeedModel& model, const StopTexts& texts, const FareStage& fareStage, const Pattern& p) {
    PatternMade m;
    m.seq = patternStops(model, p);
    const int n = static_cast<int>(m.seq.size());
    // A pattern with fewer than two stops gets no fares and no parts. seq is already set, so
    // emitPattern() can still name the stop in its warning.
    if (n < 2) return m;
    m.fares = fareStage.price(p.route, m.seq);
    const std::vector<BoardPart> parts = cutForBoard(m.fares.fares);
    // These three are indexed by position in the pattern, not by stop, so a stop called at twice
    // has two entries. Parts refer to the same positions, which lets every part share them.
    std::vector<QByteArray> names(static_cast<size_t>(n));
    std::vector<QString> said(static_cast<size_t>(n));
    std::vector<stops::StopRow> stopRows(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        names[static_cast<size_t>(k)] = texts.boardName(m.seq[static_cast<size_t>(k)]);
        said[static_cast<size_t>(k)] = texts.spokenOf(m.seq[static_cast<size_t>(k)]);
        stopRows[static_cast<size_t>(k)] = texts.stopRow(m.seq[static_cast<size_t>(k)]);
    }
    // The trips left out are gathered in m and not warned of here: this may run on a worker
    // thread, and the warnings need the route numbers.
    const std::vector<std::vector<int>> times = tripTimes(model, p, n, m.backward, m.unended);
    m.headsign = commonHeadsign(model, p);
    // The stops' names in the other languages, and where the bus is bound in each.
    std::array<std::vector<QString>, kLanguages> namesIn;
    std::array<QString, kLanguages> boundIn;
    for (const Language l : kOtherLanguages) {
        auto& v = namesIn[static_cast<size_t>(l)];
        v.resize(static_cast<size_t>(n));
        bool any = false;
        for (int k = 0; k < n; ++k) {
            v[static_cast<size_t>(k)] = texts.nameIn(m.seq[static_cast<size_t>(k)], l);
            any = any || !v[static_cast<size_t>(k)].isEmpty();
        }
        boundIn[static_cast<size_t>(l)] = texts.headsignIn(p.trips.front(), m.headsign, l);
        // An empty list marks a language with nothing to say, and the loop over the parts skips
        // it. If only the destination is known, the list keeps its n empty names, so a tape is
        // still tried for that language.
        if (!any && boundIn[static_cast<size_t>(l)].isEmpty()) v.clear();
    }
    // The road of the pattern's first trip, whole for every part: a part's stops lie along it too.
    QByteArray shape;
    // A negative index means the trip has no shape, and one point makes no line; in both cases the
    // shape stays empty.
    if (const int sh = model.trips[static_cast<size_t>(p.trips.front())].shape;
        sh >= 0 && model.shapes[static_cast<size_t>(sh)].size() >= 2)
        shape = stops::writeShape(model.shapes[static_cast<size_t>(sh)]);
    for (const BoardPart& bp : parts) {
        PartMade pm;
        pm.files.shape = shape;
        pm.part = bp.part;
        pm.tickets = bp.tickets.count();
        pm.records = fareRecords(m.fares.fares, bp.part, bp.tickets, names);
        // The records are kept beside their serialized form, because emitPattern() hands them to
        // the caller when keepRecords is set.
        pm.files.fareData = route::hy3::serialize(pm.records);
        pm.texts = announcementTexts(said, bp.part);
        pm.files.tape = tapeFile(pm.texts, &pm.lost);
        pm.files.stops = stopsFile(stopRows, bp.part);
        pm.files.times = tripFile(model, p, times, bp.part);
        for (const Language l : kOtherLanguages) {
            const auto& v = namesIn[static_cast<size_t>(l)];
            if (v.empty()) continue;
            QByteArray tape = languageTapeFile(languageTexts(l, v, boundIn[static_cast<size_t>(l)], bp.part));
            // A language whose tape comes out empty gets no file for this part.
            if (!tape.isEmpty()) pm.files.languageTapes.emplace_back(l, std::move(tape));
        }
        m.parts.push_back(std::move(pm));
    }
    return m;
}

// Every route in order: its patterns made (several at once), numbered, written, warned of.
struct RouteMaking {
    ImportLog& log;
    const ImportOptions& opt;
    ImportResult& res;
    const FeedModel& model;
    const std::vector<std::vector<Pattern>>& patterns;
    StopTexts& texts;
    const FareStage& fareStage;
    RouteNumbers& numbering;
    Writing& writing;
    // The model's tables, as the steps below name them.
    const std::vector<Route>& routes = model.routes;
    const std::vector<Trip>& trips = model.trips;
    const std::vector<Stop>& stops = model.stops;
    const IdTable& routeIds = model.routeIds;
    // Where the current route's entries begin in res.routes. emitPattern() compares against it to
    // tell the first part of a route from later ones.
    size_t routeFirstEntry = 0;

    bool fail(const QString& e) { return log.fail(e); }
    void warn(const QString& w) { log.warn(w); }
    bool cancelled() { return log.cancelled(); }
    void report(double fraction, const QString& phase) { log.report(fraction, phase); }
    QString routeName(int route) const { return model.routeName(route); }
    PatternMade makePattern(const Pattern& p) const { return gtfs::makePattern(model, texts, fareStage, p); }

    bool run() {
        // Every route in order; the patterns of several routes are made at once, then written.
        std::vector<const Pattern*> all;
        for (const std::vector<Pattern>& ps : patterns)
            for (const Pattern& p : ps) all.push_back(&p);
        // hardware_concurrency() may return 0 when the count is unknown, which the clamp turns
        // into 1.
        const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
        // Bounds how many finished patterns wait in memory. With 4 workers a batch is 32 patterns,
        // and with the most, 8, it is 64.
        const size_t batch = workers * 8;
        size_t nextPattern = 0;  // first of all not yet made
        std::vector<PatternMade> made;
        size_t madeFrom = 0;
        const auto makeBatch = [&] {
            madeFrom = nextPattern;
            const size_t count = std::min(batch, all.size() - nextPattern);
            made.clear();
            // All slots exist before a thread starts, so none moves while it is being filled.
            made.resize(count);
            std::atomic<size_t> next{0};
            const auto work = [&] {
                // Each thread claims the next free index until none is left. An index goes to one
                // thread only, so the slots need no lock, and a slow pattern does not hold up the
                // others.
                for (size_t i; (i = next++) < count;) made[i] = makePattern(*all[madeFrom + i]);
            };
            if (count <= 1 || workers == 1) {
                work();
            } else {
                std::vector<std::thread> pool;
                // Counts from 1 because the calling thread works too: 8 workers and 3 patterns
                // start 2 threads. All are joined before the counter and the slots are used again.
                for (size_t w = 1; w < std::min(workers, count); ++w) pool.emplace_back(work);
                work();
                for (std::thread& t : pool) t.join();
            }
            nextPattern += count;
        };
        size_t at = 0;  // index in all of the next pattern to write
        for (size_t r = 0; r < routes.size(); ++r) {
            if (cancelled()) return fail(QStringLiteral("取り込みを中止しました"));
            // Reading has already used kReadShare of the progress, and the routes share the rest
            // evenly: at r = 2 of 4 routes, half of the remainder is done.
            report(kReadShare + (1 - kReadShare) * double(r) / double(std::max<size_t>(routes.size(), 1)),
                   QStringLiteral("路線 %1/%2 を作っています").arg(r + 1).arg(routes.size()));
            // The index at is not moved for a skipped route, so a route without trips must have no
            // patterns either, or every later pattern would be matched with the wrong result.
            if (routes[r].trips.empty()) {
                warn(QStringLiteral("路線 %1「%2」には便がないため書き出しません")
                         .arg(routeIds.qtext(static_cast<int>(r)), routeName(static_cast<int>(r))));
                continue;
            }
            if (patterns[r].empty()) {
                warn(QStringLiteral("路線 %1「%2」の便には停車する停留所がないため書き出しません")
                         .arg(routeIds.qtext(static_cast<int>(r)), routeName(static_cast<int>(r))));
                continue;
            }
            routeFirstEntry = res.routes.size();
            for (const Pattern& p : patterns[r]) {
                // The batch is used up. With batches of 32, at = 32 makes the next one, madeFrom
                // becomes 32, and the pattern is found in slot 0. Cancelling is checked again
                // first, because making a batch is the long step.
                if (at >= nextPattern) {
                    if (cancelled()) return fail(QStringLiteral("取り込みを中止しました"));
                    makeBatch();
                }
                if (!emitPattern(p, made[at - madeFrom])) return false;
                // Frees the file contents as soon as they are written instead of holding them
                // until the batch ends.
                made[at - madeFrom] = {};
                ++at;
            }
        }
        report(1.0, QStringLiteral("路線 %1/%1 を作りました").arg(routes.size()));
        return true;
    }

    // Numbers and writes the parts of one made pattern, then gives the warnings that concern it. A
    // false return stops the whole import; a pattern with too few stops is only warned of and
    // counts as done.
    bool emitPattern(const Pattern& p, PatternMade& m) {
        const Route& route = routes[static_cast<size_t>(p.route)];
        const Trip& firstTrip = trips[static_cast<size_t>(p.trips.front())];
        const std::vector<int>& seq = m.seq;
        const PatternFares& pf = m.fares;
        const QString name = routeName(p.route);
        const QString& lastName = stops[static_cast<size_t>(seq.back())].name;
        const QString feedWhere =
            QStringLiteral("路線 %1「%2」%3→%4")
                .arg(routeIds.qtext(p.route), name, stops[static_cast<size_t>(seq.front())].name, lastName);
        if (seq.size() < 2) {
            warn(QStringLiteral("%1: 停留所が 1 つしかないため書き出しません").arg(feedWhere));
            return true;
        }
        QList<int> numbers;
        const size_t firstEntry = res.routes.size();
        for (size_t pi = 0; pi < m.parts.size(); ++pi) {
            PartMade& pm = m.parts[pi];
            const PatternPart& part = pm.part;
            // The flag is true for the first part written for a route. If an earlier pattern was
            // skipped for its single stop, it added no entry, so the next pattern still counts as
            // first.
            const int number = numbering.take(p.route, firstEntry == routeFirstEntry && pi == 0);
            if (number < 0) return fail(QStringLiteral("書き出すファイルが多すぎて、5 桁の系統番号が足りません"));
            numbers << number;
            RouteEntry e;
            e.number = number;
            e.routeId = routeIds.qtext(p.route);
            e.routeName = name;
            e.routeShortName = route.shortName;
            e.agency = model.agencyOf(p.route);
            e.direction = firstTrip.direction;
            e.headsign = m.headsign;
            e.firstStop = stops[static_cast<size_t>(seq[static_cast<size_t>(part.first)])].name;
            e.lastStop = stops[static_cast<size_t>(seq[static_cast<size_t>(part.last)])].name;
            e.routeReading = texts.routeReading(p.route);
            e.firstStopReading = texts.reading(seq[static_cast<size_t>(part.first)]);
            e.lastStopReading = texts.reading(seq[static_cast<size_t>(part.last)]);
            e.routeNameEn = texts.routeNameIn(p.route, Language::En);
            e.headsignEn = texts.headsignIn(p.trips.front(), m.headsign, Language::En);
            e.firstStopEn = texts.nameIn(seq[static_cast<size_t>(part.first)], Language::En);
            e.lastStopEn = texts.nameIn(seq[static_cast<size_t>(part.last)], Language::En);
            // first and last are both included: positions 3 to 9 make 7 stops.
            e.stops = part.last - part.first + 1;
            e.tickets = pm.tickets;
            e.trips = static_cast<int>(p.trips.size());
            e.part = static_cast<int>(pi) + 1;
            e.parts = static_cast<int>(m.parts.size());
            if (!pm.lost.isEmpty()) {
                // One character may be lost many times in a part, but the warning shows it once.
                pm.lost.removeDuplicates();
                warn(QStringLiteral("系統 %1 の放送文 (%1tp.csv): 「%2」はシフトJISにないため「?」にしました")
                         .arg(QString::number(number), pm.lost.join(QString())));
            }
            // Written before the entry is added, so res.routes lists only parts whose files were
            // accepted.
            if (!writing.putPart(number, pm.files)) return false;
            // Which files speak which stop, for readings.csv; which files show a name that changed.
            texts.noteFile(seq, part, number);
            res.stopRows += e.stops;
            if (opt.keepRecords) {
                // The records are moved out, so pm.records must not be read after this; the texts
                // are copied.
                e.records = std::move(pm.records);
                e.announcements = pm.texts;
            }
            res.routes.push_back(std::move(e));
        }
        // These warnings name every number the pattern received, so they can be given only after
        // the loop over its parts.
        const QString where = QStringLiteral("系統 %1 (%2)").arg(numberList(numbers), feedWhere);
        warnLeftOut(log, where, m.backward, m.unended, p.trips.size());
        std::vector<PatternPart> parts;
        for (const PartMade& pm : m.parts) parts.push_back(pm.part);
        warnCut(log, where, numbers);
        warnFares(log, model, seq, pf, parts, numbers, where, p.route);
        return true;
    }
};

// Runs the stages in the order their data needs. The model comes first because texts, fares and
// numbering are built on it, and it stays in this function so that it outlives them all.
bool runImport(const Feed& feed, OutputSink& sink, ImportLog& log) {
    const ImportOptions& opt = log.options();
    ImportResult& res = log.result();
    if (!feed.error().isEmpty()) return log.fail(feed.error());
    FeedModel model;
    if (!readFeedModel(feed, log, model)) return false;
    StopTexts texts(model, log, opt.previousReadings);
    const FareStage fareStage(model);
    const std::vector<std::vector<Pattern>> patterns = groupPatterns(model);
    RouteNumbers numbering(model, patterns);
    res.routesWritten = numbering.routesWritten();
    res.routesInFeed = static_cast<int>(model.routes.size());
    // Must come before making.run(): the worker threads only read texts, so its names and readings
    // have to be complete by then.
    texts.prepare(patterns);
    Writing writing(sink, log);
    RouteMaking making{log, opt, res, model, patterns, texts, fareStage, numbering, writing};
    if (!making.run()) return false;
    // The names and readings wait until every route is written, since emitPattern() notes in texts
    // which file uses which stop.
    texts.warnNames(log);
    if (!writing.put(kNamesFile, writeStopNames(texts.nameRows()))) return false;
    writing.writeRest(res.routes, texts.readingRows(opt.previousReadings), model.services, model.validity,
                      model.agencyNames);
    log.finish();
    return true;
}

}  // namespace

ImportResult importFeed(const Feed& feed, OutputSink& sink, const ImportOptions& options) {
    ImportResult res;
    ImportLog log(res, options);
    // The returned bool is not needed here, because success is judged by res.error.
    runImport(feed, sink, log);
    // After a failure no partial lists are handed back, while the rest of the result stays as it
    // was. Files already given to the sink are not taken back.
    if (!res.error.isEmpty()) {
        res.routes.clear();
        res.files.clear();
        res.missingFares.clear();
    }
    return res;
}

ImportResult importFeed(const Feed& feed, const ImportOptions& options) {
    std::vector<OutputFile> files;
    MemorySink sink(files);
    ImportResult r = importFeed(feed, sink, options);
    // The files reach the result only on success; after an error they are dropped with the local
    // vector.
    if (r.error.isEmpty()) r.files = std::move(files);
    return r;
}

}  // namespace fb::gtfs
