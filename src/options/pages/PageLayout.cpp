/*
 * Creates the pages' controls in one pattern: construct with a parent, which then owns the widget,
 * set the object name, then place it from twips. The remaining helpers fill number lists, group
 * buttons and build file filters.
 */
#include "pages/PageLayout.h"

#include "widgets/WrappingButton.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fb::options::layout {

QString idx(const char* base, int i) { return QString::fromLatin1(base) + QLatin1Char('_') + QString::number(i); }

QLabel* label(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h, bool wrap) {
    auto* lb = named(new QLabel(text, parent), name);
    // Wrapping is set before place, because a label without a given size is measured there by
    // adjustSize.
    lb->setWordWrap(wrap);
    return place(lb, l, t, w, h);
}

QGroupBox* frame(QWidget* parent, const QString& name, const QString& title, int l, int t, int w, int h) {
    return place(named(new QGroupBox(title, parent), name), l, t, w, h);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h) {
    return place(named(new QPushButton(text, parent), name), l, t, w, h);
}

QRadioButton* option(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h) {
    return place(named(new WrapRadio(text, parent), name), l, t, w, h);
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h) {
    return place(named(new WrapCheck(text, parent), name), l, t, w, h);
}

QLineEdit* textBox(QWidget* parent, const QString& name, int l, int t, int w, int h) {
    return place(named(new QLineEdit(parent), name), l, t, w, h);
}

QComboBox* list(QWidget* parent, const QString& name, int l, int t, int w, int h) {
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(false);
    return place(c, l, t, w, h);
}

void fillNumbers(QComboBox* c, int count) {
    // Entries are appended, so the list should be empty on entry. Number n lands at index n - 1:
    // "50" is at index 49.
    for (int n = 1; n <= count; ++n) c->addItem(QString::number(n));
    c->setCurrentIndex(0);
}

void exclusive(QObject* owner, std::initializer_list<QAbstractButton*> buttons) {
    // The group is a child of owner and lives as long as it does; the buttons keep their own
    // parents.
    auto* g = new QButtonGroup(owner);
    g->setExclusive(true);
    for (QAbstractButton* b : buttons) g->addButton(b);
}

QString filterText(std::initializer_list<const char*> parts) {
    QString f;
    // The NUL is appended as a QChar because fromUtf8 stops at the first NUL of a C string. {"A",
    // "*.a"} becomes A NUL *.a NUL, and the return adds the last NUL.
    for (const char* p : parts) f += QString::fromUtf8(p) + QChar(0);
    return f + QChar(0);
}

}  // namespace fb::options::layout
