#pragma once
// The routes of the library as the route list shows them, narrowed by the filter text.

#include "library/RouteFilter.h"
#include "library/RouteLibrary.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace fb::console {

class RouteListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Agency, Name, Direction, Ends, Stops, Tickets, Number, ColumnCount };

    explicit RouteListModel(QObject* parent = nullptr);

    void setLibrary(std::shared_ptr<const library::SearchableLibrary> library);
    void setFilter(const QString& text);
    const QString& filterText() const { return filter_; }

    // The route shown in row, or null.
    const library::LibraryRoute* routeAt(int row) const;
    int routeCount() const { return library_ ? static_cast<int>(library_->routes.size()) : 0; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const library::SearchableLibrary> library_;
    std::vector<int> shown_;
    QString filter_;
};

// The text of the direction column: the headsign, else 往 / 復 for direction_id 1 / 0 (GTFS-JP).
QString directionText(const library::LibraryRoute& r);

}  // namespace fb::console
