#pragma once
// A window's picture for the mirror: renders the window as it paints itself and says which parts of
// it were painted anew, by watching the paint events of the window and of every widget inside it.
// A backend over a real window delegates boardSize, renderBoard and boardChanged to this.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>

namespace fb::remote {

class WidgetPicture : public QObject {
    Q_OBJECT
public:
    explicit WidgetPicture(QWidget* window, QObject* parent = nullptr);
    ~WidgetPicture() override;

    QSize size() const;
    // Paints region of the window into target (ARGB32 premultiplied, at least size()); what lies
    // outside the window's shape is transparent.
    void render(QImage& target, const QRegion& region);

signals:
    void changed(const QRegion& region);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* w);

    QPointer<QWidget> window_;
    bool rendering_ = false;
};

}  // namespace fb::remote
