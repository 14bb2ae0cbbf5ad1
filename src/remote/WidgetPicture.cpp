/*
 * Keeps an image of a live window up to date by two paths that share the guarded window pointer.
 * An event filter on the window and the widgets below it turns their paint events into changed()
 * regions in window coordinates. render() then paints a requested region into the caller's image.
 * While it runs, rendering_ mutes the first path, since otherwise each render would announce a
 * change and ask for another.
 */
#include "remote/WidgetPicture.h"

#include <QChildEvent>
#include <QPaintEvent>
#include <QPainter>

namespace fb::remote {

WidgetPicture::WidgetPicture(QWidget* window, QObject* parent) : QObject(parent), window_(window) {
    if (window) watch(window);
}

WidgetPicture::~WidgetPicture() = default;

void WidgetPicture::watch(QWidget* w) {
    // Qt drops an earlier registration of the same filter, so watching a widget twice does not
    // report its paints twice.
    w->installEventFilter(this);
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) watch(child);
}

QSize WidgetPicture::size() const { return window_ ? window_->size() : QSize(); }

bool WidgetPicture::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()); w && w->isWidgetType())
            watch(w);
        break;
    case QEvent::Paint:
        // Our own render sends paint events too; those are no news.
        if (!rendering_ && window_) {
            auto* w = static_cast<QWidget*>(watched);
            if (w == window_ || window_->isAncestorOf(w)) {
                // Paint regions are in the widget's own coordinates: a repaint of (0,0 30x10) in a
                // child at (100,20) becomes (100,20 30x10).
                const QRegion r = static_cast<QPaintEvent*>(event)->region().translated(w->mapTo(window_, QPoint(0, 0)));
                const QRegion inside = r.intersected(window_->rect());
                if (!inside.isEmpty()) emit changed(inside);
            }
        }
        break;
    default:
        break;
    }
    return false;
}

void WidgetPicture::render(QImage& target, const QRegion& region) {
    if (!window_) return;
    const QRegion r = region.intersected(window_->rect()).intersected(target.rect());
    if (r.isEmpty()) return;
    rendering_ = true;
    {
        QPainter p(&target);
        p.setClipRegion(r);
        // Source replaces the old pixels; blending a transparent colour over them would leave them
        // unchanged.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(r.boundingRect(), Qt::transparent);
    }
    // The offset is where the region's top left corner lands, so passing that same corner keeps
    // window and image coordinates equal.
    window_->render(&target, r.boundingRect().topLeft(), r, QWidget::DrawWindowBackground | QWidget::DrawChildren);
    rendering_ = false;
    // Outside the window's shape lies whatever is behind the window, which is not the board.
    const QRegion mask = window_->mask();
    if (!mask.isEmpty()) {
        const QRegion outside = r.subtracted(mask);
        if (!outside.isEmpty()) {
            QPainter p(&target);
            p.setClipRegion(outside);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(outside.boundingRect(), Qt::transparent);
        }
    }
}

}  // namespace fb::remote
