/*
 * Builds one folded search string per route up front, so that a query only needs folding once and
 * a substring test per route. Stored text and query both go through foldForSearch, which is what
 * makes them comparable. The strings and route numbers are parallel to the routes given to the
 * constructor, so the indexes match returns hold only for that list in that order.
 */
#include "library/RouteFilter.h"

#include "gtfs/Romaji.h"

#include <QHash>

namespace fb::library {

QString foldForSearch(const QString& text) {
    // Normalising comes first: half-width katakana must be full-width before the range test below
    // can see it.
    const QString folded = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString out;
    out.reserve(folded.size());
    for (QChar ch : folded) {
        if (ch.isSpace()) continue;
        // For example カ, U+30AB, less 0x60 is か, U+304B.
        const char16_t u = ch.unicode();
        // Katakana ァ..ヶ to hiragana ぁ..ゖ, so that either script finds the other.
        if (u >= 0x30A1 && u <= 0x30F6) ch = QChar(static_cast<char16_t>(u - 0x60));
        out += ch;
    }
    // Romaji as typed: kashiwa-machi, Ōdōri, oodoori and odori are one.
    return gtfs::foldRomaji(out);
}

RouteFilter::RouteFilter(const std::vector<LibraryRoute>& routes) {
    haystacks_.reserve(routes.size());
    numbers_.reserve(routes.size());
    // One separator that folding never produces keeps a match from spanning two fields.
    const QChar sep(0x1F);
    // The romaji of each reading, made and folded once however many routes stop there.
    QHash<QString, QString> romaji;
    // The reference points into the hash and may not outlive the next insertion; callers append it
    // at once.
    const auto romajiOf = [&](const QString& reading) -> const QString& {
        auto it = romaji.find(reading);
        if (it == romaji.end()) it = romaji.insert(reading, gtfs::foldRomaji(gtfs::hepburn(reading)));
        return *it;
    };
    for (const LibraryRoute& r : routes) {
        QString all = QString::number(r.number);
        for (const QString* s : {&r.routeName, &r.routeNameKana, &r.agency, &r.headsign, &r.firstStop, &r.lastStop,
                                 &r.routeId, &r.routeNameEn, &r.headsignEn, &r.firstStopEn, &r.lastStopEn})
            if (!s->isEmpty()) all += sep + *s;
        for (const QString& s : r.stopNames) all += sep + s;
        for (const QString& s : r.stopReadings)
            if (!s.isEmpty()) all += sep + s;
        for (const QString& s : r.stopNamesEn) all += sep + s;
        QString folded = foldForSearch(all);
        // Added after foldForSearch because romajiOf returns text already folded.
        if (!r.routeNameKana.isEmpty()) folded += sep + romajiOf(r.routeNameKana);
        for (const QString& s : r.stopReadings)
            if (!s.isEmpty()) folded += sep + romajiOf(s);
        haystacks_.push_back(std::move(folded));
        numbers_.push_back(r.number);
    }
}

std::vector<int> RouteFilter::match(const QString& query) const {
    const QString q = foldForSearch(query);
    std::vector<int> hits;
    // A query of white space alone also ends up here.
    if (q.isEmpty()) {
        hits.resize(haystacks_.size());
        for (std::size_t i = 0; i < hits.size(); ++i) hits[i] = static_cast<int>(i);
        return hits;
    }
    bool isNumber = false;
    // Folding has made full-width digits plain, so １２ parses as 12.
    const int number = q.toInt(&isNumber);
    std::vector<int> rest;
    for (std::size_t i = 0; i < haystacks_.size(); ++i) {
        // Testing the number first puts a route in one list only: for 12, route 12 goes to hits
        // and route 112 to rest.
        if (isNumber && numbers_[i] == number)
            hits.push_back(static_cast<int>(i));
        else if (haystacks_[i].contains(q))
            rest.push_back(static_cast<int>(i));
    }
    hits.insert(hits.end(), rest.begin(), rest.end());
    return hits;
}

}  // namespace fb::library
