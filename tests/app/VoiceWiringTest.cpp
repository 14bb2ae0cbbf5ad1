// The page 「声」 as the program wires it: the voices of the folders, the choice kept per user, a
// voice dropped into the user's folder listed after a restart, and 試聴 made by the engine from the
// spoken form of the sample and played.

#include "app/VoiceWiring.h"

#include "console/ConsoleWindow.h"
#include "console/VoicePage.h"
#include "jtalk/JtalkFixtures.h"
#include "speech/SpokenText.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace fb::app {
namespace {

struct VoiceRig {
    QTemporaryDir dir;
    QString sys = dir.filePath(QStringLiteral("sys"));
    QString user = dir.filePath(QStringLiteral("user"));
    QString said = dir.filePath(QStringLiteral("said.txt"));
    base::MemoryUserSettings settings;
    console::ConsoleWindow window;
    std::vector<speech::Pcm> played;
    int stops = 0;

    // body: what the stand-in for open_jtalk does after copying its text to said.txt.
    explicit VoiceRig(const QByteArray& body =
                          "printf 'RIFF\\050\\000\\000\\000WAVEfmt "
                          "\\020\\000\\000\\000\\001\\000\\001\\000\\200\\076\\000\\000\\000"
                          "\\175\\000\\000\\002\\000\\020\\000data\\002\\000\\000\\000\\000\\100' "
                          "> \"$wav\"") {
        fbtest::writeFile(sys + QStringLiteral("/nitech.htsvoice"), fbtest::voiceBytes());
        QDir().mkpath(user);
        program = fbtest::fakeProgram(dir.path(), "cat \"$in\" >> '" + said.toUtf8() + "'\n" + body);
    }
    QString program;

    std::unique_ptr<VoiceWiring> start(bool installed = true) {
        jtalk::Lookup l;
        l.installation = installed ? jtalk::Installation{program, dir.path()} : jtalk::Installation{};
        l.folders =
            std::vector<jtalk::VoiceFolder>{{sys, QStringLiteral("システム")}, {user, QStringLiteral("ユーザー")}};
        l.timeoutMs = 3000;
        VoiceWiring::Sound sound;
        sound.play = [this](speech::Pcm p) { played.push_back(std::move(p)); };
        sound.stop = [this] { ++stops; };
        return std::make_unique<VoiceWiring>(settings, window, std::move(sound), l);
    }
    static QTreeWidget* list(VoiceWiring& w) { return w.page().findChild<QTreeWidget*>(QStringLiteral("voices")); }
    static QStringList names(VoiceWiring& w) {
        QStringList out;
        for (int i = 0; i < list(w)->topLevelItemCount(); ++i) out << list(w)->topLevelItem(i)->text(0);
        return out;
    }
    static QString note(VoiceWiring& w) { return w.page().findChild<QLabel*>(QStringLiteral("engineNote"))->text(); }
    // Looks again and waits for what it finds.
    static void scan(VoiceWiring& w) {
        QSignalSpy done(&w, &VoiceWiring::scanned);
        w.scan();
        ASSERT_TRUE(done.wait(10000));
    }
    static void press(VoiceWiring& w, const char* name) {
        w.page().findChild<QPushButton*>(QString::fromLatin1(name))->click();
    }
};

TEST(VoiceWiring, LooksWhenFirstShownAndKeepsTheChoicePerUser) {
    VoiceRig rig;
    auto w = rig.start();
    EXPECT_EQ(VoiceRig::list(*w)->topLevelItemCount(), 0);  // nothing looked at before it is shown
    QSignalSpy found(w.get(), &VoiceWiring::scanned);
    rig.window.showPage(&w->page());
    rig.window.show();
    ASSERT_TRUE(found.wait(10000));
    EXPECT_EQ(VoiceRig::names(*w), QStringList{QStringLiteral("nitech(読んでいる声)")});

    // A voice dropped into the user's folder is there at the next start.
    fbtest::writeFile(rig.user + QStringLiteral("/mei_normal.htsvoice"), fbtest::voiceBytes(300));
    fbtest::writeFile(rig.user + QStringLiteral("/broken.htsvoice"), "[GLOBAL]\ncut");
    w.reset();
    w = rig.start();
    VoiceRig::scan(*w);
    EXPECT_EQ(VoiceRig::names(*w), (QStringList{QStringLiteral("nitech(読んでいる声)"), QStringLiteral("mei_normal")}));
    auto* leftOut = w->page().findChild<QTreeWidget*>(QStringLiteral("leftOut"));
    ASSERT_EQ(leftOut->topLevelItemCount(), 1);
    EXPECT_TRUE(leftOut->topLevelItem(0)->text(0).endsWith(QStringLiteral("broken.htsvoice")));

    QSignalSpy changed(w.get(), &VoiceWiring::voiceChanged);
    VoiceRig::list(*w)->setCurrentItem(VoiceRig::list(*w)->topLevelItem(1));
    QSignalSpy shown(w.get(), &VoiceWiring::scanned);
    VoiceRig::press(*w, "chooseVoice");
    EXPECT_EQ(rig.settings.get(jtalk::keys::kVoice), rig.user + QStringLiteral("/mei_normal.htsvoice"));
    ASSERT_EQ(changed.count(), 1);
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_EQ(VoiceRig::names(*w), (QStringList{QStringLiteral("nitech"), QStringLiteral("mei_normal(読んでいる声)")}));

    // The chosen voice taken away: the first one reads, and the page says so.
    QFile::remove(rig.user + QStringLiteral("/mei_normal.htsvoice"));
    w.reset();
    w = rig.start();
    VoiceRig::scan(*w);
    EXPECT_EQ(VoiceRig::names(*w), QStringList{QStringLiteral("nitech(読んでいる声)")});
    EXPECT_TRUE(VoiceRig::note(*w).contains(QStringLiteral("mei_normal"))) << VoiceRig::note(*w).toStdString();
}

TEST(VoiceWiring, AuditionSaysTheSpokenFormOfTheSampleWithTheHighlightedVoice) {
    VoiceRig rig;
    auto w = rig.start();
    VoiceRig::scan(*w);
    QSignalSpy running(w.get(), &VoiceWiring::auditionRunning);
    VoiceRig::press(*w, "listen");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.played.empty(); }, 10000));
    EXPECT_EQ(rig.played[0].rate, 16000);
    // Its three sentences fit in one run of the engine.
    EXPECT_EQ(rig.played[0].samples.size(), 1u);
    EXPECT_EQ(QString::fromUtf8(fbtest::readFile(rig.said)).remove(QLatin1Char('\n')),
              speech::spokenForm(jtalk::sampleSentence()));
    ASSERT_EQ(running.count(), 2);
    EXPECT_TRUE(running.at(0).at(0).toBool());
    EXPECT_FALSE(running.at(1).at(0).toBool());
    // A second 試聴 after the first has played: once running, once done, nothing for the first.
    running.clear();
    VoiceRig::press(*w, "listen");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.played.size() == 2; }, 10000));
    ASSERT_EQ(running.count(), 2);
    EXPECT_TRUE(running.at(0).at(0).toBool());
}

