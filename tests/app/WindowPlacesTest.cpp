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

// Last: its macros (None, Bool, Status, ...) would clash with names above.
#include <X11/Xlib.h>

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
const QString kPanelName = QStringLiteral("^集中操作盤$");
const QString kBoardName = QStringLiteral("^ルクシアソフト - 型番:");
const QString kQuestionName = QStringLiteral("^ルクシアの終了確認$");

// Polls until done() holds or ms pass; the X server and the window manager answer on their own time.
template <typename F>
bool waitFor(F done, int ms = 15000) {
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
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import", "trayer"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                missing_ += QString::fromLatin1(tool) + QLatin1Char(' ');
        if (!missing_.isEmpty()) return;
        // -displayfd: the server takes a free display number and says which.
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"),
                                               QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        waitFor([&] {
            server_.waitForReadyRead(50);
            number += server_.readAllStandardOutput();
            return number.contains('\n') || server_.state() == QProcess::NotRunning;
        });
        if (!number.contains('\n')) return;
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("DISPLAY"), display_);
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        env_.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
        env_.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
        env_.insert(QStringLiteral("HOME"), home_.path());
        if (windowManager) {
            start(wm_, QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
            if (!waitFor([&] { return tool({QStringLiteral("xprop"), QStringLiteral("-root"),
                                             QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                                           .contains("window id"); }))
                display_.clear();
        }
        if (tray && !display_.isEmpty()) {
            start(tray_, QStringLiteral("trayer"),
                  {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                   QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("64"),
                   QStringLiteral("--height"), QStringLiteral("32"), QStringLiteral("--SetDockType"), QStringLiteral("true")});
            trayWindow_ = findWindow({QStringLiteral("--class"), QStringLiteral("^trayer$")});
            if (trayWindow_.isEmpty()) display_.clear();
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

    // Why the session could not start; empty when it runs.
    QString problem() const {
        if (!missing_.isEmpty()) return QStringLiteral("missing tools: ") + missing_;
        return display_.isEmpty() ? QStringLiteral("the X server, window manager or tray did not start") : QString();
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
    // The first visible window that xdotool's search finds, waiting for it to appear.
    QString findWindow(const QStringList& search) const {
        QString id;
        waitFor([&] {
            const QByteArray out = tool(QStringList{QStringLiteral("xdotool"), QStringLiteral("search"),
                                                    QStringLiteral("--onlyvisible")} + search, 2000);
            id = QString::fromLatin1(out.split('\n').front().trimmed());
            return !id.isEmpty();
        });
        return id;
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
        Place p{QPoint(mx.captured(1).toInt(), my.captured(1).toInt()), QSize(mw.captured(1).toInt(), mh.captured(1).toInt()),
                {}};
        const QByteArray extents = tool({QStringLiteral("xprop"), QStringLiteral("-id"), window, QStringLiteral("-notype"),
                                         QStringLiteral("_NET_FRAME_EXTENTS")});
        static const QRegularExpression four(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
        const auto m = four.match(QString::fromLatin1(extents));
        if (m.hasMatch())
            p.frame = QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
        return p;
    }

    // The windows from bottom to top, as the window manager stacks them.
    QList<qulonglong> stacking() const {
        const QByteArray out = tool({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        QList<qulonglong> ids;
        static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
        for (auto it = hex.globalMatch(QString::fromLatin1(out)); it.hasNext();) ids << it.next().captured(0).toULongLong(nullptr, 16);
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
        const QImage shot = QImage::fromData(tool({QStringLiteral("import"), QStringLiteral("-window"), window,
                                                   QStringLiteral("png:-")}));
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) colours.insert(shot.pixel(x, y));
        return static_cast<int>(colours.size());
    }

private:
    void start(QProcess& p, const QString& program, const QStringList& args) {
        p.setProcessEnvironment(env_);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(program, args);
        p.waitForStarted();
    }

    QTemporaryDir home_;
    QString missing_;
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
        QFile::copy(QStringLiteral(FB_FAREBOARD), exe_);
    }
    QString settingsPath() const { return dir_.filePath(QStringLiteral("fareboard.in4")); }

    struct Seen {
        XSession::Place panel;
        XSession::Place board;
        QString panelWindow;
        QString boardWindow;
    };
    // Starts it and waits until both windows stand still: framed, when there is a window manager,
    // and placed once more if the frame put the panel's title bar off the screen.
    std::optional<Seen> start(bool framed) {
        QProcessEnvironment env = x_.env();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        // In the sanitizer build: what the X libraries keep until exit is not this test's subject (the
        // tests in the process look for leaks of the program's own), and a report would end it with an error.
        if (env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        const QString runtime = dir_.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        p_.setProcessEnvironment(env);
        p_.setProcessChannelMode(QProcess::MergedChannels);
        p_.start(exe_, {});
        if (!p_.waitForStarted()) return std::nullopt;
        Seen s;
        s.panelWindow = x_.findWindow({QStringLiteral("--name"), kPanelName});
        s.boardWindow = x_.findWindow({QStringLiteral("--name"), kBoardName});
        if (s.panelWindow.isEmpty() || s.boardWindow.isEmpty()) return std::nullopt;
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
        if (!settled) return std::nullopt;
        s.panel = *lastPanel;
        s.board = *lastBoard;
        return s;
    }
    // The panel's close, はい to the question, and the program's end.
    bool quit(const Seen& s) {
        if (!x_.askToClose(s.panelWindow)) return false;
        const QString question = x_.findWindow({QStringLiteral("--name"), kQuestionName});
        if (question.isEmpty()) return false;
        x_.tool({QStringLiteral("xdotool"), QStringLiteral("windowfocus"), QStringLiteral("--sync"), question});
        x_.tool({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("Return")});
        if (!p_.waitForFinished(15000)) {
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
        const auto c = fb::settingsfile::decode(f.readAll()).contents;
        return {QPoint(c.ctrl.PanelLeft / 15, c.ctrl.PanelTop / 15), QPoint(c.form.BoardLeft / 15, c.form.BoardTop / 15)};
    }
    // Puts a settings file of the default options with these places down.
    bool storePlaces(QPoint panel, QPoint board, bool previewOpen = false) const {
        fb::settingsfile::Contents c;
        c.ctrl.PreviewOpen = previewOpen ? 1 : 0;
        c.ctrl.PanelLeft = panel.x() * 15;
        c.ctrl.PanelTop = panel.y() * 15;
        c.form.BoardLeft = board.x() * 15;
        c.form.BoardTop = board.y() * 15;
        QFile f(settingsPath());
        return f.open(QIODevice::WriteOnly) && f.write(fb::settingsfile::encode(c)) > 0;
    }
    QByteArray output() { return p_.readAll(); }

private:
    const XSession& x_;
    QTemporaryDir dir_;
    QString exe_;
    QProcess p_;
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
    ASSERT_TRUE(first) << program.output().toStdString();
    EXPECT_EQ(first->board.frameTopLeft(), QPoint(0, 0));
    EXPECT_EQ(first->panel.frameRect().bottomRight(), QPoint(kScreenWidth - 1, kScreenHeight - 1));
    if (framed()) {
        EXPECT_FALSE(first->panel.frame.isNull());
    }
    ASSERT_TRUE(program.quit(*first)) << program.output().toStdString();
    // What the file keeps is the client area's corner.
    EXPECT_EQ(program.storedPlaces(), std::make_pair(first->panel.client, first->board.client));

    for (int start = 2; start <= 11; ++start) {
        auto seen = program.start(framed());
        ASSERT_TRUE(seen) << "start " << start << ": " << program.output().toStdString();
        EXPECT_EQ(seen->panel, first->panel) << "start " << start;
        EXPECT_EQ(seen->board, first->board) << "start " << start;
        if (framed()) {
            // The panel opens above the board, which a larger factor would otherwise spread over it.
            const QList<qulonglong> order = x.stacking();
            EXPECT_GT(order.indexOf(seen->panelWindow.toULongLong()), order.indexOf(seen->boardWindow.toULongLong()))
                << "start " << start;
        }
        ASSERT_TRUE(program.quit(*seen)) << "start " << start;
        EXPECT_EQ(program.storedPlaces(), std::make_pair(first->panel.client, first->board.client)) << "start " << start;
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
        ASSERT_TRUE(seen) << program.output().toStdString();
        EXPECT_EQ(seen->panel.client, QPoint(400, 300)) << "start " << start;
        EXPECT_EQ(seen->board.client, QPoint(37, 500)) << "start " << start;
        ASSERT_TRUE(program.quit(*seen));
        EXPECT_EQ(program.storedPlaces(), std::make_pair(QPoint(400, 300), QPoint(37, 500)));
    }

    ASSERT_TRUE(program.storePlaces(QPoint(300, -120), QPoint(-9000, 4000)));
    auto back = program.start(framed());
    ASSERT_TRUE(back) << program.output().toStdString();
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
        ASSERT_TRUE(seen) << program.output().toStdString();
        EXPECT_EQ(seen->panel.frameRect().right(), kScreenWidth - 1) << "start " << start;
        EXPECT_EQ(seen->panel.client.y(), 600) << "start " << start;
        if (first) EXPECT_EQ(seen->panel, *first) << "start " << start;
        else first = seen->panel;
        ASSERT_TRUE(program.quit(*seen));
        EXPECT_EQ(program.storedPlaces().first, QPoint(1000, 600)) << "start " << start;
    }
}

// Both windows carry the program's icon for the window manager's title bar and task list, from the
// smallest size drawn for it to the largest the toolkit hands on.
TEST_P(WindowPlaces, BothWindowsCarryTheProgramsIcon) {
    XSession x(framed());
    ASSERT_TRUE(x.problem().isEmpty()) << x.problem().toStdString();
    Program program(x);
    auto seen = program.start(framed());
    ASSERT_TRUE(seen) << program.output().toStdString();
    for (const QString& w : {seen->panelWindow, seen->boardWindow}) {
        const QByteArray icon = x.tool({QStringLiteral("xprop"), QStringLiteral("-id"), w, QStringLiteral("_NET_WM_ICON")});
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
    ASSERT_TRUE(seen) << program.output().toStdString();
    EXPECT_TRUE(waitFor([&] { return x.coloursOf(x.trayWindow()) > blank + 8; }))
        << "tray colours " << blank << " -> " << x.coloursOf(x.trayWindow());
    ASSERT_TRUE(program.quit(*seen));
}

}  // namespace
