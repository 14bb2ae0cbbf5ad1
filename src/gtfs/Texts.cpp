/*
 * Gathers the texts of each stop and route: the reading, the spoken form, the board name, and the
 * names in other languages. The constructor takes over the user's earlier readings, and prepare()
 * must run before board names are asked for, because it sizes the per-stop arrays they use. As
 * files are produced, noteFile() records which numbers use which stops. warnNames() and
 * readingRows() then turn those records into warnings and rows, so they belong after the last
 * noteFile() call.
 */
#include "gtfs/Texts.h"

#include "base/Cp932.h"
#include "gtfs/EnglishNames.h"

#include <QSet>

#include <algorithm>

namespace fb::gtfs {

StopTexts::StopTexts(const FeedModel& m, ImportLog& log, const std::vector<ReadingRow>& previous)
    : model(m), stops(m.stops), stopIds(m.stopIds), routeIds(m.routeIds), readingById(m.readingById),
      readingByName(m.readingByName), routeReadingById(m.routeReadingById), routeReadingByName(m.routeReadingByName) {
    for (const ReadingRow& r : previous)
        if (r.source == ReadingSource::User && !r.reading.isEmpty()) {
            // An unusable reading is stored as well: reading() passes over it, but readingRows()
            // still writes it back so that the user can correct it.
            userReading.insert(r.stopName, r.reading);
            if (const QString problem = readingProblem(normalizedReading(r.reading)); !problem.isEmpty())
                log.warn(QStringLiteral("%1: 停留所「%2」の利用者の読み「%3」は使えません: %4。放送は%5で言います。"
                                        "運行コンソールのページ「読み」で直してください")
                             .arg(kReadingsFile, r.stopName.left(80), r.reading.left(80), problem,
                                  r.feedReading.isEmpty() ? QStringLiteral("停留所名のまま")
                                                          : QStringLiteral("フィードの読み「%1」").arg(r.feedReading)));
        }
}

// Starts all per-stop arrays afresh, then fills them for the stops that the patterns reach. Stops
// outside these patterns keep empty entries and an unset boardDone flag, which is how nameRows()
// leaves them out.
void StopTexts::prepare(const std::vector<std::vector<Pattern>>& patterns) {
    const auto& trips = model.trips;
    const auto& calls = model.calls;
    boardName_.assign(stops.size(), {});
    boardDone.assign(stops.size(), 0);
    spokenOf_.assign(stops.size(), {});
    english_.assign(stops.size(), {});
    englishSource_.assign(stops.size(), static_cast<char>(stops::NameSource::None));
    for (const std::vector<Pattern>& ps : patterns)
        for (const Pattern& p : ps) {
            // The first trip stands for the whole pattern, so a pattern must hold at least one
            // trip. A trip with fewer than two calls contributes no stops.
            const Trip& t = trips[static_cast<size_t>(p.trips.front())];
            if (t.count < 2) continue;
            for (std::uint32_t k = 0; k < t.count; ++k) {
                const int stop = calls[t.first + k].stop;
                // Many patterns share stops, so each stop is worked out once. The test has to come
                // before boardNameOf(), which sets the flag itself.
                if (boardDone[static_cast<size_t>(stop)]) continue;
                boardNameOf(stop);
                spokenOf_[static_cast<size_t>(stop)] = spoken(stop);
                const Stop& st = stops[static_cast<size_t>(stop)];
                QString en = model.names.stops.find(Language::En, stopIds.qtext(stop), st.parentId, st.name);
                stops::NameSource source = stops::NameSource::Feed;
                if (en.isEmpty()) {
                    // Only when the feed has no English name is one built from the reading, and it
                    // is marked Made so that the two can be told apart in the output.
                    en = englishFromReading(st.name, reading(stop));
                    source = stops::NameSource::Made;
                }
                if (!en.isEmpty()) {
                    english_[static_cast<size_t>(stop)] = en;
                    englishSource_[static_cast<size_t>(stop)] = static_cast<char>(source);
                }
            }
        }
}

// The user's reading for the stop's name wins if it is usable once normalized; otherwise the
// feed's reading is taken, which may be empty.
QString StopTexts::reading(int stop) const {
    const Stop& s = stops[static_cast<size_t>(stop)];
    if (const auto u = userReading.constFind(s.name); u != userReading.constEnd()) {
        // A reading edited by hand into one the speech cannot say stays in readings.csv, unsaid.
        const QString r = normalizedReading(*u);
        if (readingProblem(r).isEmpty()) return r;
    }
    return feedReading(stop);
}
QString StopTexts::feedReading(int stop) const {
    const Stop& s = stops[static_cast<size_t>(stop)];
    // The most specific source comes first: the stop's own id, then its parent's id, then the
    // name. A stop without a parent has a negative parent index, which must not reach the id
    // lookup.
    QString r = readingById.value(stopIds.qtext(stop));
    if (r.isEmpty() && s.parent >= 0) r = readingById.value(stopIds.qtext(s.parent));
    if (r.isEmpty()) r = readingByName.value(s.name);
    return r;
}
stops::StopRow StopTexts::stopRow(int stop) const {
    const Stop& s = stops[static_cast<size_t>(stop)];
    stops::StopRow r;
    r.stopId = stopIds.qtext(stop);
    r.name = s.name;
    r.reading = reading(stop);
    // Having a user reading is not enough for User: if it was unusable, reading() returned the
    // feed's instead. Comparing with the normalized form shows which one was really used.
    if (!r.reading.isEmpty())
        r.readingSource = userReading.contains(s.name) && r.reading == normalizedReading(userReading.value(s.name))
                              ? stops::ReadingSource::User
                              : stops::ReadingSource::Feed;
    r.lat = s.lat;
    r.lon = s.lon;
    r.parentStation = s.parentId;
    r.nameEn = nameIn(stop, Language::En);
    r.nameEnSource = r.nameEn.isEmpty() ? stops::NameSource::None : englishSource(stop);
    r.nameZhHans = nameIn(stop, Language::ZhHans);
    r.nameZhHant = nameIn(stop, Language::ZhHant);
    r.nameKo = nameIn(stop, Language::Ko);
    return r;
}
QString StopTexts::spoken(int stop) const {
    const QString r = reading(stop);
    return r.isEmpty() ? stops[static_cast<size_t>(stop)].name : spokenKana(r);
}

// Computes the name on the first call and returns the stored bytes afterwards, so the note about
// changes is made once per stop. The reference points into boardName_ and does not survive another
// prepare().
const QByteArray& StopTexts::boardNameOf(int stop) {
    if (boardDone[static_cast<size_t>(stop)]) return boardName_[static_cast<size_t>(stop)];
    boardDone[static_cast<size_t>(stop)] = 1;
    const Stop& s = stops[static_cast<size_t>(stop)];
    BoardName fit = gtfs::boardName(s.name);
    QStringList what;
    if (!fit.replaced.isEmpty())
        what << QStringLiteral("%1に置き換えました").arg(fit.replaced.join(QStringLiteral("、")));
    if (!fit.lost.isEmpty())
        what << QStringLiteral("「%1」はシフトJISにないため「？」にしました").arg(fit.lost.join(QString()));
    if (fit.cut) what << QStringLiteral("長すぎるため %1 バイトで切りました").arg(fit.bytes.size());
    // The note carries no route numbers yet. noteFile() adds them, and warnNames() stays silent
    // about a stop whose note never receives any.
    if (!what.isEmpty())
        nameNotes[stop].text = QStringLiteral("stops.txt: 停留所 %1「%2」の名前の%3")
                                   .arg(stopIds.qtext(stop), s.name.left(80), what.join(QStringLiteral("。")));
    boardName_[static_cast<size_t>(stop)] = fit.bytes;
    return boardName_[static_cast<size_t>(stop)];
}

QString StopTexts::routeReading(int route) const {
    QString r = routeReadingById.value(routeIds.qtext(route));
    if (r.isEmpty()) r = routeReadingByName.value(model.routeName(route));
    // As a last resort the route's name is looked up among the stop readings.
    if (r.isEmpty()) r = readingByName.value(model.routeName(route));
    return r;
}

QString StopTexts::nameIn(int stop, Language l) const {
    // English comes from what prepare() stored, since it may have been made from the reading, and
    // is empty before that call. The other languages are looked up in the feed's tables each time.
    if (l == Language::En) return english_.empty() ? QString() : english_[static_cast<size_t>(stop)];
    const Stop& s = stops[static_cast<size_t>(stop)];
    return model.names.stops.find(l, stopIds.qtext(stop), s.parentId, s.name);
}

QString StopTexts::routeNameIn(int route, Language l) const {
    return model.names.routes.find(l, routeIds.qtext(route), {}, model.routeName(route));
}

QString StopTexts::headsignIn(int trip, const QString& headsign, Language l) const {
    if (headsign.isEmpty()) return model.names.headsigns.find(l, model.tripIds.qtext(trip), {}, {});
    return model.names.headsigns.find(l, model.tripIds.qtext(trip), {}, headsign);
}

void StopTexts::noteFile(const std::vector<int>& seq, const PatternPart& part, int number) {
    for (int k = part.first; k <= part.last; ++k) {
        const int stop = seq[static_cast<size_t>(k)];
        // The part's first stop is not counted as spoken, though its name note does get the
        // number. For a 10-stop sequence and part 0 to 4, stops 1 to 4 are counted here and stop 9
        // after the loop.
        if (k > part.first) spokenIn[stops[static_cast<size_t>(stop)].name] << number;
        if (auto it = nameNotes.find(stop); it != nameNotes.end()) it->second.numbers << number;
    }
    // The sequence's last stop counts for every part. When the part itself ends there, the number
    // is entered twice, and readingRows() removes the repeat.
    spokenIn[stops[static_cast<size_t>(seq.back())].name] << number;
}

void StopTexts::warnNames(ImportLog& log) const {
    for (const auto& [stop, note] : nameNotes)
        if (!note.numbers.isEmpty()) {
            QList<int> n = note.numbers;
            std::sort(n.begin(), n.end());
            log.warn(QStringLiteral("%1 (系統 %2)").arg(note.text, numberList(n)));
        }
}

std::vector<StopNameRow> StopTexts::nameRows() const {
    std::vector<StopNameRow> rows;
    QSet<QString> listed;
    for (size_t k = 0; k < stops.size() && k < boardDone.size(); ++k) {
        if (!boardDone[k] || listed.contains(stops[k].name)) continue;
        const int stop = static_cast<int>(k);
        StopNameRow row;
        row.stopName = stops[k].name;
        row.en = nameIn(stop, Language::En);
        row.enSource = row.en.isEmpty() ? stops::NameSource::None : englishSource(stop);
        row.ko = nameIn(stop, Language::Ko);
        row.zhHans = nameIn(stop, Language::ZhHans);
        row.zhHant = nameIn(stop, Language::ZhHant);
        // A stop without any translation is passed over before its name is marked as listed, so a
        // later stop of the same name can still supply the row.
        if (row.en.isEmpty() && row.ko.isEmpty() && row.zhHans.isEmpty() && row.zhHant.isEmpty()) continue;
        listed.insert(row.stopName);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<ReadingRow> StopTexts::readingRows(const std::vector<ReadingRow>& previous) const {
    std::vector<ReadingRow> rows;
    QSet<QString> listed;
    std::map<QString, int> firstStopOfName;
    // try_emplace keeps the first stop of each name, so among several stops sharing a name the one
    // with the lowest index supplies the feed reading. The names in spokenIn come from these same
    // stops, so at() finds them.
    for (size_t s = 0; s < stops.size(); ++s) firstStopOfName.try_emplace(stops[s].name, static_cast<int>(s));
    for (const auto& [name, numbers] : spokenIn) {
        if (name.isEmpty()) continue;
        const int s = firstStopOfName.at(name);
        ReadingRow row;
        row.stopName = name;
        row.feedReading = feedReading(s);
        if (const auto u = userReading.constFind(name); u != userReading.constEnd()) {
            // The reading is kept as the user typed it, not normalized.
            row.reading = *u;
            row.source = ReadingSource::User;
        } else if (!row.feedReading.isEmpty()) {
            row.reading = row.feedReading;
            row.source = ReadingSource::Feed;
        } else {
            row.source = ReadingSource::Default;
        }
        QList<int> n = numbers;
        std::sort(n.begin(), n.end());
        // std::unique drops only neighbouring repeats, so the sort must come first: 7, 3, 7
        // becomes 3, 7.
        n.erase(std::unique(n.begin(), n.end()), n.end());
        row.routes = n;
        listed.insert(name);
        rows.push_back(std::move(row));
    }
    // The user's readings of stops this feed no longer has are kept for a later feed.
    for (const ReadingRow& r : previous)
        if (r.source == ReadingSource::User && !listed.contains(r.stopName)) {
            ReadingRow kept = r;
            kept.routes.clear();
            rows.push_back(std::move(kept));
        }
    return rows;
}

}  // namespace fb::gtfs
