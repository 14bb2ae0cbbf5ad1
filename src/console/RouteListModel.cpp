/*
 * Turns the scanned library into the rows of the route table and arranges the routes so that the
 * directions of one route stand together. groupDirections works on the plain vector before the
 * library is made searchable, because the filter's matches are indices into that vector and a
 * later reordering would make them name other routes. The model then holds the shared library, the
 * filter text and shown_, the matching indices; routeAt leads from a table row through shown_ to a
 * route. A new library or filter recomputes shown_ inside a model reset, so that views drop the
 * indexes they held.
 */
#include "console/RouteListModel.h"

#include <QColor>
#include <QHash>

#include <algorithm>
#include <climits>

namespace fb::console {

// The feed's own headsign wins; the direction number is the fallback. A value other than 0 and 1
// is shown as it stands, and an empty one gives an empty text, which columnUsed counts as nothing
// to show.
QString directionText(const library::LibraryRoute& r) {
    if (!r.headsign.isEmpty()) return r.headsign;
    // GTFS-JP counts the outward run as 1 and the return as 0.
    if (r.direction == QLatin1String("1")) return QStringLiteral("往");
    if (r.direction == QLatin1String("0")) return QStringLiteral("復");
    return r.direction;
}

// The route in English as far as the feed and the names made from readings tell: the route's name
// and where it is bound (the last stop where the feed gives no English headsign), else its ends,
// else where it is bound alone, as the English greeting says it.
QString englishText(const library::LibraryRoute& r) {
    QString bound = r.headsignEn;
    // The last stop stands in for the headsign only beside a route name: "Harbour Line" with the
    // last stop "City Hall" gives "Harbour Line, for City Hall". Without a name bound stays empty
    // here, so that the two ends are tried before the last stop alone.
    if (bound.isEmpty() && !r.lastStopEn.isEmpty() && !r.routeNameEn.isEmpty()) bound = r.lastStopEn;
    if (!r.routeNameEn.isEmpty())
        return bound.isEmpty() ? r.routeNameEn : QStringLiteral("%1, for %2").arg(r.routeNameEn, bound);
    if (!bound.isEmpty()) return QStringLiteral("for %1").arg(bound);
    if (!r.firstStopEn.isEmpty() && !r.lastStopEn.isEmpty())
        return QStringLiteral("%1 → %2").arg(r.firstStopEn, r.lastStopEn);
    if (!r.lastStopEn.isEmpty()) return QStringLiteral("for %1").arg(r.lastStopEn);
    return {};
}

// The title falls back step by step: name and headsign, name alone, headsign alone, and then the
// first and last stop, which are put in without a check for empty names.
QString chosenRouteTitle(const library::LibraryRoute& r) {
    const QString bound = r.headsign.isEmpty() ? QString() : QStringLiteral("%1行き").arg(r.headsign);
    if (!r.routeName.isEmpty()) return bound.isEmpty() ? r.routeName : r.routeName + QLatin1Char(' ') + bound;
    if (!bound.isEmpty()) return bound;
    return QStringLiteral("%1 → %2").arg(r.firstStop, r.lastStop);
}

namespace {

// A route's name without the words that tell its direction: 「港北柏木線１　往」 and 「港北柏木線１　復」
// are one route.
QString nameStem(const QString& name) {
    static const QStringList words{QStringLiteral("往"),   QStringLiteral("復"),     QStringLiteral("上り"),
                                   QStringLiteral("下り"), QStringLiteral("（往）"), QStringLiteral("（復）"),
                                   QStringLiteral("(往)"), QStringLiteral("(復)")};
    QString stem = name.simplified();
    stem.replace(QChar(0x3000), QLatin1Char(' '));
    QStringList parts = stem.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    parts.removeIf([](const QString& p) { return words.contains(p); });
    // 「復（鷲別経由）」: the direction before what the pattern goes by.
    for (QString& p : parts)
        if ((p.startsWith(QChar(0x5F80)) || p.startsWith(QChar(0x5FA9))) &&
            (p.mid(1).startsWith(QChar(0xFF08)) || p.mid(1).startsWith(QLatin1Char('('))))
            p.remove(0, 1);
    // A name made of direction words alone leaves an empty stem. groupDirections skips empty keys,
    // so such routes are not joined by their names.
    return parts.join(QLatin1Char(' '));
}

// Follows the links to the group's representative, the index that points to itself. On the way
// each visited entry is set to its grandparent, which shortens the chain for later calls; that is
// why up is taken by non-const reference even where a caller only looks.
int findRoot(std::vector<int>& up, int i) {
    while (up[static_cast<size_t>(i)] != i)
        i = up[static_cast<size_t>(i)] = up[static_cast<size_t>(up[static_cast<size_t>(i)])];
    return i;
}

}  // namespace

void groupDirections(std::vector<library::LibraryRoute>& routes) {
    // The patterns of one route are those of one feed sharing its route_id, its short name or its
    // name without the direction; the route stands where its lowest number would.
    const int n = static_cast<int>(routes.size());
    // A union-find forest over the route indices: at first each route is its own group, and a
    // shared key links two groups below.
    std::vector<int> up(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) up[static_cast<size_t>(i)] = i;
    QHash<QString, int> firstWith;
    QHash<QString, int> feedOrder;
    for (int i = 0; i < n; ++i) {
        const library::LibraryRoute& r = routes[static_cast<size_t>(i)];
        // Feeds are numbered by first appearance, which keeps their order from the input whatever
        // the sort does within them.
        if (!feedOrder.contains(r.folder)) feedOrder.insert(r.folder, static_cast<int>(feedOrder.size()));
        const QString stem = nameStem(r.routeName);
        // The prefixes keep the three kinds of key apart: a route_id "12" must not join a route
        // whose short name is "12". The folder in front of the key keeps equal names in different
        // feeds apart.
        for (const QString& k : {r.routeId.isEmpty() ? QString() : QStringLiteral("id\n") + r.routeId,
                                 r.routeShortName.isEmpty() ? QString() : QStringLiteral("short\n") + r.routeShortName,
                                 stem.isEmpty() ? QString() : QStringLiteral("name\n") + stem}) {
            if (k.isEmpty()) continue;
            const QString key = r.folder + QLatin1Char('\n') + k;
            const auto it = firstWith.constFind(key);
            // The first route with a key is remembered, and a later one is linked to its group.
            // Links carry over: if routes 0 and 1 share an id and routes 1 and 2 a short name, all
            // three are one group although 0 and 2 have no key in common.
            if (it == firstWith.constEnd())
                firstWith.insert(key, i);
            else
                up[static_cast<size_t>(findRoot(up, i))] = findRoot(up, *it);
        }
    }
    // The lowest number is gathered at each group's root, so this has to wait until all links are
    // made. Entries that are not roots keep INT_MAX and are not read.
    std::vector<int> lowest(static_cast<size_t>(n), INT_MAX);
    for (int i = 0; i < n; ++i) {
        int& low = lowest[static_cast<size_t>(findRoot(up, i))];
        low = std::min(low, routes[static_cast<size_t>(i)].number);
    }
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    // Sorts by feed, then by the group's lowest number, then by the route's own number. With the
    // groups {3, 40} and {7, 8} in one feed the order is 3, 40, 7, 8: route 40 stands before 7
    // because its group begins at 3.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const library::LibraryRoute& ra = routes[static_cast<size_t>(a)];
        const library::LibraryRoute& rb = routes[static_cast<size_t>(b)];
        const int fa = feedOrder.value(ra.folder), fb = feedOrder.value(rb.folder);
        if (fa != fb) return fa < fb;
        const int ga = findRoot(up, a), gb = findRoot(up, b);
        const int la = lowest[static_cast<size_t>(ga)], lb = lowest[static_cast<size_t>(gb)];
        if (la != lb) return la < lb;
        // Two groups with the same lowest number are still kept apart here; otherwise their routes
        // would mix by number.
        if (ga != gb) return ga < gb;
        return ra.number < rb.number;
    });
    std::vector<library::LibraryRoute> sorted;
    sorted.reserve(routes.size());
    // order names each index once, so no route is moved from twice. The routes must not be read
    // through the old vector after this loop until it is replaced.
    for (int i : order) sorted.push_back(std::move(routes[static_cast<size_t>(i)]));
    routes = std::move(sorted);
}

