/*
 * Turns the stops a pattern calls at into fare zones, has them priced and puts what could not be
 * priced into the import's result and log. The constructor gathers the zones per station once,
 * price() builds the zones of one stop sequence with their help, and warnFares() reports on the
 * result. Positions k in PatternFares index seq, and seq in turn indexes the model's stops.
 */
#include "gtfs/FareStage.h"

#include <algorithm>

namespace fb::gtfs {

FareStage::FareStage(const FeedModel& m) : model(m) {
    const auto& stops = model.stops;
    poles.assign(stops.size(), {});
    for (size_t i = 0; i < stops.size(); ++i) {
        const Stop& s = stops[i];
        if (s.parent < 0 || s.zone == FareBook::kAny) continue;
        std::vector<int>& z = poles[static_cast<size_t>(s.parent)];
        if (std::find(z.begin(), z.end(), s.zone) == z.end()) z.push_back(s.zone);
    }
}

// Gives the zones of the other poles at the same station, without the stop's own. With zones 4, 7
// and 9 at the station, a stop in zone 4 gets 7 and 9 and the result is 2; a stop without a parent
// gets none.
int FareStage::otherPolesOf(int stop, std::vector<int>& out) const {
    const auto& stops = model.stops;
    out.clear();
    const Stop& s = stops[static_cast<size_t>(stop)];
    if (s.parent < 0) return 0;
    for (const int z : poles[static_cast<size_t>(s.parent)])
        if (z != s.zone && std::find(out.begin(), out.end(), z) == out.end()) out.push_back(z);
    return static_cast<int>(out.size());
}

PatternFares FareStage::price(int route, const std::vector<int>& seq) const {
    const int n = static_cast<int>(seq.size());
    PatternZones pz;
    // Routes are numbered from 1 in the fare book, as readFares() adds one to the route's index,
    // so the same shift is needed here.
    pz.route = route + 1;
    pz.zones.reserve(static_cast<size_t>(n));
    pz.otherPoles.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        pz.zones.push_back(model.stops[static_cast<size_t>(seq[static_cast<size_t>(k)])].zone);
        otherPolesOf(seq[static_cast<size_t>(k)], pz.otherPoles[static_cast<size_t>(k)]);
    }
    if (model.haveFares) return priceAlong(model.fares, pz);
    // With no fares in the feed nothing counts as missing, so warnFares() stays silent;
    // readFares() has already warned once.
    return PatternFares{FareMatrix(n), 0, {}, {}};
}

void warnFares(ImportLog& log, const FeedModel& model, const std::vector<int>& seq, const PatternFares& pf,
               const std::vector<PatternPart>& parts, const QList<int>& numbers, const QString& where, int route) {
    const auto& stops = model.stops;
    const auto& stopIds = model.stopIds;
    const auto& zoneIds = model.zoneIds;
    const bool haveFares = model.haveFares;
    ImportResult& res = log.result();
    if (!pf.unsure.empty()) {
        QStringList names;
        for (const int k : pf.unsure) {
            const QString& nm = stops[static_cast<size_t>(seq[static_cast<size_t>(k)])].name;
            if (!names.contains(nm)) names << nm;
        }
        log.warn(
            QStringLiteral("%1: %2 を 2 度以上通りますが、フィードにはそこまでの運賃が通る回数より少なくしかないため、"
                           "後の回にも同じ運賃を使いました。盤では、後の回に着いたときも前の回と同じ運賃が出ます。"
                           "実際の運賃と合っているか確かめてください")
                .arg(where, names.join(QStringLiteral("、"))));
    }
    if (haveFares && pf.missing > 0) {
        QStringList bare;
        for (const int k : pf.bare) {
            const int s = seq[static_cast<size_t>(k)];
            const Stop& st = stops[static_cast<size_t>(s)];
            // The zone is one more than its index in zoneIds, so one is taken off for the name.
            const QString z = st.zone == FareBook::kAny ? QStringLiteral("なし") : zoneIds.qtext(st.zone - 1);
            const QString item = QStringLiteral("%1 (%2, zone_id %3)").arg(st.name, stopIds.qtext(s), z);
            if (!bare.contains(item)) bare << item;
        }
        // Each file of the pattern is counted with the pairs that fall in it.
        for (size_t pi = 0; pi < parts.size(); ++pi) {
            const PatternPart& part = parts[pi];
            MissingFares& mf = res.missingFares.emplace_back();
            mf.number = numbers[static_cast<qsizetype>(pi)];
            mf.routeId = model.routeIds.qtext(route);
            // Pairs are counted inside the part: stops 0 to 3 give at most 6. A ride from one part
            // into the next is in neither count, while missingPairs below takes the whole
            // pattern's number, so the two need not agree.
            for (int i = part.first; i <= part.last; ++i)
                for (int j = i + 1; j <= part.last; ++j)
                    if (pf.fares.at(i, j) == kNoFare) ++mf.pairs;
            for (const int k : pf.bare)
                if (k >= part.first && k <= part.last)
                    mf.stops << stops[static_cast<size_t>(seq[static_cast<size_t>(k)])].name;
            mf.stops.removeDuplicates();
        }
        res.missingPairs += pf.missing;
        log.warn(QStringLiteral(
                     "%1: 運賃の見つからない乗車区間が %2 組あり、空欄 (0) にしました%3。"
                     "盤では、その区間の降りる停留所に着いたとき、乗った停留所の整理券番号の運賃の欄に何も出ません。%4")
                     .arg(where, QString::number(pf.missing),
                          bare.isEmpty() ? QString()
                                         : QStringLiteral("。運賃のない停留所: ") + bare.join(QStringLiteral("、")),
                          kFillFares));
    }
}

}  // namespace fb::gtfs
