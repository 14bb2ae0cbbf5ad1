// The remote server over the fake backend, for the browser tests. Prints "ready <port> <token>",
// then a line "performed <command> [route section]" for every command the backend is given.
// Reads lines from standard input:
//   scroll <dx>          moves the fake's name strip
//   disable <command>    makes that control refuse, as a disabled panel button does
//   enable <command>
//   dump <path>          writes the board picture as PNG, then prints "dumped"
//   quit

#include "remote/RemoteServer.h"

#include "support/FakeRemoteBackend.h"

#include <QApplication>
#include <QSocketNotifier>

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
        say(line);
        return FakeRemoteBackend::perform(c);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TellingBackend backend;
    fb::remote::RemoteServer server(backend);
    if (!server.start(0, false)) {
        std::fprintf(stderr, "%s\n", server.errorText().toLocal8Bit().constData());
        return 1;
    }

    QSocketNotifier in(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&in, &QSocketNotifier::activated, [&] {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buf, n);
        qsizetype eol;
        while ((eol = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(eol).trimmed().split(' ');
            pending.remove(0, eol + 1);
            const QByteArray& verb = words.value(0);
            if (verb == "quit") {
                app.quit();
            } else if (verb == "scroll") {
                backend.scroll(words.value(1).toInt());
            } else if (verb == "disable" || verb == "enable") {
                if (const auto c = fb::remote::controlFromName(QString::fromLatin1(words.value(1)))) {
                    fb::remote::BoardState s = backend.current;
                    s.setEnabled(*c, verb == "enable");
                    backend.setState(s);
                }
            } else if (verb == "dump") {
                backend.boardPicture().save(QString::fromLocal8Bit(words.value(1)), "PNG");
                say("dumped");
            }
        }
    });
    say("ready " + QByteArray::number(server.port()) + ' ' + server.token());
    return app.exec();
}
