// Scrolls a long name on a shown display for a while and reports the processor time the program
// used and the scroll rate it reached. Run it on a real or virtual display:
//   xvfb-run -a chimei_scroll_load [seconds] [speed]
// With --demo it shows a few displays side by side instead, for a look at them.

#include "controls/stopname/StopNameDisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <cstdio>

namespace {

struct Cpu {
    double user;
    double system;
};

Cpu cpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return {ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6, ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6};
}

int demo(QApplication& app) {
    QWidget w;
    w.setWindowTitle(QStringLiteral("chimei demo"));
    w.setStyleSheet(QStringLiteral("background: #202020"));
    auto* lay = new QVBoxLayout(&w);
    auto add = [&](fb::ChimeiCtl_D* c, quint32 back, quint32 fore, const char* name) {
        c->setFixedSize(432, 56);
        c->setBackColor(back);
        c->setForeColor(fore);
        c->setSpeed(400);
        c->setScrollStartWait(800);
        lay->addWidget(c);
        c->SetChimei(QString::fromUtf8(name));
    };
    add(new fb::ChimeiCtl_D, 0x404040, 0x80C0FF, "市役所前");
    auto* a = new fb::StopNameDisplay;
    a->setTsugiwaMode(1);
    add(a, 0x404040, 0x80C0FF, "中央病院");
    auto* b = new fb::StopNameDisplay;
    b->setTsugiwaMode(2);
    b->setTsugiwaFontMode(2);
    b->setFontBold(true);
    add(b, 0x202020, 0x00FFFF, "駅前ロータリー");
    auto* d = new fb::StopNameDisplay;
    d->setFontMode(4);
    add(d, 0x404040, 0x80C0FF, "ＪＲ中央駅北口");
    auto* e = new fb::StopNameDisplay;
    e->setTsugiwaMode(1);
    add(e, 0x404040, 0x80C0FF, "県立中央病院前・市役所本庁舎");
    w.move(0, 0);
    w.show();
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--demo") return demo(app);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 10;
    const int speed = argc > 2 ? QByteArray(argv[2]).toInt() : 400;

    fb::StopNameDisplay c;
    c.setBackColor(0x404040);
    c.setForeColor(0x80C0FF);
    c.setSpeed(static_cast<qint16>(speed));
    c.setScrollStartWait(1500);
    c.move(0, 0);
    c.show();
    // Forty characters: one pass of 2592 pixels takes over ten seconds at 256 pixels a second.
    c.SetChimei(QString::fromUtf8("県立中央病院前・市役所本庁舎・中央通り三丁目・県庁前・中央駅北口行").repeated(2));

    QElapsedTimer wall;
    Cpu cpu0{};
    int left0 = 0;
    QTimer::singleShot(1000, [&] {  // leave start-up out of the figures
        wall.start();
        cpu0 = cpuSeconds();
        left0 = c.canvasLeft();
    });
    QTimer::singleShot(1000 + seconds * 1000, [&] {
        const double s = wall.nsecsElapsed() / 1e9;
        const Cpu now = cpuSeconds();
        const double user = now.user - cpu0.user, sys = now.system - cpu0.system;
        // The rate holds while a single pass outlasts the run (up to Speed 450 for ten seconds).
        std::printf("scrolled %.1f s: CPU %.3f s (user %.3f, system %.3f) = %.2f %% of one core; "
                    "%.1f pixels/s (expected %.1f)\n",
                    s, user + sys, user, sys, 100.0 * (user + sys) / s, (left0 - c.canvasLeft()) / s,
                    (speed / 200.0 + speed / 200) * fb::chimei::kStepsPerSecond);
        app.quit();
    });
    return app.exec();
}
