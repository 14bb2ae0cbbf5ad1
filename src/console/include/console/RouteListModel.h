#pragma once
// The routes of the library as the route list shows them, narrowed by the filter text.

#include "library/RouteFilter.h"
#include "library/RouteLibrary.h"

#include <QAbstractTableModel>
#include <QDate>

#include <memory>
#include <vector>

namespace fb::console {

class RouteListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Where the bus goes first, so that it is in sight at the console's size.
    enum Column { Direction, Ends, Number, Name, Agency, Feed, Validity, Stops, Tickets, English, ColumnCount };

    explicit RouteListModel(QObject* parent = nullptr);

    void setLibrary(std::shared_ptr<const library::SearchableLibrary> library);
    void setFilter(const QString& text);
    const QString& filterText() const { return filter_; }

    // The route shown in row, or null.
    const library::LibraryRoute* routeAt(int row) const;
    // Whether any route of the library has something to show in column c.
    bool columnUsed(int c) const;
    // The date the validity column is judged on (today unless a test says otherwise).
    void setToday(QDate today);
    QDate today() const { return today_; }
    int routeCount() const { return library_ ? static_cast<int>(library_->routes.size()) : 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const library::SearchableLibrary> library_;
    std::vector<int> shown_;
    QString filter_;
    QDate today_;
};

// The text of the direction column: the headsign, else 往 / 復 for direction_id 1 / 0 (GTFS-JP).
QString directionText(const library::LibraryRoute& r);

// How the route is named when it is chosen: its name, where it goes, or else its ends.
QString chosenRouteTitle(const library::LibraryRoute& r);
// The route in English for the list: "Route, for Headsign", "for Headsign", "First → Last" or "for
// Last" as far as the feed's (or the made) English names go, the last stop standing for a headsign
// the feed gives no English for; empty for none.
QString englishText(const library::LibraryRoute& r);

// The list's order: feeds as read, and in each feed the routes by number except that the patterns
// of one route (both directions, their variants) follow its first one.
void groupDirections(std::vector<library::LibraryRoute>& routes);

}  // namespace fb::console
