// Scrolls a long name on a shown display for a while and reports the processor time the program
// used, and the scroll as the window got it: the frames painted and the pixels the name moved
// between them, over however many passes (a pass that ends jumps back to the right edge, which is
// no movement). Run it on a real or virtual display:
//   xvfb-run -a chimei_scroll_load [seconds] [speed] [pause ms]
// With --languages [seconds] [ms] the name turns through Japanese, English, Korean and Chinese
// every ms (1000; 0 never turns, for comparison) as the board's turn does, each a name that scrolls: the frames a second and the longest
// gap between two frames say whether a switch of language costs a frame. With --demo it shows a
// few displays side by side instead, for a look at them. With --floor
// [seconds] it repaints a plain widget of the display's size at the scroll's 64 frames a second
// instead, doing next to nothing in its paint: what any widget animated at that rate costs here.

#include "controls/stopname/StopNameDisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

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
    auto add = [&](fb::controls::PlainStopNameDisplay* c, quint32 back, quint32 fore, const char* name) {
        c->setFixedSize(432, 56);
        c->setBackColor(back);
        c->setForeColor(fore);
        c->setSpeed(400);
        c->setScrollStartWait(800);
        lay->addWidget(c);
        c->SetChimei(QString::fromUtf8(name));
    };
    add(new fb::controls::PlainStopNameDisplay, 0x404040, 0x80C0FF, "市役所前");
    auto* a = new fb::controls::StopNameDisplay;
    a->setTsugiwaMode(1);
    add(a, 0x404040, 0x80C0FF, "中央病院");
    auto* b = new fb::controls::StopNameDisplay;
    b->setTsugiwaMode(2);
    b->setTsugiwaFontMode(2);
    b->setFontBold(true);
    add(b, 0x202020, 0x00FFFF, "駅前ロータリー");
    auto* d = new fb::controls::StopNameDisplay;
    d->setFontMode(4);
    add(d, 0x404040, 0x80C0FF, "ＪＲ中央駅北口");
    auto* e = new fb::controls::StopNameDisplay;
    e->setTsugiwaMode(1);
    add(e, 0x404040, 0x80C0FF, "県立中央病院前・市役所本庁舎");
    w.move(0, 0);
    w.show();
    return app.exec();
}

// Counts what reaches the window: each paint of the display, and how far the name moved since the
// last one.
class FrameCounter : public QObject {
public:
    explicit FrameCounter(fb::controls::PlainStopNameDisplay& d) : d_(d), last_(d.canvasLeft()) {
        d.installEventFilter(this);
    }
    void reset() {
        frames = 0;
        pixels = 0;
        passes = 0;
        last_ = d_.canvasLeft();
    }
    long frames = 0;
    long pixels = 0;
    long passes = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        const int left = d_.canvasLeft();
        ++frames;
        if (left < last_)
            pixels += last_ - left;
        else if (left > last_)
            ++passes;  // back at the right edge for the next pass
        last_ = left;
        return false;
    }

private:
    fb::controls::PlainStopNameDisplay& d_;
    int last_;
};

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A bar moving across a plain widget, repainted at once at every step of the scroll's clock.
class FloorWidget : public QWidget {
public:
    FloorWidget() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(fb::controls::chimei::kFrameWidth, fb::controls::chimei::kCanvasHeight);
    }
    int x = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x40, 0x40, 0x40));
        p.fillRect(x % width(), 0, 20, height(), QColor(0xFF, 0xC0, 0x80));
    }
};

int runFloor(QApplication& app, int seconds) {
    FloorWidget w;
    w.move(0, 0);
    w.show();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QElapsedTimer clock;
    clock.start();
    qint64 due = 0;
    long frames = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        w.x += 4;
        w.repaint();
        ++frames;
        due += fb::controls::chimei::kStepMicros;
        const qint64 wait = due - clock.nsecsElapsed() / 1000;
        timer.start(wait <= 0 ? 0 : static_cast<int>((wait + 999) / 1000));
    });
    timer.start(0);
    double ui0 = 0;
    long frames0 = 0;
    QElapsedTimer wall;
    QTimer::singleShot(1000, [&] {
        ui0 = threadCpuSeconds();
        frames0 = frames;
        wall.start();
    });
    QTimer::singleShot(1000 + seconds * 1000, [&] {
        const double s = wall.nsecsElapsed() / 1e9;
        std::printf("plain widget, %.1f s: UI thread %.2f %% of one core, %.1f frames a second\n", s,
                    100.0 * (threadCpuSeconds() - ui0) / s, (frames - frames0) / s);
        app.quit();
    });
    return app.exec();
}

