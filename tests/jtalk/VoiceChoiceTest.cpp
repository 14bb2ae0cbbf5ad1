/*
 * Tests how a stored choice, the voices found on disk and the presence of Open JTalk lead to an
 * engine, and what the user is told when it is not the one chosen. Folders supplies a Lookup that
 * points at temporary folders, so voices installed on the machine play no part. chooseEngine is
 * tested directly for its voice and note, and createSynthesizer is called repeatedly with the same
 * settings to act out one program start after another.
 */
#include "jtalk/VoiceChoice.h"

#include "JtalkFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fb::jtalk;

namespace {

// The order of the members matters: sys and user are built from dir, so dir has to be declared,
// and thus created, before them.
struct Folders {
    QTemporaryDir dir;
    QString sys = dir.filePath(QStringLiteral("sys"));
    QString user = dir.filePath(QStringLiteral("user"));
    Lookup lookup(bool installed = true) const {
        Lookup l;
        // No test here speaks, so any program path will do. An empty Installation stands for a
        // machine without Open JTalk.
        l.installation = installed ? Installation{QStringLiteral("/bin/true"), dir.path()} : Installation{};
        l.folders = std::vector<VoiceFolder>{{sys, QStringLiteral("システム")}, {user, QStringLiteral("ユーザー")}};
        return l;
    }
};

}  // namespace

TEST(VoiceChoice, TheChosenVoiceTheFirstOrEspeakAndWhy) {
    Folders f;
    // The system folder is searched first, which makes nitech the first voice and so the one
    // fallen back to in the table below.
    fbtest::writeFile(f.sys + QStringLiteral("/nitech.htsvoice"), fbtest::voiceBytes());
    fbtest::writeFile(f.user + QStringLiteral("/mei.htsvoice"), fbtest::voiceBytes());
    // One heading and nothing else: the file is found but cannot be used, which calls for a
    // different note than a file that is gone.
    fbtest::writeFile(f.user + QStringLiteral("/broken.htsvoice"), "[GLOBAL]\n");
    const QString mei = f.user + QStringLiteral("/mei.htsvoice");
    const QString broken = f.user + QStringLiteral("/broken.htsvoice");

    const struct {
        const char* what;
        QString chosen;
        bool installed;
        QString voice;    // empty: none
        QString noteHas;  // empty: no note
    } cases[] = {
        {"nothing chosen", {}, true, QStringLiteral("nitech"), {}},
        {"chosen and there", mei, true, QStringLiteral("mei"), {}},
        {"chosen and gone", f.user + QStringLiteral("/gone.htsvoice"), true, QStringLiteral("nitech"),
         QStringLiteral("見つからない")},
        {"chosen and damaged", broken, true, QStringLiteral("nitech"), QStringLiteral("使えない")},
        {"no Open JTalk", mei, false, {}, QStringLiteral("espeak-ng")},
    };
    for (const auto& c : cases) {
        const EngineChoice e = chooseEngine(c.chosen, f.lookup(c.installed));
        // Without a voice the name is taken as empty, which is what the table holds for the case
        // where Open JTalk is absent.
        EXPECT_EQ(e.voice ? e.voice->name : QString(), c.voice) << c.what;
        if (c.noteHas.isEmpty())
            EXPECT_TRUE(e.note.isEmpty()) << c.what << ": " << e.note.toStdString();
        else
            EXPECT_TRUE(e.note.contains(c.noteHas)) << c.what << ": " << e.note.toStdString();
    }
    const EngineChoice chosen = chooseEngine(mei, f.lookup());
    EXPECT_EQ(describeEngine(chosen), QStringLiteral("Open JTalk mei (%1)").arg(mei));
    // Only the beginning is compared, since the reason that follows is free text.
    EXPECT_TRUE(describeEngine(chooseEngine(mei, f.lookup(false))).startsWith(QStringLiteral("espeak-ng (ja): ")));
}

TEST(VoiceChoice, NoVoiceAtAllFallsBackToEspeakSayingWhereVoicesGo) {
    Folders f;
    fbtest::writeFile(f.sys + QStringLiteral("/junk.htsvoice"), QByteArray(100, 'x'));
    const EngineChoice e = chooseEngine({}, f.lookup());
    EXPECT_FALSE(e.usable());
    EXPECT_TRUE(e.note.contains(QStringLiteral("espeak-ng")));
    // The note names the package to install, so the user learns how to get a voice.
    EXPECT_TRUE(e.note.contains(QStringLiteral("hts-voice-nitech-jp-atr503-m001")));
    // The refused file stays in the catalog even though no engine came of it.
    EXPECT_EQ(e.catalog.rejected.size(), 1u);
}

// A voice dropped into the user's folder is offered at the next start, and the choice of it kept
// per user speaks at the start after.
TEST(VoiceChoice, AVoiceDroppedIntoTheUsersFolderIsThereAfterARestart) {
    Folders f;
    fbtest::writeFile(f.sys + QStringLiteral("/nitech.htsvoice"), fbtest::voiceBytes());
    // Kept through the whole test, as a user's settings outlast a restart. Each later call with a
    // fresh lookup scans the folders again, like a new start.
    fb::base::MemoryUserSettings settings;
    QString why;
    auto first = createSynthesizer(settings, &why, f.lookup());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->identity(), QStringLiteral("open_jtalk:nitech"));
    EXPECT_EQ(chooseEngine({}, f.lookup()).catalog.voices.size(), 1u);

    const QString dropped = f.user + QStringLiteral("/takumi_normal.htsvoice");
    fbtest::writeFile(dropped, fbtest::voiceBytes(200));
    // Nothing has been stored yet, so the new voice is on offer without being chosen. It comes
    // second because the user folder is searched after the system one.
    const EngineChoice again = chooseEngine(settings.get(keys::kVoice), f.lookup());
    ASSERT_EQ(again.catalog.voices.size(), 2u);
    EXPECT_EQ(again.catalog.voices[1].path, dropped);

    // The choice is stored as the full path, not as the name.
    ASSERT_TRUE(settings.set(keys::kVoice, dropped));
    auto chosen = createSynthesizer(settings, &why, f.lookup());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->identity(), QStringLiteral("open_jtalk:takumi_normal"));
    EXPECT_TRUE(why.isEmpty());

    // The setting still points at the removed file. The next start must speak with the first voice
    // and give the lost path as the reason.
    QFile::remove(dropped);
    auto fallback = createSynthesizer(settings, &why, f.lookup());
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->identity(), QStringLiteral("open_jtalk:nitech"));
    EXPECT_TRUE(why.contains(dropped));

    // Without Open JTalk no synthesizer is returned at all, and the reason names the engine used
    // in its place.
    EXPECT_FALSE(createSynthesizer(settings, &why, f.lookup(false)));
    EXPECT_TRUE(why.contains(QStringLiteral("espeak-ng")));
}
