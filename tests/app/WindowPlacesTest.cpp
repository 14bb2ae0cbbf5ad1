// The real program on an X server of the test's own, alone and under openbox, as a user restarts it:
// the windows open where the settings file says and a start after a start moves nothing, a place
// off every screen comes back, and the windows and the tray show the program's icon. The program is
// watched and driven from outside, as a person would: xwininfo and xprop read the windows, a close
// request goes to the panel as a window manager's close button sends it, and Return answers はい.

#include "settings/SettingsFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMargins>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "support/QtPrint.h"

#include <sys/socket.h>

// Last: its macros (None, Bool, Status, ...) would clash with names above.
#include <X11/Xlib.h>

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
const QString kPanelName = QStringLiteral("^集中操作盤$");
const QString kBoardName = QStringLiteral("^ルクシアソフト - 型番:");
const QString kQuestionName = QStringLiteral("^ルクシアの終了確認$");
const QString kConsoleName = QStringLiteral("^運行コンソール$");

// How long a start of the X server, the window manager, the tray or the program may take: generous,
// as a machine running the whole suite in parallel beside other builds is slow to answer.
constexpr int kStartMs = 60000;

// Polls until done() holds or ms pass; the X server and the window manager answer on their own time.
template <typename F>
bool waitFor(F done, int ms = kStartMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(25);
    }
    return true;
}

