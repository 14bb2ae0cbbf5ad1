// The program's own keys in the per-user file: a file an earlier version wrote reads as it did,
// and what a user got wrong by hand reads as the key's default.

#include "board/BoardSettings.h"
#include "console/ConsoleSettings.h"
#include "remote/RemoteSettings.h"
#include "run/RunSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fb::app {
namespace {

using console::ConsoleSettings;

// A file of its own for each text: files of one name share what QSettings keeps in memory.
ConsoleSettings fileOf(const QTemporaryDir& dir, const QByteArray& text) {
    // The counter is static, so it runs on across both tests in one process: the first call writes
    // fareboard1.conf, the next fareboard2.conf, and no name comes back even when the directory is
    // a different one.
    static int n = 0;
    const QString path = dir.filePath(QStringLiteral("fareboard%1.conf").arg(++n));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    // Closing flushes the text to disk, so it must come before ConsoleSettings is built on the
    // same path.
    f.close();
    return ConsoleSettings(path);
}

TEST(SettingsKeys, AFileOfAnEarlierVersionReadsAsItWrote) {
    // Declared before the settings, so it is destroyed after them and the file's folder outlasts
    // its reader.
    QTemporaryDir dir;
    // The doubled backslashes leave escapes such as \x1 as plain text in the file. QSettings
    // decodes them on reading, so the geometry comes back as four raw bytes.
    const ConsoleSettings s = fileOf(dir,
                                     "[console]\nopen=true\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb)\n"
                                     "[library]\nfeedDialogFolder=/home/me/feeds\n"
                                     "[readings]\nfeed=kanto\n"
                                     "[run]\nspeed=0\ntrip=T1\ninterval=5\n"
                                     "[display]\nzoom=3\nscreen=HDMI-1\n"
                                     "[remote]\nenabled=true\nport=0\nlan=false\n");
    EXPECT_TRUE(s.get(ConsoleSettings::kOpen));
    EXPECT_EQ(s.get(ConsoleSettings::kGeometry), QByteArray("\x01\xd9\xd0\xcb"));
    EXPECT_EQ(s.get(ConsoleSettings::kFeedFolder), QStringLiteral("/home/me/feeds"));
    EXPECT_EQ(s.get(ConsoleSettings::kReadingsFeed), QStringLiteral("kanto"));
    // A stored 0 is a speed of its own here, not a missing value: it must read as kRealTime, while
    // 3 or -1 in the next test falls back to 1.
    EXPECT_EQ(s.get(run::keys::kSpeed), run::kRealTime);
    EXPECT_EQ(s.get(run::keys::kTrip), QStringLiteral("T1"));
    EXPECT_EQ(s.get(run::keys::kInterval), 5);
    EXPECT_EQ(s.get(board::keys::kZoom), 3);
    EXPECT_EQ(s.get(board::keys::kScreen), QStringLiteral("HDMI-1"));
    const remote::RemoteConfig r = remote::loadRemoteConfig(s);
    EXPECT_TRUE(r.enabled);
    // Port 0 has to survive loading as it was written; 65536, one past the largest port number, is
    // what gives way to kDefaultPort in the next test.
    EXPECT_EQ(r.port, 0);
    EXPECT_FALSE(r.lan);
}

TEST(SettingsKeys, WhatAHandGotWrongReadsAsTheDefault) {
    struct Case {
        const char* text;
        std::function<bool(const ConsoleSettings&)> holds;
    };
    // Wrong values go one of two ways. An interval or zoom that is a number out of range moves to
    // the nearest limit, so interval=1 gives the minimum and zoom=9 the maximum. A speed or port
    // that is not accepted drops to its default instead, as does text where a number belongs.
    // speed=60 is the counterexample: an accepted value stays.
    const Case cases[] = {
        {"[console]\nopen=yes\n", [](const ConsoleSettings& s) { return !s.get(ConsoleSettings::kOpen); }},
        {"[console]\ngeometry=abc\n",
         [](const ConsoleSettings& s) { return s.get(ConsoleSettings::kGeometry).isEmpty(); }},
        {"[run]\nspeed=3\n", [](const ConsoleSettings& s) { return s.get(run::keys::kSpeed) == 1; }},
        {"[run]\nspeed=-1\n", [](const ConsoleSettings& s) { return s.get(run::keys::kSpeed) == 1; }},
        {"[run]\nspeed=fast\n", [](const ConsoleSettings& s) { return s.get(run::keys::kSpeed) == 1; }},
        {"[run]\nspeed=60\n", [](const ConsoleSettings& s) { return s.get(run::keys::kSpeed) == 60; }},
        // The seconds per stop come into their range, as the page shows them.
        {"[run]\ninterval=1\n",
         [](const ConsoleSettings& s) { return s.get(run::keys::kInterval) == run::kMinIntervalSeconds; }},
        {"[run]\ninterval=99999\n",
         [](const ConsoleSettings& s) { return s.get(run::keys::kInterval) == run::kMaxIntervalSeconds; }},
        {"[run]\ninterval=x\n",
         [](const ConsoleSettings& s) { return s.get(run::keys::kInterval) == run::kDefaultIntervalSeconds; }},
        {"[display]\nzoom=9\n", [](const ConsoleSettings& s) { return s.get(board::keys::kZoom) == board::kMaxZoom; }},
        {"[display]\nzoom=big\n",
         [](const ConsoleSettings& s) { return s.get(board::keys::kZoom) == board::kMinZoom; }},
        {"[remote]\nport=65536\n",
         [](const ConsoleSettings& s) { return s.get(remote::keys::kPort) == remote::kDefaultPort; }},
        {"[remote]\ntoken=short\n", [](const ConsoleSettings& s) { return s.get(remote::keys::kToken).isEmpty(); }},
    };
    QTemporaryDir dir;
    // Each case gets a fresh file, so no key carries over from another. The temporary settings
    // live until the whole check is done, and a failure prints the text that caused it.
    for (const Case& c : cases) EXPECT_TRUE(c.holds(fileOf(dir, c.text))) << c.text;
}

}  // namespace
}  // namespace fb::app
