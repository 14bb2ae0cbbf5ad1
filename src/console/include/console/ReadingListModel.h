#pragma once
// The stops of one feed as the page 「読み」 lists them, narrowed by the filter text. The reading
// column is edited in place; an edit is only asked for (editRequested), the list changes when the
// feed has been rewritten and read again.

#include "library/FeedReadings.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

namespace fb::console {

class ReadingListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Stop, Reading, Origin, Routes, ColumnCount };

    explicit ReadingListModel(QObject* parent = nullptr);

    void setReadings(std::shared_ptr<const library::FeedReadings> readings);
    const library::FeedReadings* readings() const { return readings_.get(); }
    void setFilter(const QString& text);
    // While false the reading column is not editable (a change under way, an import running).
    void setEditable(bool editable);

    const library::StopReading* stopAt(int row) const;
    int rowOf(const QString& stopName) const;
    // The stops of the feed (filtered or not) whose reading deserves a look.
    int flaggedCount() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void editRequested(const QString& stopName, const QString& reading);

private:
    std::shared_ptr<const library::FeedReadings> readings_;
    std::vector<int> shown_;
    QString filter_;
    bool editable_ = true;
};

// 「フィード」, 「利用者」 or 「MeCab」.
QString originText(library::ReadingOrigin origin);

}  // namespace fb::console