// The name turned through four languages every second, as the board does, while it scrolls.
int runLanguages(QApplication& app, int seconds, int everyMs) {
    fb::controls::StopNameDisplay c;
    c.setBackColor(0x404040);
    c.setForeColor(0x80C0FF);
    c.setTsugiwaMode(2);
    c.setSpeed(400);
    c.setScrollStartWait(0);
    c.move(0, 0);
    c.show();
    struct Line {
        const char* language;
        const char* name;
    };
    static const Line lines[] = {{"ja", "県立中央病院前・市役所本庁舎"},
                                 {"en", "Prefectural Central Hospital / City Hall"},
                                 {"ko", "현립중앙병원앞 시청 본청사"},
                                 {"zh-Hans", "县立中央医院前・市政府本厅舍"}};
    int next = 0;
    const auto turn = [&] {
        const Line& l = lines[next];
        if (QLatin1String(l.language) == QLatin1String("ja"))
            c.SetChimei(QString::fromUtf8(l.name));
        else
            c.showInLanguage(QString::fromLatin1(l.language), QString::fromUtf8(l.name), true);
        next = (next + 1) % 4;
    };
    turn();
    QTimer turns;
    turns.setTimerType(Qt::PreciseTimer);
    QObject::connect(&turns, &QTimer::timeout, turn);
    if (everyMs > 0) turns.start(everyMs);

    // Every paint of the display, and the longest wait between two.
    struct Gaps : QObject {
        QElapsedTimer clock;
        qint64 last = -1;
        qint64 longest = 0;
        long frames = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::Paint) return false;
            const qint64 t = clock.nsecsElapsed() / 1000;
            if (last >= 0) longest = std::max(longest, t - last);
            last = t;
            ++frames;
            return false;
        }
    } gaps;
    gaps.clock.start();
    c.installEventFilter(&gaps);
    QElapsedTimer wall;
    double ui0 = 0;
    QTimer::singleShot(1000, [&] {
        wall.start();
        ui0 = threadCpuSeconds();
        gaps.frames = 0;
        gaps.longest = 0;
        gaps.last = -1;
    });
    QTimer::singleShot(1000 + seconds * 1000, [&] {
        const double s = wall.nsecsElapsed() / 1e9;
        std::printf(
            "turning languages every %d ms (0: never) for %.1f s: UI thread %.2f %% of one core, %.1f frames a second, "
            "longest gap between frames %.1f ms (a frame is %.1f ms)\n",
            everyMs, s, 100.0 * (threadCpuSeconds() - ui0) / s, gaps.frames / s, gaps.longest / 1000.0,
            fb::controls::chimei::kStepMicros / 1000.0);
        app.quit();
    });
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--demo") return demo(app);
    if (argc > 1 && QByteArray(argv[1]) == "--languages")
        return runLanguages(app, argc > 2 ? QByteArray(argv[2]).toInt() : 10,
                            argc > 3 ? QByteArray(argv[3]).toInt() : 1000);
    if (argc > 1 && QByteArray(argv[1]) == "--floor") return runFloor(app, argc > 2 ? QByteArray(argv[2]).toInt() : 10);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 10;
    const int speed = argc > 2 ? QByteArray(argv[2]).toInt() : 400;
    const int pause = argc > 3 ? QByteArray(argv[3]).toInt() : 1500;

    fb::controls::StopNameDisplay c;
    c.setBackColor(0x404040);
    c.setForeColor(0x80C0FF);
    c.setSpeed(static_cast<qint16>(speed));
    c.setScrollStartWait(pause);
    c.move(0, 0);
    c.show();
    // Forty characters: one pass of 2592 pixels takes over ten seconds at 256 pixels a second.
    c.SetChimei(QString::fromUtf8("県立中央病院前・市役所本庁舎・中央通り三丁目・県庁前・中央駅北口行").repeated(2));
    FrameCounter frames(c);

    QElapsedTimer wall;
    Cpu cpu0{};
    double ui0 = 0;
    QTimer::singleShot(1000, [&] {  // leave start-up out of the figures
        wall.start();
        cpu0 = cpuSeconds();
        ui0 = threadCpuSeconds();
        frames.reset();
    });
    QTimer::singleShot(1000 + seconds * 1000, [&] {
        const double s = wall.nsecsElapsed() / 1e9;
        const Cpu now = cpuSeconds();
        const double user = now.user - cpu0.user, sys = now.system - cpu0.system;
        const double ui = threadCpuSeconds() - ui0;
        const double perStep = speed / 200.0 + speed / 200;  // pixels a step moves the name
        // While the name moves every step is 1/64 s; a pass that ended pauses for the wait.
        const double moving = s - frames.passes * pause / 1000.0;
        std::printf(
            "scrolled %.1f s: CPU %.3f s (user %.3f, system %.3f) = %.2f %% of one core, UI thread %.2f %%; "
            "%ld frames (%.1f a second), %ld passes ended; the name moved %.1f pixels a second "
            "while moving (expected %.1f)\n",
            s, user + sys, user, sys, 100.0 * (user + sys) / s, 100.0 * ui / s, frames.frames, frames.frames / s,
            frames.passes, moving > 0 ? frames.pixels / moving : 0.0, perStep * fb::controls::chimei::kStepsPerSecond);
        app.quit();
    });
    return app.exec();
}
