/*
 * Presents the route library as a table narrowed by a filter text. The rows are not copies: shown_
 * holds indices into the library's routes, and routeAt() turns a row into a route for both the
 * cells and the page. A new library or a new filter rebuilds shown_ inside a model reset, so
 * indices never outlive the library they were made for.
 */
#include "console/RouteListModel.h"

namespace fb::console {

// A headsign wins over the direction code; a code other than 1 or 0 is returned as it stands.
QString directionText(const library::LibraryRoute& r) {
    if (!r.headsign.isEmpty()) return r.headsign;
    // GTFS-JP counts the outward run as 1 and the return as 0.
    if (r.direction == QLatin1String("1")) return QStringLiteral("往");
    if (r.direction == QLatin1String("0")) return QStringLiteral("復");
    return r.direction;
}

RouteListModel::RouteListModel(QObject* parent) : QAbstractTableModel(parent) {}

// The filter text set earlier is applied to the new library. Pointers handed out by routeAt()
// belong to the old one and must not be used after this.
void RouteListModel::setLibrary(std::shared_ptr<const library::SearchableLibrary> library) {
    beginResetModel();
    library_ = std::move(library);
    shown_ = library_ ? library_->filter.match(filter_) : std::vector<int>{};
    endResetModel();
}

void RouteListModel::setFilter(const QString& text) {
    filter_ = text;
    beginResetModel();
    shown_ = library_ ? library_->filter.match(filter_) : std::vector<int>{};
    endResetModel();
}

// With shown_ = {4, 9}, row 1 gives routes[9]. Row -1, which an invalid index has, gives nullptr,
// and so does any row while there is no library, since shown_ is then empty.
const library::LibraryRoute* RouteListModel::routeAt(int row) const {
    if (row < 0 || row >= static_cast<int>(shown_.size())) return nullptr;
    return &library_->routes[static_cast<std::size_t>(shown_[static_cast<std::size_t>(row)])];
}

int RouteListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int RouteListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant RouteListModel::data(const QModelIndex& index, int role) const {
    const library::LibraryRoute* r = routeAt(index.row());
    if (!r) return {};
    // Relies on the enum placing the right-aligned columns from Stops onward.
    if (role == Qt::TextAlignmentRole && index.column() >= Stops)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && index.column() == Name && !r->part.isEmpty())
        return QStringLiteral("長い路線を分けたうちの %1").arg(r->part);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case Agency: return r->agency;
    case Name: return r->part.isEmpty() ? r->routeName : QStringLiteral("%1 (%2)").arg(r->routeName, r->part);
    case Direction: return directionText(*r);
    case Ends: return QStringLiteral("%1 → %2").arg(r->firstStop, r->lastStop);
    case Stops: return r->stops;
    case Tickets: return r->tickets;
    case Number: return r->number;
    default: return {};
    }
}

QVariant RouteListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Indexed by section, so the order must follow the Column enum.
    static const char* const names[ColumnCount] = {"事業者", "路線名", "方向・行先", "始点 → 終点", "停留所", "整理券", "系統"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(names[section]) : QVariant();
}

}  // namespace fb::console
