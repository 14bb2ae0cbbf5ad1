#pragma once
// A filter box over a list of rows, as the console's pages show them: one row highlighted at a time,
// picked whole, and ↑/↓ moving through the list while the box keeps the keyboard.

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

namespace fb::console {

inline void setUpFilter(QLineEdit* filter, const QString& placeholder) {
    filter->setPlaceholderText(placeholder);
    filter->setClearButtonEnabled(true);
}

inline void setUpRowList(QTreeView* list, QAbstractItemModel* model) {
    list->setModel(model);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Column widths from the first rows only: measuring thousands would cost frames.
    list->header()->setResizeContentsPrecision(40);
}

// Hands a key pressed in the filter box that moves through a list to the list; true when it did.
inline bool passMoveToList(const QKeyEvent* key, QTreeView* list) {
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(list, &copy);
        return true;
    }
    default: return false;
    }
}

}  // namespace fb::console