// One X server with, when asked, openbox and a tray on it; all ended with the session.
class XSession {
public:
    explicit XSession(bool windowManager, bool tray = false) {
        // Setup installs every one of them: a missing tool is a fault of the machine, not a skip.
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import", "trayer"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                missing_ += QString::fromLatin1(tool) + QLatin1Char(' ');
        if (!missing_.isEmpty()) return;
        // Servers started at the same moment by parallel tests can be handed the same number, and then
        // one answers the other's clients; a server that does not answer its own is started again.
        for (int attempt = 1; attempt <= kServerAttempts; ++attempt) {
            failed_ = startServer();
            if (failed_.isEmpty()) break;
            failed_ += QStringLiteral(" (attempt %1 of %2)").arg(attempt).arg(kServerAttempts);
        }
        if (!failed_.isEmpty()) return;
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("DISPLAY"), display_);
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        env_.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
        env_.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
        env_.insert(QStringLiteral("HOME"), home_.path());
        if (windowManager) {
            start(wm_, QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            const bool managing = waitFor([&] {
                return wm_.state() == QProcess::NotRunning || tool({QStringLiteral("xprop"), QStringLiteral("-root"),
                                                                    QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                                                                  .contains("window id");
            });
            if (!managing || wm_.state() == QProcess::NotRunning) {
                failed_ = notUp(wm_, QStringLiteral("openbox"), QStringLiteral("manage the screen"));
                return;
            }
        }
        if (tray) {
            // A tray that comes up without its window (now and then, on a busy machine) is started again.
            for (int attempt = 1; attempt <= kTrayAttempts && trayWindow_.isEmpty(); ++attempt) {
                if (tray_.state() != QProcess::NotRunning) {
                    tray_.kill();
                    tray_.waitForFinished();
                }
                start(tray_, QStringLiteral("trayer"),
                      {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                       QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                       QStringLiteral("--width"), QStringLiteral("64"), QStringLiteral("--height"),
                       QStringLiteral("32"), QStringLiteral("--SetDockType"), QStringLiteral("true")});
                trayWindow_ = findWindow(
                    {QStringLiteral("--class"), QStringLiteral("^trayer$")},
                    [&] { return tray_.state() == QProcess::NotRunning; }, kStartMs / kTrayAttempts);
            }
            if (trayWindow_.isEmpty()) {
                failed_ = notUp(tray_, QStringLiteral("trayer"), QStringLiteral("show its window"));
                const QByteArray hidden = tool({QStringLiteral("xdotool"), QStringLiteral("search"),
                                                QStringLiteral("--class"), QStringLiteral("^trayer$")});
                failed_ += hidden.trimmed().isEmpty()
                               ? QStringLiteral(" (no window of it at all, %1 attempts)").arg(kTrayAttempts)
                               : QStringLiteral(" (its window exists, unmapped: ") +
                                     QString::fromLatin1(hidden.trimmed()) + ')';
                return;
            }
        }
    }
    ~XSession() {
        for (QProcess* p : {&tray_, &wm_, &server_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }

    // Why the session could not start, naming what did not come up; empty when it runs.
    QString problem() const {
        if (!missing_.isEmpty()) return QStringLiteral("missing tools (scripts/setup.sh installs them): ") + missing_;
        return failed_;
    }
    // What the session looks like now, for a message: who answers the display, what windows it shows.
    QString state() const {
        const qint64 answering = serverPid(display_);
        QString out = QStringLiteral("display ") + display_ +
                      (server_.state() == QProcess::NotRunning ? QStringLiteral(": Xvfb has ended")
                       : answering == server_.processId()      ? QStringLiteral(": Xvfb answers")
                       : answering ? QStringLiteral(": another X server (pid %1) answers").arg(answering)
                                   : QStringLiteral(": nobody answers"));
        const QByteArray names =
            tool({QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), QStringLiteral("."), QStringLiteral("getwindowname"), QStringLiteral("%@")},
                 5000);
        return out + QStringLiteral("; visible windows: ") +
               QString::fromUtf8(names).replace(QLatin1Char('\n'), QStringLiteral(" | "));
    }
    const QString& display() const { return display_; }
    const QString& trayWindow() const { return trayWindow_; }
    QProcessEnvironment env() const { return env_; }

    // A tool's standard output; empty when it fails or takes longer than ms.
    QByteArray tool(const QStringList& argv, int ms = 15000) const {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(argv.front(), argv.mid(1));
        if (!p.waitForFinished(ms)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
    }
    // The first visible window that xdotool's search finds, waiting for it to appear (and no longer
    // once gone() holds: its owner has ended).
    template <typename Gone>
    QString findWindow(const QStringList& search, Gone gone, int ms = kStartMs) const {
        QString id;
        waitFor(
            [&] {
                const QByteArray out = tool(
                    QStringList{QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--onlyvisible")} +
                        search,
                    5000);
                id = QString::fromLatin1(out.split('\n').front().trimmed());
                return !id.isEmpty() || gone();
            },
            ms);
        return id;
    }
    QString findWindow(const QStringList& search) const {
        return findWindow(search, [] { return false; });
    }

    // The window's client area on the screen, and the frame the window manager put around it.
    struct Place {
        QPoint client;
        QSize size;
        QMargins frame;
        bool operator==(const Place& o) const { return client == o.client && size == o.size && frame == o.frame; }
        QPoint frameTopLeft() const { return client - QPoint(frame.left(), frame.top()); }
        QRect frameRect() const { return QRect(client, size).marginsAdded(frame); }
    };
    std::optional<Place> place(const QString& window) const {
        const QByteArray info = tool({QStringLiteral("xwininfo"), QStringLiteral("-id"), window});
        static const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)"));
        static const QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)"));
        static const QRegularExpression w(QStringLiteral("Width:\\s+(\\d+)"));
        static const QRegularExpression h(QStringLiteral("Height:\\s+(\\d+)"));
        const QString text = QString::fromLatin1(info);
        const auto mx = x.match(text), my = y.match(text), mw = w.match(text), mh = h.match(text);
        if (!mx.hasMatch() || !my.hasMatch() || !mw.hasMatch() || !mh.hasMatch()) return std::nullopt;
        Place p{QPoint(mx.captured(1).toInt(), my.captured(1).toInt()),
                QSize(mw.captured(1).toInt(), mh.captured(1).toInt()),
                {}};
        const QByteArray extents = tool({QStringLiteral("xprop"), QStringLiteral("-id"), window,
                                         QStringLiteral("-notype"), QStringLiteral("_NET_FRAME_EXTENTS")});
        static const QRegularExpression four(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
        const auto m = four.match(QString::fromLatin1(extents));
        if (m.hasMatch())
            p.frame =
                QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
        return p;
    }

    // The windows from bottom to top, as the window manager stacks them.
    QList<qulonglong> stacking() const {
        const QByteArray out =
            tool({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        QList<qulonglong> ids;
        static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
        for (auto it = hex.globalMatch(QString::fromLatin1(out)); it.hasNext();)
            ids << it.next().captured(0).toULongLong(nullptr, 16);
        return ids;
    }

    // What a window manager's close button sends: WM_DELETE_WINDOW to the window's client.
    bool askToClose(const QString& window) const {
        Display* d = XOpenDisplay(display_.toLatin1().constData());
        if (!d) return false;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window.toULong();
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        const bool sent = XSendEvent(d, e.xclient.window, False, NoEventMask, &e) != 0;
        XSync(d, False);
        XCloseDisplay(d);
        return sent;
    }

    // How many colours a window shows now.
    int coloursOf(const QString& window) const {
        const QImage shot = QImage::fromData(
            tool({QStringLiteral("import"), QStringLiteral("-window"), window, QStringLiteral("png:-")}));
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) colours.insert(shot.pixel(x, y));
        return static_cast<int>(colours.size());
    }

private:
    static constexpr int kServerAttempts = 3;
    static constexpr int kTrayAttempts = 3;

    // Starts Xvfb on a display number of its choosing (-displayfd) and makes sure that a client of
    // that display reaches this very server; why not, when it fails.
    QString startServer() {
        if (server_.state() != QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished();
        }
        display_.clear();
        server_.setProcessChannelMode(QProcess::SeparateChannels);
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                       // no reset when a last client leaves: the next to connect
                       // in that moment would be refused
                       QStringLiteral("-noreset")});
        if (!server_.waitForStarted(kStartMs)) return QStringLiteral("Xvfb did not start: ") + server_.errorString();
        QByteArray number;
        waitFor([&] {
            server_.waitForReadyRead(50);
            number += server_.readAllStandardOutput();
            return number.contains('\n') || server_.state() == QProcess::NotRunning;
        });
        if (!number.contains('\n'))
            return server_.state() == QProcess::NotRunning
                       ? QStringLiteral("Xvfb ended without naming a display: ") +
                             QString::fromLocal8Bit(server_.readAllStandardError())
                       : QStringLiteral("Xvfb named no display within %1 s").arg(kStartMs / 1000);
        const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        qint64 answering = 0;
        waitFor(
            [&] {
                answering = serverPid(display);
                return answering != 0 || server_.state() == QProcess::NotRunning;
            },
            kStartMs / 4);
        if (answering != server_.processId())
            return QStringLiteral("Xvfb named display ") + display +
                   (answering ? QStringLiteral(", where another X server (pid %1) answers").arg(answering)
                              : QStringLiteral(", which nobody answers"));
        display_ = display;
        return {};
    }
    // The process id of the X server a client of display reaches; 0 when none answers.
    static qint64 serverPid(const QString& display) {
        Display* d = XOpenDisplay(display.toLatin1().constData());
        if (!d) return 0;
        ucred peer{};
        socklen_t size = sizeof peer;
        const bool known = getsockopt(ConnectionNumber(d), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
        XCloseDisplay(d);
        return known ? peer.pid : 0;
    }

    // What a helper says goes to a log in the session's home, quoted when it does not come up.
    QString logOf(const QString& program) const { return home_.filePath(program + QStringLiteral(".log")); }
    void start(QProcess& p, const QString& program, const QStringList& args) {
        p.setProcessEnvironment(env_);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardOutputFile(logOf(program));
        p.start(program, args);
        p.waitForStarted(kStartMs);
    }
    QString notUp(QProcess& p, const QString& name, const QString& what) const {
        QFile log(logOf(name));
        const QString said =
            log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(2000)) : QString();
        const QString on = QStringLiteral(" (display ") + display_ + QStringLiteral(")");
        if (p.state() == QProcess::NotRunning)
            return name + on + QStringLiteral(" ended (exit code %1) before it could ").arg(p.exitCode()) + what +
                   QStringLiteral("; it said: ") + said;
        return name + on + QStringLiteral(" did not ") + what +
               QStringLiteral(" within %1 s; it said: ").arg(kStartMs / 1000) + said;
    }

    QTemporaryDir home_;
    QString missing_;
    QString failed_;
    QString display_;
    QString trayWindow_;
    QProcessEnvironment env_;
    QProcess server_;
    QProcess wm_;
    QProcess tray_;
};

// The program in a folder of its own (the settings file sits beside it), started and ended as a
// user does.
class Program {
public:
    explicit Program(const XSession& x) : x_(x) {
        exe_ = dir_.filePath(QStringLiteral("fareboard"));
        copied_ = QFile::copy(QStringLiteral(FB_FAREBOARD), exe_);
    }
    bool copied() const { return copied_; }
    QString settingsPath() const { return dir_.filePath(QStringLiteral("fareboard.in4")); }

    struct Seen {
        XSession::Place panel;
        XSession::Place board;
        QString panelWindow;
        QString boardWindow;
    };
    // Starts it and waits until both windows stand still: framed, when there is a window manager,
    // and placed once more if the frame put the panel's title bar off the screen. With settle false
    // it returns as soon as both windows are there, wherever they stand.
    std::optional<Seen> start(bool framed, bool settle = true) {
        QProcessEnvironment env = x_.env();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        // In the sanitizer build: what the X libraries keep until exit is not this test's subject (the
        // tests in the process look for leaks of the program's own), and a report would end it with an error.
        if (env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        const QString runtime = dir_.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        p_.setProcessEnvironment(env);
        p_.setProcessChannelMode(QProcess::MergedChannels);
        p_.start(exe_, {});
        why_ =
            copied_ ? QStringLiteral("the program did not start") : QStringLiteral("the program could not be copied");
        if (!p_.waitForStarted(kStartMs)) return std::nullopt;
        Seen s;
        const auto ended = [&] { return p_.state() == QProcess::NotRunning; };
        s.panelWindow = x_.findWindow({QStringLiteral("--name"), kPanelName}, ended);
        s.boardWindow = x_.findWindow({QStringLiteral("--name"), kBoardName}, ended);
        if (s.panelWindow.isEmpty() || s.boardWindow.isEmpty()) {
            why_ = ended() ? QStringLiteral("the program ended (exit code %1)").arg(p_.exitCode())
                           : QStringLiteral("a window did not appear (panel %1, board %2; %3)")
                                 .arg(s.panelWindow.isEmpty() ? QStringLiteral("missing") : s.panelWindow,
                                      s.boardWindow.isEmpty() ? QStringLiteral("missing") : s.boardWindow, x_.state());
            return std::nullopt;
        }
        if (!settle) {
            why_.clear();
            return s;
        }
        std::optional<XSession::Place> lastPanel, lastBoard;
        int still = 0;
        const bool settled = waitFor([&] {
            const auto panel = x_.place(s.panelWindow);
            const auto board = x_.place(s.boardWindow);
            if (!panel || !board || (framed && panel->frame.isNull())) return false;
            still = (panel == lastPanel && board == lastBoard) ? still + 1 : 0;
            lastPanel = panel;
            lastBoard = board;
            return still >= 8;
        });
        if (!settled) {
            why_ = QStringLiteral("the windows did not stand still; ") + x_.state();
            return std::nullopt;
        }
        why_.clear();
        s.panel = *lastPanel;
        s.board = *lastBoard;
        return s;
    }
    // The console, as Ctrl+K on the panel opens it or as the start reopens it, once it stands still.
    std::optional<std::pair<QString, XSession::Place>> console(const Seen& s, bool framed, bool press) {
        if (press) {
            x_.tool(
                {QStringLiteral("xdotool"), QStringLiteral("windowfocus"), QStringLiteral("--sync"), s.panelWindow});
            x_.tool({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("ctrl+k")});
        }
        const QString window =
            x_.findWindow({QStringLiteral("--name"), kConsoleName}, [&] { return p_.state() == QProcess::NotRunning; });
        if (window.isEmpty()) return std::nullopt;
        std::optional<XSession::Place> last;
        int still = 0;
        const bool settled = waitFor([&] {
            const auto place = x_.place(window);
            if (!place || (framed && place->frame.isNull())) return false;
            still = place == last ? still + 1 : 0;
            last = place;
            return still >= 8;
        });
        if (!settled) return std::nullopt;
        return std::make_pair(window, *last);
    }
    // The panel's close, はい to the question, and the program's end.
    bool quit(const Seen& s) {
        if (!x_.askToClose(s.panelWindow)) return false;
        const QString question = x_.findWindow({QStringLiteral("--name"), kQuestionName},
                                               [&] { return p_.state() == QProcess::NotRunning; });
        if (question.isEmpty()) return false;
        x_.tool({QStringLiteral("xdotool"), QStringLiteral("windowfocus"), QStringLiteral("--sync"), question});
        x_.tool({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("Return")});
        if (!p_.waitForFinished(kStartMs)) {
            p_.kill();
            p_.waitForFinished();
            return false;
        }
        return p_.exitStatus() == QProcess::NormalExit && p_.exitCode() == 0;
    }
    ~Program() {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished();
        }
    }

    // The places the settings file holds, in pixels.
    std::pair<QPoint, QPoint> storedPlaces() const {
        QFile f(settingsPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        const auto c = fb::settings::settingsfile::decode(f.readAll()).contents;
        return {QPoint(c.ctrl.PanelLeft / 15, c.ctrl.PanelTop / 15),
                QPoint(c.form.BoardLeft / 15, c.form.BoardTop / 15)};
    }
    // Puts a settings file of the default options with these places down.
    bool storePlaces(QPoint panel, QPoint board, bool previewOpen = false) const {
        fb::settings::settingsfile::Contents c;
        c.ctrl.PreviewOpen = previewOpen ? 1 : 0;
        c.ctrl.PanelLeft = panel.x() * 15;
        c.ctrl.PanelTop = panel.y() * 15;
        c.form.BoardLeft = board.x() * 15;
        c.form.BoardTop = board.y() * 15;
        QFile f(settingsPath());
        return f.open(QIODevice::WriteOnly) && f.write(fb::settings::settingsfile::encode(c)) > 0;
    }
    // Why the last start failed, and what the program said.
    std::string output() { return (why_ + QStringLiteral("; output: ")).toStdString() + p_.readAll().toStdString(); }

private:
    const XSession& x_;
    QTemporaryDir dir_;
    QString exe_;
    QProcess p_;
    QString why_;
    bool copied_ = false;
};

class WindowPlaces : public ::testing::TestWithParam<bool> {
protected:
    bool framed() const { return GetParam(); }
};

std::string sessionName(const ::testing::TestParamInfo<bool>& i) { return i.param ? "openbox" : "no_window_manager"; }

TEST_P(WindowPlaces, TenStartsInARowLeaveBothWindowsWhereTheyWere) {
    XSession x(framed());
    ASSERT_TRUE(x.problem().isEmpty()) << x.problem().toStdString();
    Program program(x);

    // The first start has no settings file: the board top left, the panel's frame in the bottom-right corner.
    auto first = program.start(framed());
    ASSERT_TRUE(first) << program.output();
    EXPECT_EQ(first->board.frameTopLeft(), QPoint(0, 0));
    EXPECT_EQ(first->panel.frameRect().bottomRight(), QPoint(kScreenWidth - 1, kScreenHeight - 1));
    if (framed()) {
        EXPECT_FALSE(first->panel.frame.isNull());
    }
    ASSERT_TRUE(program.quit(*first)) << program.output();
    // What the file keeps is the client area's corner.
    EXPECT_EQ(program.storedPlaces(), std::make_pair(first->panel.client, first->board.client));

    for (int start = 2; start <= 11; ++start) {
        auto seen = program.start(framed());
        ASSERT_TRUE(seen) << "start " << start << ": " << program.output();
        EXPECT_EQ(seen->panel, first->panel) << "start " << start;
        EXPECT_EQ(seen->board, first->board) << "start " << start;
        if (framed()) {
            // The panel opens above the board, which a larger factor would otherwise spread over it.
            const QList<qulonglong> order = x.stacking();
            EXPECT_GT(order.indexOf(seen->panelWindow.toULongLong()), order.indexOf(seen->boardWindow.toULongLong()))
                << "start " << start;
        }
        ASSERT_TRUE(program.quit(*seen)) << "start " << start;
        EXPECT_EQ(program.storedPlaces(), std::make_pair(first->panel.client, first->board.client))
            << "start " << start;
    }
}

// A file's places are where the windows open, and stay so; a place no screen shows comes back onto the
// screen, and a panel whose title bar would stand above the screen comes down under it.
TEST_P(WindowPlaces, StoredPlacesOpenWhereTheySayAndLostOnesComeBack) {
    XSession x(framed());
    ASSERT_TRUE(x.problem().isEmpty()) << x.problem().toStdString();
    Program program(x);
    const QRect screen(0, 0, kScreenWidth, kScreenHeight);

    ASSERT_TRUE(program.storePlaces(QPoint(400, 300), QPoint(37, 500)));
    for (int start = 1; start <= 2; ++start) {
        auto seen = program.start(framed());
        ASSERT_TRUE(seen) << program.output();
        EXPECT_EQ(seen->panel.client, QPoint(400, 300)) << "start " << start;
        EXPECT_EQ(seen->board.client, QPoint(37, 500)) << "start " << start;
        ASSERT_TRUE(program.quit(*seen));
        EXPECT_EQ(program.storedPlaces(), std::make_pair(QPoint(400, 300), QPoint(37, 500)));
    }

    ASSERT_TRUE(program.storePlaces(QPoint(300, -120), QPoint(-9000, 4000)));
    auto back = program.start(framed());
    ASSERT_TRUE(back) << program.output();
    EXPECT_EQ(back->panel.frameTopLeft(), QPoint(300 - back->panel.frame.left(), 0));
    EXPECT_EQ(back->board.client, QPoint(0, kScreenHeight - 347));
    ASSERT_TRUE(program.quit(*back));
    const auto returned = program.storedPlaces();
    auto again = program.start(framed());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->panel, back->panel);
    EXPECT_EQ(again->board, back->board);
    ASSERT_TRUE(program.quit(*again));
    EXPECT_EQ(program.storedPlaces(), returned);
}

// The opened preview pane widens the panel; a panel near the right edge moves left until its frame's
// right edge is the screen's, and the file keeps where the narrow panel stood, so that nothing creeps.
TEST_P(WindowPlaces, AnOpenPreviewPaneStaysOnTheScreenAtEveryStart) {
    XSession x(framed());
    ASSERT_TRUE(x.problem().isEmpty()) << x.problem().toStdString();
    Program program(x);
    ASSERT_TRUE(program.storePlaces(QPoint(1000, 600), QPoint(0, 0), true));
    std::optional<XSession::Place> first;
    for (int start = 1; start <= 3; ++start) {
        auto seen = program.start(framed());
        ASSERT_TRUE(seen) << program.output();
        EXPECT_EQ(seen->panel.frameRect().right(), kScreenWidth - 1) << "start " << start;
        EXPECT_EQ(seen->panel.client.y(), 600) << "start " << start;
        if (first)
            EXPECT_EQ(seen->panel, *first) << "start " << start;
        else
            first = seen->panel;
        ASSERT_TRUE(program.quit(*seen));
        EXPECT_EQ(program.storedPlaces().first, QPoint(1000, 600)) << "start " << start;
    }
}

// A quit as soon as the windows are there, while the window manager may still be framing them and
// the pane's shift may be half applied, keeps the places the file gave, pane open or not.
TEST_P(WindowPlaces, AQuitDuringTheStartKeepsThePlaces) {
    XSession x(framed());
    ASSERT_TRUE(x.problem().isEmpty()) << x.problem().toStdString();
    Program program(x);
    for (const bool pane : {true, false}) {
        ASSERT_TRUE(program.storePlaces(QPoint(1000, 600), QPoint(37, 500), pane));
        for (int start = 1; start <= 3; ++start) {
            auto seen = program.start(framed(), false);
            ASSERT_TRUE(seen) << program.output();
            ASSERT_TRUE(program.quit(*seen)) << "start " << start;
            EXPECT_EQ(program.storedPlaces(), std::make_pair(QPoint(1000, 600), QPoint(37, 500)))
                << "pane " << pane << ", start " << start;
        }
    }
}

// The console, left open, opens again where it was left, at every start.
TEST_P(WindowPlaces, TheConsoleOpensWhereItWasLeft) {
    XSession x(framed());
    ASSERT_TRUE(x.problem().isEmpty()) << x.problem().toStdString();
    Program program(x);
    auto seen = program.start(framed());
    ASSERT_TRUE(seen) << program.output();
    const auto first = program.console(*seen, framed(), true);
    ASSERT_TRUE(first) << "Ctrl+K opened no console";
    ASSERT_TRUE(program.quit(*seen)) << program.output();
    for (int start = 2; start <= 11; ++start) {
        auto again = program.start(framed());
        ASSERT_TRUE(again) << "start " << start << ": " << program.output();
        const auto console = program.console(*again, framed(), false);
        ASSERT_TRUE(console) << "start " << start << ": the console did not open again";
        EXPECT_EQ(console->second, first->second) << "start " << start;
        ASSERT_TRUE(program.quit(*again)) << "start " << start;
    }
}

// Both windows carry the program's icon for the window manager's title bar and task list, from the
// smallest size drawn for it to the largest the toolkit hands on.
TEST_P(WindowPlaces, BothWindowsCarryTheProgramsIcon) {
    XSession x(framed());
    ASSERT_TRUE(x.problem().isEmpty()) << x.problem().toStdString();
    Program program(x);
    auto seen = program.start(framed());
    ASSERT_TRUE(seen) << program.output();
    for (const QString& w : {seen->panelWindow, seen->boardWindow}) {
        const QByteArray icon =
            x.tool({QStringLiteral("xprop"), QStringLiteral("-id"), w, QStringLiteral("_NET_WM_ICON")});
        for (const char* size : {"Icon (16 x 16)", "Icon (32 x 32)", "Icon (48 x 48)", "Icon (128 x 128)"})
            EXPECT_TRUE(icon.contains(size)) << w.toStdString() << " lacks " << size;
    }
    ASSERT_TRUE(program.quit(*seen));
}

INSTANTIATE_TEST_SUITE_P(Sessions, WindowPlaces, ::testing::Values(false, true), sessionName);

// The tray slot shows the icon: blank before the program starts, the icon's colours once it runs.
TEST(TrayIcon, TheTraySlotShowsTheProgramsIcon) {
    XSession x(true, true);
    ASSERT_TRUE(x.problem().isEmpty()) << x.problem().toStdString();
    const int blank = x.coloursOf(x.trayWindow());
    Program program(x);
    auto seen = program.start(true);
    ASSERT_TRUE(seen) << program.output();
    EXPECT_TRUE(waitFor([&] { return x.coloursOf(x.trayWindow()) > blank + 8; }))
        << "tray colours " << blank << " -> " << x.coloursOf(x.trayWindow());
    ASSERT_TRUE(program.quit(*seen));
}

}  // namespace