RouteListModel::RouteListModel(QObject* parent) : QAbstractTableModel(parent), today_(QDate::currentDate()) {}

// The day decides the text, colour and tooltip of the validity column, so all rows are read anew.
void RouteListModel::setToday(QDate today) {
    beginResetModel();
    today_ = today;
    endResetModel();
}

// One route with a text in the column is enough. The default covers the columns that count as
// filled as soon as there is a route at all; with no library or an empty one each column is
// unused.
bool RouteListModel::columnUsed(int c) const {
    if (!library_) return false;
    for (int i = 0; i < static_cast<int>(library_->routes.size()); ++i) {
        const library::LibraryRoute& r = library_->routes[static_cast<size_t>(i)];
        switch (c) {
        case Direction:
            if (!directionText(r).isEmpty()) return true;
            break;
        case Name:
            if (!r.routeName.isEmpty()) return true;
            break;
        case Agency:
            if (!r.agency.isEmpty()) return true;
            break;
        case Feed:
            if (!r.feed.isEmpty()) return true;
            break;
        case Validity:
            if (r.validity.known()) return true;
            break;
        case English:
            if (!englishText(r).isEmpty()) return true;
            break;
        default: return true;
        }
    }
    return false;
}

void RouteListModel::setLibrary(std::shared_ptr<const library::SearchableLibrary> library) {
    beginResetModel();
    library_ = std::move(library);
    // The filter text outlives a change of library, so a rescan keeps what the user typed. Text
    // set while there is no library takes effect here, when the first one arrives.
    shown_ = library_ ? library_->filter.match(filter_) : std::vector<int>{};
    endResetModel();
}

