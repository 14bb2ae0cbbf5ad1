// The program's start as a user waits for it, for bench/app/startup.sh: the same start as main.cpp
// (or, with --plain, two empty windows of the same sizes, what any Qt program costs), timed from the
// moment before exec that the script hands over in FB_T0_NS (CLOCK_REALTIME) to the first paint of
// both the board and the panel. It prints one line and quits without the exit question:
//   painted_ms=… rss_MB=… peak_MB=… settled_peak_MB=…
// settled_peak_MB is the peak after FB_SETTLE_MS more (default 2000) of the program idling, which
// catches work started at start on other threads.

#include "app/AppRoot.h"
#include "ui/QtTexts.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <memory>
#include <unistd.h>

namespace {

double statusMB(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<int>(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double msSince(qint64 t0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec - t0) / 1e6;
}

// Waits for the first paint in each of the windows named Form1 and frmCtl.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(qint64 t0) : t0_(t0) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && !done_) {
            // A window counts as painted with the first paint of anything in it: its parts may
            // cover it whole.
            auto* w = qobject_cast<QWidget*>(o);
            if (w && w->window()->isVisible()) {
                board_ |= w->window()->objectName() == QLatin1String("Form1");
                panel_ |= w->window()->objectName() == QLatin1String("frmCtl");
                if (board_ && panel_) {
                    done_ = true;
                    painted_ = msSince(t0_);
                    rss_ = statusMB("VmRSS:");
                    peak_ = statusMB("VmHWM:");
                    const int settle =
                        qEnvironmentVariableIsSet("FB_SETTLE_MS") ? qEnvironmentVariableIntValue("FB_SETTLE_MS") : 2000;
                    QTimer::singleShot(settle, [this] {
                        std::printf("painted_ms=%.1f rss_MB=%.1f peak_MB=%.1f settled_peak_MB=%.1f\n", painted_, rss_,
                                    peak_, statusMB("VmHWM:"));
                        std::fflush(stdout);
                        _exit(0);  // no exit question, no saving of settings
                    });
                }
            }
        }
        return false;
    }

private:
    qint64 t0_;
    bool board_ = false, panel_ = false, done_ = false;
    double painted_ = 0, rss_ = 0, peak_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const qint64 t0 = qEnvironmentVariable("FB_T0_NS").toLongLong();
    const bool plain = argc > 1 && qstrcmp(argv[1], "--plain") == 0;
    static char name[] = "fareboard";
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : name, nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("fareboard"));
    PaintWatch watch(t0);
    app.installEventFilter(&watch);
    QTimer::singleShot(30000, [] {
        std::fputs("startup_probe: the windows were not painted within 30 s\n", stderr);
        _exit(1);
    });
    if (plain) {
        auto board = std::make_unique<QWidget>();
        board->setObjectName(QStringLiteral("Form1"));
        board->resize(612, 347);
        auto panel = std::make_unique<QWidget>();
        panel->setObjectName(QStringLiteral("frmCtl"));
        panel->resize(400, 300);
        board->show();
        panel->show();
        return QApplication::exec();
    }
    fb::ui::installQtJapanese(app);
    QApplication::setQuitOnLastWindowClosed(false);
    fb::app::AppRoot root;
    root.start();
    return QApplication::exec();
}
