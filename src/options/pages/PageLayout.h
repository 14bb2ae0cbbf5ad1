#pragma once
// Building the dialog's controls as it was laid out: places and sizes in twips, object names as
// the catalog and the pages name them.

#include "base/Twips.h"

#include <QString>

#include <initializer_list>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QRadioButton;
class QWidget;

namespace fb::options::layout {

inline int px(int twips) { return base::pixelsFromTwips(twips); }

// At its place; without a size it takes the size its contents ask for.
template <class W>
W* place(W* w, int left, int top, int width = 0, int height = 0) {
    if (width > 0 && height > 0) {
        w->setGeometry(px(left), px(top), px(width), px(height));
    } else {
        w->adjustSize();
        w->move(px(left), px(top));
    }
    return w;
}

template <class W>
W* named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

// The object name of member i of a control array: Text2(0) is "Text2_0".
QString idx(const char* base, int i);

QLabel* label(QWidget* parent, const QString& name, const QString& text, int l, int t, int w = 0, int h = 0,
              bool wrap = false);
QGroupBox* frame(QWidget* parent, const QString& name, const QString& title, int l, int t, int w, int h);
QPushButton* button(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h);
QRadioButton* option(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h);
QCheckBox* check(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h);
QLineEdit* textBox(QWidget* parent, const QString& name, int l, int t, int w, int h);
QComboBox* list(QWidget* parent, const QString& name, int l, int t, int w, int h);

// Entries "1" to count, the first chosen.
void fillNumbers(QComboBox* c, int count);

// Buttons that exclude each other. An explicit group, since nested frames would otherwise mix
// the groups of a frame and of the frames inside it.
void exclusive(QObject* owner, std::initializer_list<QAbstractButton*> buttons);

// A file dialog's filter: each description and pattern closed by NUL, one more NUL at the end.
QString filterText(std::initializer_list<const char*> parts);

inline const QString kDots = QStringLiteral("...");

}  // namespace fb::options::layout
