/*
 * Checks what the say tool answers: its status, output, messages and WAV file. Most tests call
 * runSay in process through a SayRig, which puts a shell script in place of Open JTalk, a voice
 * file in a temporary folder, and callbacks that gather output and errors as strings. Those
 * strings only grow, so a test that needs them empty clears them or takes a new rig. The last test
 * starts the built hy3 program with the real engine and is skipped where that is not installed.
 */
#include "Say.h"

#include "base/Cp932.h"
#include "jtalk/WavFile.h"

#include "jtalk/JtalkFixtures.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/QtPrint.h"

namespace {

using fb::hy3tool::runSay;

// The fake engine reads each text as itself (its trace gives the text as the pronunciation) and
// says it as two samples; a text with 失敗 in it fails.
struct SayRig {
    QTemporaryDir dir;
    fb::jtalk::Lookup lookup;
    QString out, err;
    // Both callbacks capture this, so a rig must stay where it was built; a copy would still write
    // to the first one's strings. Errors get a line break after each message, output is joined as
    // it comes.
    fb::hy3tool::SayIo io{[this](const QString& s) {
                              out += s;
                              return true;
                          },
                          [this](const QString& s) { err += s + QLatin1Char('\n'); }};

    explicit SayRig(bool installed = true) {
        // The failure check comes first, so a failing text leaves neither trace nor sound. The
        // closing exit 0 matters: with $wav empty, the test before it would otherwise end the
        // script with status 1. The text reaches printf as an argument, so a percent sign in it is
        // printed as it stands.
        const QByteArray body =
            "if grep -q 失敗 \"$in\"; then echo 'Error: it failed.' >&2; exit 1; fi\n"
            "t=$(cat \"$in\")\n"
            "[ -n \"$trace\" ] && printf '[Text analysis result]\\nx,名詞,*,*,*,*,*,x,%s,%s,1/1,C3,-1\\n\\n' \"$t\" "
            "\"$t\" > "
            "\"$trace\"\n"
            "[ -n \"$wav\" ] && printf 'RIFF\\054\\000\\000\\000WAVEfmt \\020\\000\\000\\000\\001\\000\\001\\000"
            "\\200\\076\\000\\000\\000\\175\\000\\000\\002\\000\\020\\000data\\004\\000\\000\\000\\000\\100\\000\\300' "
            "> "
            "\"$wav\"\nexit 0";
        const QString program = fbtest::fakeProgram(dir.path(), body);
        fbtest::writeFile(dir.filePath(QStringLiteral("voices/test_voice.htsvoice")), fbtest::voiceBytes());
        if (installed)
            lookup.installation = fb::jtalk::Installation{program, dir.path()};
        else
            lookup.installation = fb::jtalk::Installation{};
        lookup.folders =
            std::vector<fb::jtalk::VoiceFolder>{{dir.filePath(QStringLiteral("voices")), QStringLiteral("ユーザー")}};
    }
    // The empty choice of voice lets the tool take the one in the rig's folder.
    int say(const QStringList& args) { return runSay(args, io, {}, lookup); }
};

}  // namespace

