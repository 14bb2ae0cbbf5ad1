/*
 * Presents a feed's stop readings as a table narrowed by a filter. The readings object is shared
 * and read-only here, while shown_ holds positions in its stops vector, so filtering copies no
 * stops. Both setters recompute shown_ inside a model reset, and the row lookups go through
 * stopAt. An edit typed into the reading column is not stored: setData passes it on as a request,
 * and the table changes once new readings are set.
 */
#include "console/ReadingListModel.h"

#include <QApplication>
#include <QColor>
#include <QStyle>

#include <algorithm>

namespace fb::console {

// Dictionary leaves the switch and shares the last return, which also gives a value outside the
// enumeration a text.
QString originText(library::ReadingOrigin origin) {
    switch (origin) {
    case library::ReadingOrigin::Feed: return QStringLiteral("フィード");
    case library::ReadingOrigin::User: return QStringLiteral("利用者");
    case library::ReadingOrigin::Dictionary: break;
    }
    return QStringLiteral("MeCab");
}

ReadingListModel::ReadingListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Null is accepted and gives an empty table. The filter text is kept, so a reloaded or different
// feed appears already narrowed by it.
void ReadingListModel::setReadings(std::shared_ptr<const library::FeedReadings> readings) {
    beginResetModel();
    readings_ = std::move(readings);
    shown_ = readings_ ? readings_->match(filter_) : std::vector<int>{};
    endResetModel();
}

void ReadingListModel::setFilter(const QString& text) {
    beginResetModel();
    filter_ = text;
    shown_ = readings_ ? readings_->match(filter_) : std::vector<int>{};
    endResetModel();
}

void ReadingListModel::setEditable(bool editable) { editable_ = editable; }

// An invalid index has row -1 and ends as null here, which is why data, flags and setData start
// from this check. The pointer leads into readings_, so use it before the readings are replaced.
const library::StopReading* ReadingListModel::stopAt(int row) const {
    if (row < 0 || row >= static_cast<int>(shown_.size())) return nullptr;
    return &readings_->stops[static_cast<std::size_t>(shown_[static_cast<std::size_t>(row)])];
}

// Looks through the shown rows, so a stop the filter hides gives -1 just as an unknown name does.
// With duplicate names the first row wins.
int ReadingListModel::rowOf(const QString& stopName) const {
    for (int r = 0; r < static_cast<int>(shown_.size()); ++r)
        if (stopAt(r)->row.stopName == stopName) return r;
    return -1;
}

// Counts over the whole feed, not the filtered rows, so the number holds still while the user
// types a filter.
int ReadingListModel::flaggedCount() const {
    if (!readings_) return 0;
    return static_cast<int>(std::count_if(readings_->stops.begin(), readings_->stops.end(),
                                          [](const library::StopReading& s) { return !s.look.isEmpty(); }));
}

int ReadingListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ReadingListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ReadingListModel::data(const QModelIndex& index, int role) const {
    const library::StopReading* s = stopAt(index.row());
    if (!s) return {};
    // The flagged cases must stay ahead of the general tooltip branch below, which returns for the
    // whole Reading column and would hide the reason in look.
    const bool flagged = !s->look.isEmpty() && index.column() == Reading;
    if (flagged && role == Qt::ToolTipRole) return s->look;
    if (flagged && role == Qt::DecorationRole) return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    if (flagged && role == Qt::ForegroundRole) return QColor(0xb0, 0x00, 0x20);
    if (role == Qt::ToolTipRole && index.column() == Reading) {
        switch (s->origin) {
        case library::ReadingOrigin::User:
            return s->row.feedReading.isEmpty() ? QStringLiteral("フィードには読みがありません")
                                                : QStringLiteral("フィードの読み: %1").arg(s->row.feedReading);
        case library::ReadingOrigin::Dictionary:
            return QStringLiteral("読みがないため、辞書 (MeCab) の読みで読み上げます");
        case library::ReadingOrigin::Feed: break;
        }
        return {};
    }
    if (role == Qt::ToolTipRole && index.column() == Stop && !s->english.isEmpty())
        return QStringLiteral("英語名: %1").arg(s->english);
    // Asks itself for the display text: routes 3 and 12 give "3 12" in both cell and tooltip.
    if (role == Qt::ToolTipRole && index.column() == Routes && !s->row.routes.isEmpty())
        return data(index, Qt::DisplayRole);  // a long list is cut in the column
    if (role == Qt::ForegroundRole && index.column() == Origin && s->origin == library::ReadingOrigin::Dictionary)
        return QColor(0xb0, 0x00, 0x20);  // the ones most worth a look
    // The edit role gets the display text, so the editor opens on the reading the cell shows.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (index.column()) {
    case Stop: return s->row.stopName;
    case Reading: return s->shown;
    case Origin: return originText(s->origin);
    case Routes: {
        if (s->row.routes.isEmpty()) return QStringLiteral("なし");
        QStringList n;
        for (const int r : s->row.routes) n << QString::number(r);
        return n.join(QLatin1Char(' '));
    }
    default: return {};
    }
}

QVariant ReadingListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[ColumnCount] = {"停留所", "読み", "出どころ", "読み上げる系統"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(names[section]) : QVariant();
}

Qt::ItemFlags ReadingListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_ && index.column() == Reading && stopAt(index.row())) f |= Qt::ItemIsEditable;
    return f;
}

bool ReadingListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const library::StopReading* s = stopAt(index.row());
    if (!s || role != Qt::EditRole || index.column() != Reading || !editable_) return false;
    const QString text = value.toString();
    // Closing the editor without a change must not start a rewrite of the files.
    if (text == s->shown) return false;
    emit editRequested(s->row.stopName, text);
    return false;  // the list shows the reading once the files say it
}

}  // namespace fb::console
