// The remote server over the fake backend, for the browser tests. Prints "ready <port> <token>",
// then a line "performed <command> [route section]" for every command the backend is given.
// Reads lines from standard input:
//   scroll <dx>          moves the fake's name strip
//   disable <command>    makes that control refuse, as a disabled panel button does
//   enable <command>
//   dump <path>          writes the board picture as PNG, then prints "dumped"
//   press <command>      gives the backend that command, as a socket would
//   quit
// With --board the picture is a real board window's (offscreen), on which the fake's steps set the
// stop name and the fares. With --program the server runs over the real board and panel windows
// and their route operation (the sample routes, waits cut short), and every press of the panel is
// told as "pressed <object name>". With --page it also shows the console's page for the server.

#include "app/PanelRemoteBackend.h"
#include "base/IniUserSettings.h"
#include "board/BoardLayout.h"
#include "board/BoardWindow.h"
#include "remote/RemotePage.h"
#include "remote/RemoteServer.h"

#include "support/FakeRemoteBackend.h"
#include "support/OperationRig.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The fake, telling every command it is given, refused or not.
class TellingBackend : public fbtest::FakeRemoteBackend {
public:
    fb::remote::Outcome perform(const fb::remote::Command& c) override {
        QByteArray line = "performed " + QByteArray(fb::remote::controlName(c.control).data());
        if (c.control == fb::remote::Control::Route) line += ' ' + c.route.toLatin1() + ' ' + c.section.toLatin1();
        if (c.control == fb::remote::Control::Choose) line += ' ' + c.route.toLatin1() + ' ' + c.feed.toUtf8();
        if (c.control == fb::remote::Control::Trip) line += ' ' + c.trip.toUtf8();
        say(line);
        const fb::remote::Outcome o = FakeRemoteBackend::perform(c);
        if (board) show();
        return o;
    }

    // The real board takes the place of the fake's picture, shown to the mirror as the program does.
    void useBoard(fb::board::BoardWindow* b) {
        board = b;
        connect(b, &fb::board::BoardWindow::shownPictureChanged, this, &RemoteBackend::boardChanged);
        show();
    }
    QSize boardSize() const override {
        return board ? QSize(fb::board::kBoardWidth, fb::board::kBoardHeight) : FakeRemoteBackend::boardSize();
    }
    void renderBoard(QImage& target, const QRegion& region) override {
        if (board)
            fb::app::renderShownBoard(*board, target, region);
        else
            FakeRemoteBackend::renderBoard(target, region);
    }

private:
    void show() {
        for (int t = 1; t <= fb::remote::kCellCount; ++t) {
            const QString& fare = current.cells[static_cast<std::size_t>(t - 1)];
            board->writeCell(t, fare.isEmpty() ? QVariant(0) : QVariant(fare.toInt()));
        }
        board->showStopName(current.stopName);
    }

    fb::board::BoardWindow* board = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TellingBackend fake;
    std::unique_ptr<fbtest::OperationRig> rig;
    std::unique_ptr<fb::app::PanelRemoteBackend> program;
    fb::remote::RemoteBackend* backend = &fake;
    if (app.arguments().contains(QStringLiteral("--program"))) {
        rig = std::make_unique<fbtest::OperationRig>();
        rig->settings.FareDataDir = QStringLiteral(FB_BINARY_DIR "/samples");
        rig->board.shapeWindow();
        rig->board.show();
        rig->panel.show();
        program = std::make_unique<fb::app::PanelRemoteBackend>(rig->door, rig->panel, rig->board, rig->fares);
        program->setRouteFolder([r = rig.get()] { return r->settings.FareDataDir; });
        backend = program.get();
        QObject::connect(&rig->panel, &fb::panel::ControlPanel::operatorPressed,
                         [](const QString& name) { say("pressed " + name.toLatin1()); });
    }
    std::unique_ptr<fb::board::BoardWindow> board;
    if (app.arguments().contains(QStringLiteral("--board"))) {
        board = std::make_unique<fb::board::BoardWindow>();
        board->ModelPictures();
        board->setCaptionsVisible(true);
        board->shapeWindow();
        board->show();
        fake.useBoard(board.get());
    }
    fb::remote::RemoteServer server(*backend);
    if (!server.start(0, false)) {
        std::fprintf(stderr, "%s\n", server.errorText().toLocal8Bit().constData());
        return 1;
    }

    QTemporaryDir scratch;
    QSettings settings(scratch.filePath(QStringLiteral("console.ini")), QSettings::IniFormat);
    fb::base::IniUserSettings store(settings);
    std::unique_ptr<fb::remote::RemotePage> page;
    if (app.arguments().contains(QStringLiteral("--page"))) {
        fb::remote::saveRemoteConfig(store, {true, server.port(), false, server.token()});
        page = std::make_unique<fb::remote::RemotePage>(server, store);
        page->restore();
        page->show();
    }

    QSocketNotifier in(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&in, &QSocketNotifier::activated, [&] {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            app.exit(0);  // quit() would ask the board to close, which it refuses
            return;
        }
        pending.append(buf, n);
        qsizetype eol;
        while ((eol = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(eol).trimmed().split(' ');
            pending.remove(0, eol + 1);
            const QByteArray& verb = words.value(0);
            if (verb == "quit") {
                app.exit(0);  // quit() would ask the board to close, which it refuses
            } else if (verb == "scroll") {
                fake.scroll(words.value(1).toInt());
            } else if (verb == "disable" || verb == "enable") {
                if (const auto c = fb::remote::controlFromName(QString::fromLatin1(words.value(1)))) {
                    fb::remote::BoardState s = fake.current;
                    s.setEnabled(*c, verb == "enable");
                    fake.setState(s);
                }
            } else if (verb == "press") {
                if (const auto c = fb::remote::controlFromName(QString::fromLatin1(words.value(1))))
                    backend->perform(fb::remote::Command{*c, std::nullopt, {}, {}});
            } else if (verb == "dump") {
                backend->boardPicture().save(QString::fromLocal8Bit(words.value(1)), "PNG");
                say("dumped");
            }
        }
    });
    say("ready " + QByteArray::number(server.port()) + ' ' + server.token());
    return app.exec();
}