TEST(Say, EachFormAnswersAsItsUsageSays) {
    const struct {
        const char* what;
        QStringList args;
        // 0 when all that was asked for was done, 1 when a text failed, 2 when the arguments fit
        // no form.
        int status;
        // A %1 stands for the voice file's path, unknown until the rig has its folder. A failed
        // text gives an empty line, so line n still belongs to text n.
        QString out;
    } cases[] = {
        {"engine", {"--engine"}, 0, QStringLiteral("Open JTalk test_voice (%1)\n")},
        {"one reading", {"--reading", "あ"}, 0, QStringLiteral("あ\n")},
        {"one line per text, in order",
         {"--reading", "あ", "い", "う", "え", "お", "い"},
         0,
         QStringLiteral("あ\nい\nう\nえ\nお\nい\n")},
        {"an empty text is an empty line", {"--reading", "あ", "", "う"}, 0, QStringLiteral("あ\n\nう\n")},
        {"a failed line keeps its place", {"--reading", "あ", "失敗", "う"}, 1, QStringLiteral("あ\n\nう\n")},
        {"a huge text keeps its place", {"--reading", QString(100000, u'あ'), "う"}, 1, QStringLiteral("\nう\n")},
        {"nothing to read", {"--reading"}, 2, {}},
        {"unknown form", {"--loud", "x"}, 2, {}},
        {"engine takes nothing more", {"--engine", "x"}, 2, {}},
        {"no form", {}, 2, {}},
    };
    for (const auto& c : cases) {
        SayRig rig;
        EXPECT_EQ(rig.say(c.args), c.status) << c.what << ": " << rig.err.toStdString();
        const QString expected = c.out.contains(QStringLiteral("%1"))
                                     ? c.out.arg(rig.dir.filePath(QStringLiteral("voices/test_voice.htsvoice")))
                                     : c.out;
        EXPECT_EQ(rig.out, expected) << c.what;
        if (c.status != 0) {
            EXPECT_FALSE(rig.err.isEmpty()) << c.what;
        }
    }
}

TEST(Say, FileLinesInEitherEncodingAreReadOneByOne) {
    SayRig rig;
    const QString utf8 = rig.dir.filePath(QStringLiteral("lines.txt"));
    fbtest::writeFile(utf8, "\xEF\xBB\xBF" + QStringLiteral("つぎは\r\n\r\nおおりのかたは\r\n失敗\nおわり").toUtf8());
    EXPECT_EQ(rig.say({"-f", utf8}), 1);
    EXPECT_EQ(rig.out, QStringLiteral("つぎは\n\nおおりのかたは\n\nおわり\n"));
    EXPECT_TRUE(rig.err.contains(QStringLiteral("4 行目"))) << rig.err.toStdString();

    // Here the bytes are CP932, with no mark to tell the encoding. The break after the last line
    // does not add an empty third text.
    EXPECT_EQ(
        fb::hy3tool::sayLines(fb::base::cp932::encode(QStringLiteral("次は、中町です。\r\n終点です。\r\n")).bytes),
        (QStringList{QStringLiteral("次は、中町です。"), QStringLiteral("終点です。")}));

    SayRig missing;
    EXPECT_EQ(missing.say({"-f", missing.dir.filePath(QStringLiteral("none.txt"))}), 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("開けません")));
}

TEST(Say, WritesTheSoundAsAWavFileItReadsBack) {
    SayRig rig;
    const QString wav = rig.dir.filePath(QStringLiteral("out.wav"));
    ASSERT_EQ(rig.say({"-o", wav, "次は、駅前です。"}), 0) << rig.err.toStdString();
    const fb::jtalk::WavRead back = fb::jtalk::readWav(fbtest::readFile(wav));
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    // The script's header gives 16000 samples a second, and its two 16-bit samples are 0x4000 and
    // 0xC000: 16384 / 32768 = 0.5 and -16384 / 32768 = -0.5.
    EXPECT_EQ(back.pcm.rate, 16000);
    ASSERT_EQ(back.pcm.samples.size(), 2u);
    EXPECT_NEAR(back.pcm.samples[0], 0.5f, 1e-3);
    EXPECT_NEAR(back.pcm.samples[1], -0.5f, 1e-3);

    // A failure writes nothing, and leaves what was there.
    EXPECT_EQ(rig.say({"-o", wav, "失敗"}), 1);
    EXPECT_TRUE(fb::jtalk::readWav(fbtest::readFile(wav)).error.isEmpty());
    EXPECT_EQ(rig.say({"-o", rig.dir.filePath(QStringLiteral("no/such/folder/out.wav")), "あ"}), 1);
}

