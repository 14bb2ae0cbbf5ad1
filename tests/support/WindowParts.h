#pragma once
// The parts of the board and the panel as a test reaches them from outside: by object name, as
// the windows name them.

#include "controls/segment/SegmentDisplay.h"
#include "controls/stopname/StopNameDisplay.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace fbtest {

// The child of that name; a missing one fails the test at once.
template <class T = QWidget>
T* part(const QObject& window, const QString& name) {
    T* p = window.findChild<T*>(name);
    if (!p) {
        ADD_FAILURE() << "no part named " << name.toStdString();
        std::abort();
    }
    return p;
}

template <class T = QWidget>
T* part(const QObject& window, const char* name) {
    return part<T>(window, QString::fromLatin1(name));
}

// The board's parts.
inline fb::controls::SegmentDisplay* cell(const QObject& board, int t) {
    return part<fb::controls::SegmentDisplay>(board, QStringLiteral("Degit_%1").arg(t));
}
inline QLabel* caption(const QObject& board, int t) {
    return part<QLabel>(board, QStringLiteral("lblSeiriNum_%1").arg(t));
}
inline fb::controls::StopNameDisplay* chimei(const QObject& board) {
    return part<fb::controls::StopNameDisplay>(board, "ChimeiCtl");
}
inline fb::controls::SegmentDisplay* timeCell(const QObject& board, int i) {
    return part<fb::controls::SegmentDisplay>(board, QStringLiteral("TimeDegit_%1").arg(i));
}
inline QTimer* timer1(const QObject& board) { return part<QTimer>(board, "Timer1"); }

// The panel's parts.
inline QAbstractButton* button(const QObject& panel, const QString& name) { return part<QAbstractButton>(panel, name); }
inline QAbstractButton* button(const QObject& panel, const char* name) { return part<QAbstractButton>(panel, name); }
inline QAbstractButton* key(const QObject& panel, int k) {
    return button(panel, QStringLiteral("CommandButton1_%1").arg(k));
}
inline QLabel* label(const QObject& panel, const char* name) { return part<QLabel>(panel, name); }
inline QScrollBar* scrollBar(const QObject& panel, int i) {
    return part<QScrollBar>(panel, QStringLiteral("HScroll1_%1").arg(i));
}

}  // namespace fbtest
