// Every property of the display components set to the ends of its type through the property
// system: the component corrects what it must, never fails, and keeps drawing and scrolling.

#include "controls/segment/SegmentDisplay.h"
#include "controls/stopname/StopNameDisplay.h"

#include <QMetaProperty>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

using fb::controls::SegmentDisplay;
using fb::controls::StopNameDisplay;

const qlonglong kExtremes[] = {-32768, -1, 0, 32767, INT_MIN, INT_MAX, 4294967295LL};

// The component's own properties, as a form designer would list them.
template <class W>
QList<QByteArray> ownProperties(const W& w) {
    QList<QByteArray> names;
    const QMetaObject* mo = w.metaObject();
    for (int i = QWidget::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i)
        names << QByteArray(mo->property(i).name());
    return names;
}

TEST(ComponentExtremes, DigitCellKeepsItsLimitsAndDraws) {
    for (qlonglong e : kExtremes) {
        SegmentDisplay d;
        for (const QByteArray& name : ownProperties(d)) {
            if (name == "Value") continue;
            d.setProperty(name.constData(), QVariant(e));
        }
        for (const QVariant& v : {QVariant(e), QVariant(1e308), QVariant(-32768),
                                  QVariant(QStringLiteral("８８８８８８８８８８８８８８８８"))}) {
            d.setValue(v);
            d.ResetDegit(true);
            d.ResetDegit(false);
        }
        const int keta = d.Keta();
        EXPECT_TRUE(keta >= 1 && keta <= 15) << e;
        EXPECT_TRUE(d.Shift() >= 0 && d.Shift() < keta) << e;
        EXPECT_LE(d.FillZero(), keta) << e;
        EXPECT_LT(d.ZeroMode(), 4) << e;
        EXPECT_TRUE(d.DegitSize() >= 0 && d.DegitSize() <= 3) << e;
        EXPECT_FALSE(d.face().isNull()) << e;
        EXPECT_EQ(d.face().width(), d.width()) << e;
    }
}

TEST(ComponentExtremes, StopNameDisplayKeepsItsLimitsAndScrolls) {
    for (qlonglong e : kExtremes) {
        StopNameDisplay c;
        qint64 now = 0;
        c.setClock([&now] { return now; });
        for (const QByteArray& name : ownProperties(c)) c.setProperty(name.constData(), QVariant(e));
        EXPECT_TRUE(c.TsugiwaMode() >= 0 && c.TsugiwaMode() <= 2) << e;
        c.SetChimei(QStringLiteral("とてもながいていりゅうじょのなまえ"));
        EXPECT_EQ(c.isScrolling(), true) << e;
        for (int k = 0; k < 500; ++k) {
            now += 7 * 15625;
            c.runDueSteps();
        }
        EXPECT_NE(c.Speed(), 0) << e;  // a scroll never stands still
        // A new name ends the scroll, at the latest once a pause between passes is over.
        c.SetChimei(QStringLiteral("次の停留所"));
        for (int k = 0; k < 3; ++k) {
            now += qint64{std::max(c.ScrollStartWait(), 0)} * 1000 + 1000000;
            c.runDueSteps();
        }
        EXPECT_FALSE(c.isScrolling()) << e;
        EXPECT_EQ(c.canvasLeft(), 0) << e;
    }
}

}  // namespace