TEST(Say, TheVoiceIsTheOneTheUserChose) {
    SayRig rig;
    const QString mine = rig.dir.filePath(QStringLiteral("voices/mine.htsvoice"));
    fbtest::writeFile(mine, fbtest::voiceBytes());
    EXPECT_EQ(runSay({"--engine"}, rig.io, mine, rig.lookup), 0);
    EXPECT_EQ(rig.out, QStringLiteral("Open JTalk mine (%1)\n").arg(mine));
    rig.out.clear();
    // Gone: the first voice, and a word on standard error.
    EXPECT_EQ(runSay({"--engine"}, rig.io, rig.dir.filePath(QStringLiteral("gone.htsvoice")), rig.lookup), 0);
    // The folder now holds two voices and mine comes ahead of test_voice, so that is where the
    // fallback lands.
    EXPECT_TRUE(rig.out.startsWith(QStringLiteral("Open JTalk mine ")));
    EXPECT_TRUE(rig.err.contains(QStringLiteral("gone.htsvoice")));
}

TEST(Say, WithoutOpenJTalkItSaysWhatSpeaksInstead) {
    SayRig rig(false);
    EXPECT_EQ(rig.say({"--engine"}), 0);
    EXPECT_TRUE(rig.out.startsWith(QStringLiteral("espeak-ng (ja): "))) << rig.out.toStdString();
    rig.out.clear();
    // Unlike a single failed text, a missing engine leaves no empty line to hold the place:
    // standard output stays empty.
    EXPECT_EQ(rig.say({"--reading", "あ"}), 1);
    EXPECT_TRUE(rig.out.isEmpty());
    EXPECT_TRUE(rig.err.contains(QStringLiteral("espeak-ng")));
}

// As a user runs it, with the engine and voice of this machine.
TEST(SayCommand, TheInstalledVoiceNamesReadsAndSpeaks) {
    if (fb::jtalk::findInstallation().program.isEmpty() ||
        fb::jtalk::scanVoices(fb::jtalk::defaultVoiceFolders()).voices.empty())
        GTEST_SKIP() << "Open JTalk or its voice is not installed";
    QTemporaryDir dir;
    // Runs the built program and returns its exit code. Its output replaces what out held, so
    // nothing needs clearing between runs. The wait uses EXPECT because ASSERT returns without a
    // value, which a lambda returning int cannot do.
    auto hy3 = [](const QStringList& args, QString* out = nullptr) {
        QProcess p;
        p.start(QStringLiteral(FB_BINARY_DIR "/tools/hy3/hy3"), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    };
    QString out;
    EXPECT_EQ(hy3({"say", "--engine"}, &out), 0);
    EXPECT_TRUE(out.startsWith(QStringLiteral("Open JTalk "))) << out.toStdString();

    EXPECT_EQ(hy3({"say", "--reading", "次は、市役所前です。", "ご乗車ありがとうございます。"}, &out), 0);
    EXPECT_EQ(out, QStringLiteral("ツギワ、シヤクショマエデス。\nゴジョウシャアリガトウゴザイマス。\n"));
    // The bus's own sentence, as an announcer says it.
    EXPECT_EQ(hy3({"say", "--reading", "お降りの方はお知らせください。"}, &out), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("オオリノカタ"))) << out.toStdString();

    const QString wav = dir.filePath(QStringLiteral("say.wav"));
    EXPECT_EQ(hy3({"say", "-o", wav, "次は、市役所前です。"}), 0);
    const fb::jtalk::WavRead back = fb::jtalk::readWav(fbtest::readFile(wav));
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    EXPECT_GT(back.pcm.samples.size(), size_t(back.pcm.rate));  // over a second of speech

    fbtest::writeFile(dir.filePath(QStringLiteral("1tp.csv")),
                      fb::base::cp932::encode(QStringLiteral("次は、市役所前です。,1,1\r\n")).bytes);
    // No fare data is written beside this tape; the point here is the reading printed under the
    // text.
    EXPECT_EQ(hy3({"check-tape", dir.filePath(QStringLiteral("1tp.csv"))}, &out), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("次は、市役所前です。\n\t読み: ツギワ、シヤクショマエデス。\n")))
        << out.toStdString();
}
