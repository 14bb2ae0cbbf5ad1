// The board mirror while a long stop name scrolls on a real board window: the frames a mirror client
// receives each second and the processor time the program's own thread spends, without the server,
// with the server and nobody watching, and with one mirror watching. The client runs in a thread of
// its own, so the program thread's time is the server side's cost. Run it on a display or offscreen:
//   QT_QPA_PLATFORM=offscreen mirror_scroll_load [seconds] [speed]

#include "app/PanelRemoteBackend.h"
#include "board/BoardLayout.h"
#include "board/BoardWindow.h"
#include "controls/stopname/ChimeiScroll.h"
#include "remote/RemoteServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <atomic>
#include <cstdio>
#include <ctime>

namespace {

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The board's picture for the server, as the program gives it; it presses nothing.
class BoardPictureBackend : public fb::remote::RemoteBackend {
public:
    explicit BoardPictureBackend(fb::board::BoardWindow& board) : board_(board) {
        connect(&board_, &fb::board::BoardWindow::shownPictureChanged, this, &RemoteBackend::boardChanged);
    }
    fb::remote::Outcome perform(const fb::remote::Command&) override {
        return fb::remote::Outcome::refused(QStringLiteral("unavailable"), QString());
    }
    fb::remote::BoardState state() const override { return {}; }
    QSize boardSize() const override { return {fb::board::kBoardWidth, fb::board::kBoardHeight}; }
    void renderBoard(QImage& target, const QRegion& region) override {
        fb::app::renderShownBoard(board_, target, region);
    }

private:
    fb::board::BoardWindow& board_;
};

// A mirror client in its own thread: counts frames and bytes.
class MirrorClient : public QObject {
public:
    explicit MirrorClient(QUrl url) : url_(std::move(url)) {}
    void start() {
        ws_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        connect(ws_, &QWebSocket::connected, this,
                [this] { ws_->sendTextMessage(QStringLiteral(R"({"mirror":true,"inflate":true})")); });
        connect(ws_, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& f) {
            ++frames;
            bytes += f.size();
        });
        ws_->open(url_);
    }
    std::atomic<long> frames{0};
    std::atomic<long> bytes{0};

private:
    QUrl url_;
    QWebSocket* ws_ = nullptr;
};

struct Phase {
    double cpu = 0;  // seconds of the program thread
    double wall = 0;
    long frames = 0;
    long bytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    const int speed = argc > 2 ? QByteArray(argv[2]).toInt() : 400;

    fb::board::BoardWindow board;
    board.shapeWindow();
    board.move(0, 0);
    board.show();
    board.setScrollSpeed(static_cast<qint16>(speed));
    board.setScrollStartWait(0);
    // A name long enough that one pass outlasts each phase.
    board.showStopName(
        QString::fromUtf8("県立中央病院前・市役所本庁舎・中央通り三丁目・県庁前・中央駅北口行").repeated(4));

    std::unique_ptr<BoardPictureBackend> backend;
    std::unique_ptr<fb::remote::RemoteServer> server;
    MirrorClient* client = nullptr;
    QThread clientThread;
    Phase phases[3];
    int phase = -1;
    double cpu0 = 0;
    long frames0 = 0, bytes0 = 0;
    QElapsedTimer wall;

    auto begin = [&] {
        cpu0 = threadCpuSeconds();
        wall.restart();
        frames0 = client ? client->frames.load() : 0;
        bytes0 = client ? client->bytes.load() : 0;
    };
    auto end = [&](Phase& p) {
        p.cpu = threadCpuSeconds() - cpu0;
        p.wall = wall.nsecsElapsed() / 1e9;
        p.frames = client ? client->frames.load() - frames0 : 0;
        p.bytes = client ? client->bytes.load() - bytes0 : 0;
    };

    QTimer steps;
    steps.setSingleShot(true);
    QObject::connect(&steps, &QTimer::timeout, [&] {
        if (phase >= 0) end(phases[phase]);
        ++phase;
        if (phase == 1) {
            backend = std::make_unique<BoardPictureBackend>(board);
            server = std::make_unique<fb::remote::RemoteServer>(*backend);
            server->start(0, false);
        } else if (phase == 2) {
            client = new MirrorClient(server->socketUrl());
            client->moveToThread(&clientThread);
            clientThread.start();
            QMetaObject::invokeMethod(client, [client] { client->start(); });
        } else if (phase == 3) {
            const char* names[3] = {"no server", "server, nobody watching", "one mirror watching"};
            for (int i = 0; i < 3; ++i) {
                const Phase& p = phases[i];
                std::printf("%-24s CPU %.3f s in %.1f s = %5.2f %% of a core", names[i], p.cpu, p.wall,
                            100.0 * p.cpu / p.wall);
                if (i == 2) std::printf(", %.1f frames/s, %.1f KB/s", p.frames / p.wall, p.bytes / p.wall / 1024);
                std::printf("\n");
            }
            std::printf("the mirror costs %.2f %% of a core more than nobody watching (speed %d, %.0f pixels/s)\n",
                        100.0 * (phases[2].cpu / phases[2].wall - phases[1].cpu / phases[1].wall), speed,
                        (speed / 200.0 + speed / 200) * fb::controls::chimei::kStepsPerSecond);
            QMetaObject::invokeMethod(
                client, [client] { delete client; }, Qt::BlockingQueuedConnection);
            clientThread.quit();
            clientThread.wait();
            app.exit(0);  // quit() would ask the board to close, which it refuses
            return;
        }
        // A second to settle (connections, the key frame), then the measured time.
        QTimer::singleShot(1000, [&] {
            begin();
            steps.start(seconds * 1000);
        });
    });
    QTimer::singleShot(1000, [&] { steps.start(0); });
    return app.exec();
}
