#pragma once
// A filter box over a list of rows, as the console's pages show them: one row highlighted at a time,
// picked whole, and ↑/↓ moving through the list while the box keeps the keyboard.

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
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

// A line under the list that says so when the filter finds nothing: shown while the box holds a
// query and the list is empty, kept up to date as the list is reset.
inline QLabel* addNoMatchLine(QWidget* page, QLineEdit* filter, QAbstractItemModel* model, const QString& what) {
    auto* label = new QLabel(page);
    label->setWordWrap(true);
    label->hide();
    const auto update = [=] {
        const QString q = filter->text().trimmed();
        const bool none = !q.isEmpty() && model->rowCount() == 0;
        if (none)
            label->setText(
                QStringLiteral("「%1」に合う%2はありません。英語名・ローマ字・かなでも探せます").arg(q.left(60), what));
        label->setVisible(none);
    };
    QObject::connect(model, &QAbstractItemModel::modelReset, label, update);
    QObject::connect(filter, &QLineEdit::textChanged, label, update);
    return label;
}

}  // namespace fb::console