TEST(VoiceWiring, AuditionThatFailsOrIsStoppedPlaysNothingAndSaysWhy) {
    {
        VoiceRig rig("echo 'Error: Dictionary or HTS voice cannot be loaded.' >&2; exit 1");
        auto w = rig.start();
        VoiceRig::scan(*w);
        QSignalSpy running(w.get(), &VoiceWiring::auditionRunning);
        VoiceRig::press(*w, "listen");
        ASSERT_TRUE(QTest::qWaitFor([&] { return running.count() == 2; }, 10000));
        EXPECT_TRUE(rig.played.empty());
        const QString said = w->page().findChild<QLabel*>(QStringLiteral("audition"))->text();
        EXPECT_TRUE(said.contains(QStringLiteral("失敗"))) << said.toStdString();
    }
    {
        VoiceRig rig("exec sleep 600");
        auto w = rig.start();
        VoiceRig::scan(*w);
        VoiceRig::press(*w, "listen");
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(rig.said); }, 10000));
        VoiceRig::press(*w, "stopListening");
        EXPECT_GE(rig.stops, 1);
        // Going away with a hung engine ends it rather than waiting on it.
        QElapsedTimer t;
        t.start();
        w.reset();
        EXPECT_LT(t.elapsed(), 3000);
        EXPECT_TRUE(rig.played.empty());
    }
    {
        VoiceRig rig;
        auto w = rig.start(false);
        VoiceRig::scan(*w);
        EXPECT_TRUE(VoiceRig::note(*w).contains(QStringLiteral("espeak-ng")));
        VoiceRig::press(*w, "listen");
        EXPECT_TRUE(rig.played.empty());
        EXPECT_TRUE(
            w->page().findChild<QLabel*>(QStringLiteral("audition"))->text().contains(QStringLiteral("espeak-ng")));
    }
}

}  // namespace
}  // namespace fb::app
