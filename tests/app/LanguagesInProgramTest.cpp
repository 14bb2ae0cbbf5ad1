// A feed with English stop names, imported from the console into the running program, as a visitor's
// bus shows and says it: the board turns from 「次は」 and the Japanese name to `Next` and the feed's
// English name and back to Japanese at the next step; the tape says the English line after the
// Japanese one; the route filter finds the routes through a stop by its English name.

#include "announce/AnnounceSettings.h"
#include "announce/AnnouncementTape.h"
#include "app/AppRoot.h"
#include "app/ConsoleWiring.h"
#include "board/BoardSettings.h"
#include "board/BoardWindow.h"
#include "console/ConsoleSettings.h"
#include "console/RouteLibraryController.h"
#include "console/RoutePage.h"
#include "library/LibraryImport.h"
#include "library/RouteLibrary.h"
#include "panel/PanelControl.h"
#include "panel/PanelDoor.h"
#include "settings/SettingsFile.h"
#include "speech/SpeechVoices.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "support/FakeSpeech.h"
#include "support/ProgramFixture.h"

namespace fb::app {
namespace {

const QString kFeed = QStringLiteral(FB_SHARED_DIR "/gtfs/donanbus");

// The shared feed with an English name for every stop in its translations (old form, keyed by the
// Japanese name): "Stop <n>", and one stop with a name of its own to search for.
QString feedWithEnglish(const QTemporaryDir& dir, QString* distinctStop) {
    const QString to = dir.filePath(QStringLiteral("feed"));
    QDir().mkpath(to);
    for (const QString& f : QDir(kFeed).entryList(QDir::Files)) QFile::copy(kFeed + u'/' + f, to + u'/' + f);
    QFile stops(kFeed + QStringLiteral("/stops.txt"));
    if (!stops.open(QIODevice::ReadOnly)) return {};
    const QList<QByteArray> header = stops.readLine().trimmed().split(',');
    const qsizetype nameAt = header.indexOf("stop_name");
    QStringList names;
    while (!stops.atEnd()) {
        const QList<QByteArray> f = stops.readLine().trimmed().split(',');
        if (nameAt >= 0 && nameAt < f.size()) {
            const QString n = QString::fromUtf8(f[nameAt]).remove(u'"');
            if (!n.isEmpty() && !names.contains(n)) names << n;
        }
    }
    QFile translations(to + QStringLiteral("/translations.txt"));
    if (names.size() < 2 || !translations.open(QIODevice::Append)) return {};
    *distinctStop = names[1];
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString english = i == 1 ? QStringLiteral("Zephyr Harbor") : QStringLiteral("Stop %1").arg(i);
        translations.write((names[i] + QStringLiteral(",en,") + english + QStringLiteral("\r\n")).toUtf8());
    }
    return to;
}

using LanguagesInProgram = fbtest::ProgramTest;

TEST_F(LanguagesInProgram, AnEnglishFeedIsShownSaidAndFoundInEnglish) {
    if (!QFileInfo::exists(kFeed)) GTEST_SKIP() << "no shared feed";
    QTemporaryDir work;
    QString distinct;
    const QString feed = feedWithEnglish(work, &distinct);
    ASSERT_FALSE(feed.isEmpty());
    {
        // English switched on for the board (a second a language) and the announcements.
        console::ConsoleSettings settings;
        ASSERT_TRUE(settings.set(board::keys::kLanguages, QStringLiteral("ja,en")));
        ASSERT_TRUE(settings.set(board::keys::kLanguageSeconds, 1));
        ASSERT_TRUE(settings.set(announce::keys::kLanguages, QStringLiteral("ja,en")));
    }
    {
        // A long name scrolls through once before the next language: at the sample settings' speed
        // (1.5 pixels a step), not the crawl of a settings file never written.
        settings::settingsfile::Contents c;
        c.ctrl.ScrollSpeed = 150;
        QFile f(settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(settings::settingsfile::encode(c)) > 0);
    }
    AppRoot root;
    start(root);
    QSignalSpy ended(&root.console().library(), &console::RouteLibraryController::importEnded);
    QSignalSpy scanned(&root.console().library(), &console::RouteLibraryController::scanned);
    root.console().library().startImport(feed);
    ASSERT_TRUE(ended.wait(30000));
    ASSERT_TRUE(ended.front().front().value<library::ImportOutcome>().ok);
    ASSERT_TRUE(scanned.wait(10000));

    // The English name's first word finds the routes through the stop.
    auto* filter = root.console().routePage().findChild<QLineEdit*>(QStringLiteral("routeFilter"));
    ASSERT_NE(filter, nullptr);
    filter->setText(QStringLiteral("zephyr"));
    const library::LibraryRoute* route = root.console().routePage().highlightedRoute();
    ASSERT_NE(route, nullptr) << "no route through " << distinct.toStdString();

    // The tape's voices: Japanese and English, each said until the test ends it.
    QStringList said;
    auto voices = std::make_unique<speech::SpeechVoices>();
    auto ja = std::make_unique<fbtest::FakeSpeech>(QStringLiteral("ja"), said);
    auto en = std::make_unique<fbtest::FakeSpeech>(QStringLiteral("en"), said);
    fbtest::FakeSpeech* japanese = ja.get();
    fbtest::FakeSpeech* english = en.get();
    voices->add(QStringLiteral("ja"), std::move(ja));
    voices->add(QStringLiteral("en"), std::move(en));
    root.tape().InitTape(std::move(voices));

    board::BoardWindow& board = root.board();
    ASSERT_TRUE(root.console().chooseRoute(*route));
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.door().usable(panel::PanelControl::StepForward); }, 10000));

    // The first row turns to its English name; a step brings 「次は」 and the Japanese name back at
    // once, then `Next` and the English name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return board.reading().language == QLatin1String("en"); }, 10000))
        << board.reading().shown.toStdString();
    EXPECT_TRUE(board.reading().shown.startsWith(QStringLiteral("Stop ")) ||
                board.reading().shown.startsWith(QStringLiteral("Zephyr")))
        << board.reading().shown.toStdString();
    ASSERT_TRUE(root.door().press(panel::PanelControl::StepForward));
    ASSERT_TRUE(QTest::qWaitFor([&] { return board.reading().language == QLatin1String("ja"); }, 2000));
    // A name too long for the display scrolls through once first (about 20 s at this speed).
    ASSERT_TRUE(QTest::qWaitFor([&] { return board.reading().language == QLatin1String("en"); }, 60000));
    // The options here show no 「次は」, so no `Next` either: the feed's English name alone.
    const QString shown = board.reading().shown;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Stop ")) || shown.startsWith(QStringLiteral("Zephyr")) ||
                shown.startsWith(QStringLiteral("Next ")))
        << shown.toStdString();

    // 「送り」: the Japanese line, then the English one.
    said.clear();
    ASSERT_TRUE(root.door().press(panel::PanelControl::TapeNext));
    ASSERT_TRUE(QTest::qWaitFor([&] { return japanese->saying().has_value(); }, 10000));
    japanese->endCurrent();
    ASSERT_TRUE(QTest::qWaitFor([&] { return english->saying().has_value(); }, 2000)) << said.join(u'|').toStdString();
    const QString line = english->saying()->text;
    EXPECT_TRUE(line.startsWith(QStringLiteral("This bus is bound for ")) ||
                line.startsWith(QStringLiteral("The next stop is ")))
        << line.toStdString();
    english->endCurrent();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !root.tape().announcing(); }, 2000));
    quit(root);
}

}  // namespace
}  // namespace fb::app