void RouteListModel::setFilter(const QString& text) {
    filter_ = text;
    beginResetModel();
    shown_ = library_ ? library_->filter.match(filter_) : std::vector<int>{};
    endResetModel();
}

// Rows outside the shown list, such as the -1 of an invalid index, give null. The pointer leads
// into the shared library and holds only as long as that library is kept, so callers should not
// store it across setLibrary.
const library::LibraryRoute* RouteListModel::routeAt(int row) const {
    if (row < 0 || row >= static_cast<int>(shown_.size())) return nullptr;
    return &library_->routes[static_cast<std::size_t>(shown_[static_cast<std::size_t>(row)])];
}

int RouteListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a child level, and a flat table has none; a tree view would otherwise
    // find the whole list again under each row.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int RouteListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant RouteListModel::data(const QModelIndex& index, int role) const {
    const library::LibraryRoute* r = routeAt(index.row());
    if (!r) return {};
    if (role == Qt::TextAlignmentRole &&
        (index.column() == Stops || index.column() == Tickets || index.column() == Number))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && index.column() == Name && !r->part.isEmpty())
        return QStringLiteral("長い路線を分けたうちの %1").arg(r->part);
    if (index.column() == Validity) {
        // The state is worked out against today_ and not the system date, so that colour, tooltip
        // and text speak of the same day.
        const timetable::ValidityState state = timetable::validityOn(r->validity, today_);
        const bool outside = state == timetable::ValidityState::Expired || state == timetable::ValidityState::NotYet;
        if (role == Qt::ForegroundRole && outside) return QColor(0xb0, 0x00, 0x20);
        if (role == Qt::ToolTipRole && r->validity.known())
            return outside ? timetable::validityWarning(r->validity, today_)
                           : (r->validity.fromFeedInfo ? QStringLiteral("フィードの有効期間 (feed_info.txt)")
                                                       : QStringLiteral("フィードの運行日の範囲 (calendar.txt)"));
    }
    if (role == Qt::ToolTipRole && index.column() == Feed) return r->folder;
    // What follows is display text alone; a column's colour, alignment or tooltip has to be
    // answered above this line.
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case Agency: return r->agency;
    case Name: return r->part.isEmpty() ? r->routeName : QStringLiteral("%1 (%2)").arg(r->routeName, r->part);
    case Direction: return directionText(*r);
    case Ends: return QStringLiteral("%1 → %2").arg(r->firstStop, r->lastStop);
    case Stops: return r->stops;
    case Tickets: return r->tickets;
    case Number: return r->number;
    case Feed: return r->feed;
    case Validity: return timetable::validityText(r->validity, today_);
    case English: return englishText(*r);
    default: return {};
    }
}

QVariant RouteListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The labels stand in the order of the model's columns, with the section used as the index. A
    // column that is added or moved needs its label at the same place.
    static const char* const names[ColumnCount] = {"方向・行先", "始点 → 終点", "系統",   "路線名", "事業者",
                                                   "フィード",   "有効期間",    "停留所", "整理券", "English"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(names[section]) : QVariant();
}

}  // namespace fb::console
