// The board's factor and full screen in the running program: the board's keys and the console's
// page 「表示」 show the same thing, the factor and the screen come back at the next start, and the
// board's settings file is the same at every factor.

#include "app/AppRoot.h"
#include "app/ConsoleWiring.h"
#include "app/DisplayWiring.h"
#include "board/BoardLayout.h"
#include "board/BoardSettings.h"
#include "board/BoardWindow.h"
#include "console/ConsoleSettings.h"
#include "console/ConsoleWindow.h"
#include "console/DisplayPage.h"
#include "options/OptionsDialog.h"
#include "panel/ControlPanel.h"
#include "route/RouteController.h"
#include "stops/StopsFile.h"
#include "ui/Dialogs.h"
#include "views/SettingsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "support/ProgramFixture.h"
#include "support/QtPrint.h"
#include "support/TestFiles.h"
#include "support/WindowParts.h"

namespace fb::app {
namespace {

using fbtest::readFile;

class DisplayInProgram : public fbtest::ProgramTest {
protected:
    void start(app::AppRoot& root) {
        ProgramTest::start(root);
        QApplication::setActiveWindow(&root.board());
    }
    // The console's own settings as the next start reads them.
    QVariant stored(const QString& key) {
        return QSettings(console::ConsoleSettings::defaultPath(), QSettings::IniFormat).value(key);
    }
    void store(const QString& key, const QVariant& v) {
        QSettings s(console::ConsoleSettings::defaultPath(), QSettings::IniFormat);
        s.setValue(key, v);
    }
    static QAbstractButton* factor(app::AppRoot& root, int f) {
        return root.display().page().findChild<QAbstractButton*>(QStringLiteral("zoom_%1").arg(f));
    }
    const QString file = settingsPath();
};

TEST_F(DisplayInProgram, TheBoardsKeysAndThePageShowTheSame) {
    app::AppRoot root;
    start(root);
    board::BoardWindow& b = root.board();
    console::DisplayPage& page = root.display().page();
    auto* pages = root.console().window().findChild<QTabWidget*>(QStringLiteral("consolePages"));
    ASSERT_NE(pages, nullptr);
    EXPECT_GE(pages->indexOf(&page), 0);
    EXPECT_EQ(pages->tabText(pages->indexOf(&page)), QStringLiteral("表示"));

    QTest::keyClick(&b, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(b.zoom(), 2);
    EXPECT_TRUE(factor(root, 2)->isChecked());
    factor(root, 4)->click();
    EXPECT_EQ(b.zoom(), 4);
    EXPECT_EQ(b.size(), QSize(2448, 1388));
    QTest::keyClick(&b, Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(factor(root, 1)->isChecked());

    auto* full = page.findChild<QCheckBox*>(QStringLiteral("fullScreen"));
    full->click();
    EXPECT_TRUE(b.isFullScreenBoard());
    QTest::keyClick(&b, Qt::Key_Escape);
    EXPECT_FALSE(b.isFullScreenBoard());
    EXPECT_FALSE(full->isChecked());
    QTest::keyClick(&b, Qt::Key_F11);
    EXPECT_TRUE(full->isChecked());
    QTest::keyClick(&b, Qt::Key_F11);
    EXPECT_FALSE(full->isChecked());
    quit(root);
}

TEST_F(DisplayInProgram, TheFactorAndTheScreenComeBackAtTheNextStart) {
    const QString screen = QGuiApplication::primaryScreen()->name();
    {
        app::AppRoot root;
        start(root);
        QTest::keyClick(&root.board(), Qt::Key_Plus, Qt::ControlModifier);
        QTest::keyClick(&root.board(), Qt::Key_Plus, Qt::ControlModifier);
        auto* screens = root.display().page().findChild<QComboBox*>(QStringLiteral("fullScreenScreen"));
        ASSERT_NE(screens, nullptr);
        ASSERT_GE(screens->count(), 2);
        QTest::keyClick(screens, Qt::Key_Down);  // the first screen by name
        EXPECT_EQ(root.board().fullScreenScreen(), screen);
        quit(root);
    }
    EXPECT_EQ(stored(board::keys::kZoom.key()).toInt(), 3);
    EXPECT_EQ(stored(board::keys::kScreen.key()).toString(), screen);

    app::AppRoot root;
    start(root);
    EXPECT_EQ(root.board().zoom(), 3);
    EXPECT_EQ(root.board().size(), QSize(1836, 1041));
    EXPECT_EQ(root.board().mask().boundingRect(), QRect(0, 0, 611 * 3, 346 * 3));
    EXPECT_TRUE(factor(root, 3)->isChecked());
    EXPECT_EQ(root.board().fullScreenScreen(), screen);
    EXPECT_EQ(root.display().page().screen(), screen);
    quit(root);
}

// The languages on the page 「表示」: kept per user, given to the board at once, and the board's name
// turning to the stop's own names from the route's stops file (a language a stop has no name in is
// passed over), Japanese again at the next step; a hand-edited list without quotes reads the same.
TEST_F(DisplayInProgram, TheLanguagesSwitchedOnAreKeptAndTheBoardTurnsToTheStopsOwnNames) {
    const QString folder = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(QStringLiteral(FB_BINARY_DIR "/samples/35.hy3"), folder + QStringLiteral("/35.hy3")));
    {
        app::AppRoot root;
        start(root);
        console::DisplayPage& page = root.display().page();
        board::BoardWindow& b = root.board();
        EXPECT_EQ(b.languages(), QStringList{QStringLiteral("ja")});
        EXPECT_EQ(console::DisplayPage::languageCodes(), controls::chimei::turnLanguages());
        auto* ja = page.findChild<QCheckBox*>(QStringLiteral("language_ja"));
        ASSERT_NE(ja, nullptr);
        EXPECT_TRUE(ja->isChecked());
        EXPECT_FALSE(ja->isEnabled());
        page.findChild<QCheckBox*>(QStringLiteral("language_ko"))->click();
        page.findChild<QCheckBox*>(QStringLiteral("language_en"))->click();
        page.findChild<QSpinBox*>(QStringLiteral("languageSeconds"))->setValue(6);
        EXPECT_EQ(b.languages(), (QStringList{QStringLiteral("ja"), QStringLiteral("en"), QStringLiteral("ko")}));
        EXPECT_EQ(page.languages(), b.languages());

        qint64 now = 0;
        fbtest::chimei(b)->setClock([&now] { return now; });
        settings::SettingsRecord s = root.options().GetOptionInfo();
        s.FareDataDir = folder;
        s.NextIsMode = 2;
        root.options().SetOptionInfo(s);
        ASSERT_TRUE(root.route().setRoute(QStringLiteral("35"), QStringLiteral("1")));
        // The stops file as the importer writes it: English for every row, Korean for the second.
        std::vector<stops::StopRow> rows(static_cast<size_t>(root.fares().FareCount));
        for (size_t r = 0; r < rows.size(); ++r) {
            rows[r].name = root.fares().FareRows(static_cast<int>(r) + 1).StopName;
            rows[r].nameEn = QStringLiteral("Stop %1").arg(r + 1);
        }
        rows.at(1).nameKo = QString::fromUtf8("정류장");
        {
            QFile f(folder + QStringLiteral("/35stops.csv"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(stops::writeStops(rows));
        }
        ASSERT_TRUE(root.route().setRoute(QStringLiteral("35"), QStringLiteral("1")));
        // The display's and the board's timers, step by step, until the board shows another language.
        using Shown = std::pair<QString, QString>;
        const auto shownNow = [&] { return Shown(b.reading().language, b.reading().shown); };
        const auto next = [&] {
            const QString was = b.reading().language;
            for (qint64 t = 0; t < 60 * 1000000 && b.reading().language == was; t += 15625) {
                now += 15625;
                fbtest::chimei(b)->runDueSteps();
                b.turnLanguage();
            }
            return shownNow();
        };
        const QString first = root.fares().FareRows(1).StopName;
        EXPECT_EQ(shownNow(), Shown(QStringLiteral("ja"), first));
        EXPECT_EQ(next(), Shown(QStringLiteral("en"), QStringLiteral("Stop 1")));
        EXPECT_EQ(next(), Shown(QStringLiteral("ja"), first)) << "no Korean for the first stop";
        b.setScrollSpeed(400);
        root.route().step(1);
        const QString second = root.fares().FareRows(2).StopName;
        EXPECT_EQ(shownNow(), Shown(QStringLiteral("ja"), QString::fromUtf8("次は") + second));
        EXPECT_EQ(next(), Shown(QStringLiteral("en"), QStringLiteral("Next Stop 2")));
        EXPECT_EQ(next(), Shown(QStringLiteral("ko"), QString::fromUtf8("다음 정류장")));
        // The file written again (an import under the same number): its names from the next stop on.
        rows.at(2).nameEn = QStringLiteral("Harbor Three");
        {
            QFile f(folder + QStringLiteral("/35stops.csv"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(stops::writeStops(rows));
        }
        root.route().step(1);
        EXPECT_EQ(b.reading().language, QStringLiteral("ja"));

        // Off again at once: the English standing gives way to the Japanese.
        EXPECT_EQ(next(), Shown(QStringLiteral("en"), QStringLiteral("Next Harbor Three")));
        page.findChild<QCheckBox*>(QStringLiteral("language_en"))->click();
        EXPECT_EQ(b.reading().language, QStringLiteral("ja"));
        page.findChild<QCheckBox*>(QStringLiteral("language_en"))->click();
        quit(root);
    }
    EXPECT_EQ(stored(board::keys::kLanguages.key()).toStringList().join(QLatin1Char(',')), QStringLiteral("ja,en,ko"));
    EXPECT_EQ(stored(board::keys::kLanguageSeconds.key()).toInt(), 6);

    // By hand, unquoted (a list to the file's reader), and out of range.
    {
        QFile f(console::ConsoleSettings::defaultPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[display]\nlanguages=ja, zh-Hant\nlanguage_seconds=600\n");
    }
    app::AppRoot root;
    start(root);
    EXPECT_EQ(root.board().languages(), (QStringList{QStringLiteral("ja"), QStringLiteral("zh-Hant")}));
    EXPECT_TRUE(root.display().page().findChild<QCheckBox*>(QStringLiteral("language_zh-Hant"))->isChecked());
    EXPECT_FALSE(root.display().page().findChild<QCheckBox*>(QStringLiteral("language_en"))->isChecked());
    EXPECT_EQ(root.display().page().languageSeconds(), 60);
    quit(root);
}

TEST_F(DisplayInProgram, StoredFactorsOutOfRangeComeIntoIt) {
    struct Case {
        QVariant stored;
        int factor;
    };
    for (const Case& c : {Case{7, 4}, Case{0, 1}, Case{QStringLiteral("abc"), 1}, Case{2, 2}}) {
        store(board::keys::kZoom.key(), c.stored);
        app::AppRoot root;
        start(root);
        EXPECT_EQ(root.board().zoom(), c.factor) << c.stored.toString().toStdString();
        quit(root);
    }
}

// The board's position in the settings file is its window's top-left corner in twips, at every
// factor and in full screen (where it is the place the board comes back to).
TEST_F(DisplayInProgram, TheSettingsFileIsTheSameAtEveryFactor) {
    QByteArray atOne;
    {
        app::AppRoot root;
        start(root);
        root.board().move(150, 60);
        quit(root);
        atOne = readFile(file);
    }
    ASSERT_FALSE(atOne.isEmpty());
    auto again = [&](const std::function<void(board::BoardWindow&)>& change) {
        app::AppRoot root;
        start(root);
        change(root.board());
        quit(root);
        return readFile(file);
    };
    for (int f = 2; f <= 4; ++f) {
        EXPECT_EQ(again([f](board::BoardWindow& b) { b.setZoom(f); }), atOne) << f;
    }
    EXPECT_EQ(again([](board::BoardWindow& b) { b.setFullScreenBoard(true); }), atOne);
    // The file of a zoomed run puts the board back where it stood, at the stored factor.
    app::AppRoot root;
    start(root);
    EXPECT_EQ(root.board().pos(), QPoint(150, 60));
    quit(root);
}

// A place the settings file gives, out of every screen's reach, is brought back for the board as
// large as it now stands.
TEST_F(DisplayInProgram, AZoomedBoardTheFilePutOutOfReachComesBack) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        app::AppRoot root;
        start(root);
        root.board().move(screen.right() + 2000, 40);
        quit(root);
    }
    store(board::keys::kZoom.key(), 4);
    app::AppRoot root;
    start(root);
    const QRect frame = root.board().frameGeometry();
    EXPECT_EQ(frame.size(), QSize(2448, 1388));
    EXPECT_TRUE(screen.contains(frame.topLeft())) << ::testing::PrintToString(frame);
    quit(root);
}

}  // namespace
}  // namespace fb::app
