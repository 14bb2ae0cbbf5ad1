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

// The clear button's icon is read from the style's image files, and the first such read loads every
// image plugin Qt has: the button comes when the box is first shown, not when the console is made at start.
class ClearButtonWhenShown : public QObject {
public:
    explicit ClearButtonWhenShown(QLineEdit* filter) : QObject(filter) { filter->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* filter = static_cast<QLineEdit*>(watched);
            filter->removeEventFilter(this);
            filter->setClearButtonEnabled(true);
            deleteLater();
        }
        return false;
    }
};

inline void setUpFilter(QLineEdit* filter, const QString& placeholder) {
    filter->setPlaceholderText(placeholder);
    new ClearButtonWhenShown(filter);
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
