#pragma once
// Finding a route by what a user types: any part of the route's name, a stop, a kana reading, an
// English name, the romaji of a reading or its number. Folding and romanising are done once per
// route so that a keystroke only compares.

#include "library/RouteLibrary.h"

#include <QString>

#include <vector>

namespace fb::library {

// The form both sides are compared in: NFKC (full-width digits and letters as plain ones), case
// folded, katakana as hiragana, without white space, and Latin letters as gtfs::foldRomaji folds
// them (no hyphens, dots or macrons; ou, oo as o).
QString foldForSearch(const QString& text);

class RouteFilter {
public:
    explicit RouteFilter(const std::vector<LibraryRoute>& routes);

    // Indexes into the routes of every route that matches query, in list order, except that a route
    // whose number equals the query comes first. An empty query matches every route.
    std::vector<int> match(const QString& query) const;

private:
    std::vector<QString> haystacks_;
    std::vector<int> numbers_;
};

// A library read and made searchable, ready to be handed to the list in one step: building the
// filter takes far longer than a frame for a region's library, so it is built where it was read.
struct SearchableLibrary {
    explicit SearchableLibrary(std::vector<LibraryRoute> r) : routes(std::move(r)), filter(routes) {}
    std::vector<LibraryRoute> routes;
    RouteFilter filter;
};

}  // namespace fb::library
