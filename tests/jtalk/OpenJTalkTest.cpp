/*
 * Runs the speech engine wrapper mostly against shell scripts that take the place of the
 * open_jtalk program, so that hangs, crashes and bad output can be produced at will. The first
 * tests call the plain text functions directly: cutting text into pieces, turning a tuning into
 * arguments, and getting kana out of a trace. The next group goes through Fake, whose temporary
 * folder holds the script, the dictionary path and the voice, and checks the result, the error
 * text or the cancelled flag. The last test speaks with an installed voice and is skipped where
 * there is none.
 */
#include "jtalk/OpenJTalk.h"
#include "jtalk/OpenJTalkSynthesizer.h"
#include "jtalk/VoiceCatalog.h"
#include "speech/SpokenText.h"

#include "JtalkFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace fb::jtalk;
using fb::speech::VoiceTuning;

namespace {

// The cancel flag for runs that are meant to finish. It is const, so several threads can read it
// at once and no test can leave it set for the next.
const std::atomic<bool> kGoOn{false};

// A fake installation in a folder of its own: the program given, any dictionary and voice.
struct Fake {
    // QTemporaryDir deletes the folder when it is destroyed, so an engine made from a Fake has a
    // program and a voice to open only while that Fake lives.
    QTemporaryDir dir;
    Installation installation;
    QString voice;
    // The script skips -x and -m with their values, so the dictionary can be the bare folder. The
    // voice is still a well-formed file on disk.
    explicit Fake(const QByteArray& body) {
        installation.program = fbtest::fakeProgram(dir.path(), body);
        installation.dictionary = dir.path();
        voice = dir.filePath(QStringLiteral("voice.htsvoice"));
        fbtest::writeFile(voice, fbtest::voiceBytes());
    }
    // Gives a new engine on each call, so two calls on one Fake share paths but no engine object.
    // Tests that wait for a timeout, or must not meet one, pass their own.
    OpenJTalk engine(int timeoutMs = 5000) const { return OpenJTalk(installation, voice, timeoutMs); }
};

// The real one, when this machine has it.
std::optional<OpenJTalkSynthesizer> realVoice() {
    // Gives nothing when either the program or a usable system voice is absent, which the caller
    // turns into a skip. Only the system folder is scanned, so a voice in a user's own folder does
    // not change the result.
    const Installation i = findInstallation();
    if (i.program.isEmpty()) return std::nullopt;
    const VoiceCatalog c = scanVoices({{systemVoiceFolder(), QStringLiteral("システム")}});
    if (c.voices.empty()) return std::nullopt;
    return OpenJTalkSynthesizer(i, c.voices.front());
}

// The largest absolute sample, and 0 for an empty sound.
float peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

}  // namespace

// Lengths are in UTF-16 units. With a limit of 9, two sentences of 4 units make 8 and a third
// would make 12, so the cut comes after the second; a limit of 8 is still met exactly. A newline
// cuts even where both halves would fit together, while control and zero-width characters turn
// into spaces.
TEST(OpenJTalkText, SplitsAtSentencesThenPhrasesThenLength) {
    const QString longRun(450, u'あ');
    // 241 units in all, over the limit of 200, so the cut falls at the 、, which stays with the
    // first piece.
    const QString longPhrases = QString(120, u'か') + u'、' + QString(120, u'さ');
    const struct {
        QString text;
        int max;
        QStringList pieces;
    } cases[] = {
        {QStringLiteral("次は、市役所前です。"), 200, {QStringLiteral("次は、市役所前です。")}},
        {QStringLiteral("次は駅前。お降りの方は\nお知らせください！ありがとう"),
         200,
         {QStringLiteral("次は駅前。お降りの方は"), QStringLiteral("お知らせください！ありがとう")}},
        // Sentences go together while they fit, and no further.
        {QStringLiteral("あいう。かきく。さしす。たちつ。"),
         8,
         {QStringLiteral("あいう。かきく。"), QStringLiteral("さしす。たちつ。")}},
        {QStringLiteral("あいう。かきく。さしす。"),
         9,
         {QStringLiteral("あいう。かきく。"), QStringLiteral("さしす。")}},
        {QStringLiteral("  \n\t\n 。"), 200, {QStringLiteral("。")}},
        {QStringLiteral("a\u0007b\u200bc"), 200, {QStringLiteral("a b c")}},
        {longRun, 200, {QString(200, u'あ'), QString(200, u'あ'), QString(50, u'あ')}},
        {longPhrases, 200, {QString(120, u'か') + u'、', QString(120, u'さ')}},
        {QString(), 200, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitText(c.text, c.max), c.pieces) << c.text.left(40).toStdString();

    // A character outside the basic plane is never cut in half.
    QString astral;
    // Each of these characters takes two UTF-16 units, 300 in all. The odd limit of 201 matters: a
    // cut made purely by count would fall after the first half of the 101st character.
    for (int i = 0; i < 150; ++i) astral += QString::fromUcs4(U"𠮷");
    for (const QString& p : splitText(astral, 201)) {
        EXPECT_FALSE(p.back().isHighSurrogate());
        EXPECT_FALSE(p.front().isLowSurrogate());
    }
}

// Rate is divided by 175, so 80 gives 0.457. Pitch runs from 0 to 100 around 50 and spans six
// either way, so 75 gives 3. Volume is a percentage turned into decibels: 20·log10(200/100) is
// 6.021, and 0, which has no logarithm, becomes -100. The last case is held to 80, 0 and 200
// before the same sums.
TEST(OpenJTalkText, TuningMapsOntoTheVoicesOwnParameters) {
    const struct {
        VoiceTuning tuning;
        QStringList args;
    } cases[] = {
        {{175, 50, 100}, {"-r", "1.000", "-fm", "0.000", "-g", "0.000"}},
        {{350, 100, 200}, {"-r", "2.000", "-fm", "6.000", "-g", "6.021"}},
        {{80, 0, 50}, {"-r", "0.457", "-fm", "-6.000", "-g", "-6.021"}},
        {{450, 75, 0}, {"-r", "2.571", "-fm", "3.000", "-g", "-100.000"}},
        // Out of range: the nearest end.
        {{10, -5, 900}, {"-r", "0.457", "-fm", "-6.000", "-g", "6.021"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tuningArguments(c.tuning), c.args)
            << c.tuning.rate << " " << c.tuning.pitch << " " << c.tuning.volume;
}

// Nine of the lines matter for what they leave out as much as for what they give: the trace mixes
// words, punctuation, a bracket, a line with too few fields and a second section whose lines are
// not words.
TEST(OpenJTalkText, ReadingComesFromTheTracesAnalysis) {
    const QByteArray trace =
        "[Text analysis result]\n"
        "次,名詞,一般,*,*,*,*,次,ツギ,ツギ,2/2,C3,-1\n"
        "は,助詞,係助詞,*,*,*,*,は,ハ,ワ,0/1,名詞%F1,1\n"
        "、,記号,読点,*,*,*,*,、,、,、,0/0,*,0\n"
        "市役所前,名詞,固有名詞,一般,*,*,*,市役所前,シヤクショマエ,シヤク’ショマエ,5/6,C1,0\n"
        "です,助動詞,*,*,*,特殊・デス,基本形,です,デス,デス’,1/2,*,1\n"
        "「,記号,括弧開,*,*,*,*,「,「,「,*/*,*,0\n"
        "。,記号,句点,*,*,*,*,。,、,、,0/0,*,0\n"
        "short,line\n"
        "\n[Output label]\n0 100 xx^xx-sil+o=f/A:xx\n";
    // は yields ワ from its pronunciation field, and the ’ inside シヤク’ショマエ does not reach the
    // result. The bracket is dropped, while 。 stays 。 although both its kana fields hold 、. The
    // short line and the label section add nothing.
    EXPECT_EQ(readingFromTrace(trace), QStringLiteral("ツギワ、シヤクショマエデス。"));
    // A long vowel is written as a reader writes it, a particle as it sounds.
    EXPECT_EQ(readingFromTrace("[Text analysis result]\n"
                               "オオリ,名詞,一般,*,*,*,*,オオリ,オオリ,オーリ,1/3,C3,-1\n"
                               "の,助詞,連体化,*,*,*,*,の,ノ,ノ,0/1,*,1\n"
                               "方,名詞,非自立,*,*,*,*,方,カタ,カタ,2/2,C3,0\n"
                               "は,助詞,係助詞,*,*,*,*,は,ハ,ワ,0/1,名詞%F1,1\n"
                               "柏町,名詞,固有名詞,地域,*,*,*,柏町,カシワチョウ,カシワチョー,4/6,C1,0\n"
                               "ノート,名詞,一般,*,*,*,*,ノート,ノート,ノート,1/3,C1,0\n"),
              QStringLiteral("オオリノカタワカシワチョウノート"));
    // A trace without the heading, or with nothing after it, gives an empty reading.
    EXPECT_EQ(readingFromTrace("no analysis here"), QString());
    EXPECT_EQ(readingFromTrace("[Text analysis result]"), QString());
}

TEST(OpenJTalkRun, TheFakeEngineIsGivenTheTextInAFileAndItsWavIsRead) {
    QTemporaryDir seen;
    // Copies the text it was given, answers with a WAV of two samples and a trace.
    fbtest::writeFile(seen.filePath(QStringLiteral("answer.wav")), fbtest::wavBytes({1000, -1000}, 16000));
    // The guards let one script serve runs with or without -ow and -ot. The closing exit 0 is
    // needed: when $trace is empty the last test is false, and its status would otherwise become
    // the script's and look like a failed run.
    const QByteArray body = "cp \"$in\" '" + seen.path().toUtf8() +
                            "/text'\n"
                            "[ -n \"$wav\" ] && cp '" +
                            seen.path().toUtf8() +
                            "/answer.wav' \"$wav\"\n"
                            "[ -n \"$trace\" ] && printf '[Text analysis "
                            "result]\\nあ,フィラー,*,*,*,*,*,あ,ア,ア,1/1,C3,-1\\n\\n' > \"$trace\"\n"
                            "exit 0";
    Fake fake(body);
    // Shell syntax, quotes and an option name, all of which must count as plain text. The copy the
    // script made has to match byte for byte, plus one newline at the end.
    const QString hostile = QStringLiteral("$(touch pwned); `rm -rf /` 'quote' \"x\" -ow /etc/passwd");
    const fb::speech::Synthesis s = fake.engine().synthesize(hostile, {}, kGoOn);
    ASSERT_TRUE(s.error.isEmpty()) << s.error.toStdString();
    EXPECT_EQ(s.pcm.rate, 16000);
    EXPECT_EQ(s.pcm.samples.size(), 2u);
    EXPECT_EQ(fbtest::readFile(seen.filePath(QStringLiteral("text"))), hostile.toUtf8() + '\n');
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));

    // Two lines: two runs, one sound.
    const fb::speech::Synthesis two = fake.engine().synthesize(QStringLiteral("あ。\nい。"), {}, kGoOn);
    // The newline splits the text in two, and each run answers with the same two samples, so the
    // joined sound has four. The reading is joined the same way, one ア from each trace.
    EXPECT_EQ(two.pcm.samples.size(), 4u);
    const Reading r = fake.engine().reading(QStringLiteral("あ。\nい。"), kGoOn);
    EXPECT_EQ(r.kana, QStringLiteral("アア"));
}

TEST(OpenJTalkRun, AMisbehavingEngineGivesAMessageNeverAHang) {
    // With exec the shell itself becomes sleep, so the process that gets killed is the one that
    // sleeps. The two endless writers must be stopped for their size before the 1500 ms are up,
    // since the message expected is the one about size. The cut WAV announces 36 bytes after its
    // size field but ends right after the fmt tag.
    const struct {
        const char* what;
        QByteArray body;
        QString says;
    } cases[] = {
        {"hangs", "exec sleep 600", QStringLiteral("終わらないので止めました")},
        {"loops", "while :; do :; done", QStringLiteral("終わらないので止めました")},
        {"dies", "kill -SEGV $$", QStringLiteral("途中で落ちました")},
        {"fails", "echo 'Error: Dictionary or HTS voice cannot be loaded.' >&2; exit 1",
         QStringLiteral("Dictionary or HTS voice cannot be loaded")},
        {"writes no wav", "exit 0", QStringLiteral("音を出しませんでした")},
        {"writes junk", "head -c 5000 /dev/urandom > \"$wav\"", QStringLiteral("WAV ではありません")},
        {"writes a cut wav", "printf 'RIFF\\044\\000\\000\\000WAVEfmt ' > \"$wav\"",
         QStringLiteral("音声ファイルが読めません")},
        {"writes without end", "while :; do head -c 4000000 /dev/zero; sleep 0.01; done > \"$wav\"",
         QStringLiteral("大きすぎる")},
        {"complains without end", "while :; do head -c 100000 /dev/zero; sleep 0.01; done >&2",
         QStringLiteral("大きすぎる")},
        {"is no program", "", QStringLiteral("起動できません")},
    };
    for (const auto& c : cases) {
        Fake fake(c.body);
        // The empty body marks the case where the program cannot start: fakeProgram made the file
        // executable, and this takes that right away again.
        if (c.body.isEmpty()) QFile::setPermissions(fake.installation.program, QFile::ReadOwner);
        QElapsedTimer t;
        t.start();
        const fb::speech::Synthesis s = fake.engine(1500).synthesize(QStringLiteral("次は、駅前です。"), {}, kGoOn);
        EXPECT_TRUE(s.error.contains(c.says)) << c.what << ": " << s.error.toStdString();
        // A failed run hands over no partial sound, and a timeout does not count as a cancel.
        EXPECT_TRUE(s.pcm.samples.empty()) << c.what;
        EXPECT_FALSE(s.cancelled) << c.what;
        // Well under the test's own timeout: the run was stopped, not waited out.
        EXPECT_LT(t.elapsed(), 30000) << c.what;
    }
}

// The script exits with 1, just as the "fails" case above does, yet here the outcome must be an
// empty sound without an error.
TEST(OpenJTalkRun, PunctuationAloneIsSilenceNotAFailure) {
    Fake fake("echo 'WARNING: JPCommonLabel_make() in jcomon_label.c: No phoneme.' >&2; exit 1");
    const fb::speech::Synthesis s = fake.engine().synthesize(QStringLiteral("。"), {}, kGoOn);
    EXPECT_TRUE(s.error.isEmpty()) << s.error.toStdString();
    EXPECT_TRUE(s.pcm.samples.empty());
    // The script writes no trace, so this kana can only come from the text that was passed in.
    EXPECT_EQ(fake.engine().reading(QStringLiteral("、。"), kGoOn).kana, QStringLiteral("、。"));
}

TEST(OpenJTalkRun, CancelKillsTheRunningProcess) {
    QTemporaryDir seen;
    // The started file appears before the sleep begins, which tells the canceller that the script
    // is really running.
    Fake fake("touch '" + seen.path().toUtf8() + "/started'; exec sleep 600");
    std::atomic<bool> cancel{false};
    // Waiting for that file makes the cancel arrive in the middle of a run and not before it. The
    // long timeout below leaves the cancel as the only quick way out.
    std::thread canceller([&] {
        while (!QFile::exists(seen.filePath(QStringLiteral("started")))) std::this_thread::yield();
        cancel = true;
    });
    const fb::speech::Synthesis s = fake.engine(600000).synthesize(QStringLiteral("あ"), {}, cancel);
    // The thread must be joined before it goes out of scope, because destroying a joinable
    // std::thread ends the program.
    canceller.join();
    EXPECT_TRUE(s.cancelled);
    EXPECT_TRUE(s.pcm.samples.empty());
    // The flag is still set, so this call meets a cancel that came before it began.
    const Reading r = fake.engine(600000).reading(QStringLiteral("あ"), cancel);
    EXPECT_TRUE(r.cancelled);
}

TEST(OpenJTalkRun, NoMoreThanTheBoundOfProcessesRunAtOnce) {
    QTemporaryDir seen;
    const QByteArray running = seen.path().toUtf8() + "/running";
    // The scripts list this folder and put their markers in it, so it has to exist before the
    // first run.
    QDir().mkpath(QString::fromUtf8(running));
    // Each run notes how many others it found running, then stays a while.
    Fake fake("n=$(ls '" + running + "' | wc -l); echo $n >> '" + seen.path().toUtf8() + "/counts'; touch '" + running +
              "/'$$; sleep 0.3; rm '" + running + "/'$$; exit 1");
    std::vector<std::thread> callers;
    // Each caller makes its own engine, so the bound has to hold across engine objects and not
    // just within one. The text is a single character, which makes one run per caller.
    for (int i = 0; i < 6; ++i)
        callers.emplace_back([&] { fake.engine(20000).synthesize(QStringLiteral("あ"), {}, kGoOn); });
    for (std::thread& t : callers) t.join();
    const QList<QByteArray> counts = fbtest::readFile(seen.filePath(QStringLiteral("counts"))).split('\n');
    int runs = 0;
    for (const QByteArray& c : counts) {
        // The file ends in a newline, so split gives an empty last entry that is not a run.
        if (c.trimmed().isEmpty()) continue;
        ++runs;
        // A run counts the markers before adding its own, so the number is that of the others, and
        // at the bound it is one less than kMaxProcesses.
        EXPECT_LT(c.trimmed().toInt(), kMaxProcesses);
    }
    // Callers above the bound have to wait their turn and still run, not be turned away.
    EXPECT_EQ(runs, 6);
}

TEST(OpenJTalkRun, AHundredThousandCharactersAreRefusedAtOnce) {
    // Both the script and the timeout last ten minutes, so finishing within ten seconds shows that
    // the refusal waited for neither.
    Fake fake("exec sleep 600");
    const QString huge(100000, u'あ');
    QElapsedTimer t;
    t.start();
    const fb::speech::Synthesis s = fake.engine(600000).synthesize(huge, {}, kGoOn);
    EXPECT_TRUE(s.error.contains(QStringLiteral("長すぎます"))) << s.error.toStdString();
    const Reading r = fake.engine(600000).reading(huge, kGoOn);
    EXPECT_TRUE(r.error.contains(QStringLiteral("長すぎます")));
    EXPECT_LT(t.elapsed(), 10000);
}

TEST(OpenJTalkReal, SpeaksAndReadsWithTheInstalledVoice) {
    const auto voice = realVoice();
    if (!voice) GTEST_SKIP() << "Open JTalk or its voice is not installed";
    EXPECT_EQ(voice->identity(), QStringLiteral("open_jtalk:") + voice->voice().name);
    EXPECT_EQ(voice->language(), QStringLiteral("ja"));

    const QString text = fb::speech::spokenForm(QStringLiteral("次は、市役所前です。"));
    const fb::speech::Synthesis normal = voice->synthesize(text, {}, kGoOn);
    ASSERT_TRUE(normal.error.isEmpty()) << normal.error.toStdString();
    EXPECT_EQ(normal.pcm.rate, 48000);
    // The samples of all channels are counted together, so dividing by the rate alone gives
    // seconds for a mono voice.
    const double seconds = double(normal.pcm.samples.size()) / normal.pcm.rate;
    EXPECT_GT(seconds, 0.8);
    EXPECT_LT(seconds, 5.0);

    // Twice the rate is about half as long; twice the volume louder, a quarter softer.
    const fb::speech::Synthesis fast = voice->synthesize(text, {350, 50, 100}, kGoOn);
    EXPECT_LT(fast.pcm.samples.size(), normal.pcm.samples.size() * 0.65);
    // A volume of 25 is about -12 dB, a quarter of the amplitude. Half is the limit tested, which
    // leaves room for the voice.
    const fb::speech::Synthesis soft = voice->synthesize(text, {175, 50, 25}, kGoOn);
    EXPECT_LT(peak(soft.pcm.samples), peak(normal.pcm.samples) * 0.5);

    const Reading r = voice->reading(text, kGoOn);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.kana, QStringLiteral("ツギワ、シヤクショマエデス。"));

    // A long text is said whole, piece by piece.
    QString many;
    for (int i = 0; i < 30; ++i) many += QStringLiteral("次は市役所前です、");
    const fb::speech::Synthesis longer = voice->synthesize(many, {}, kGoOn);
    ASSERT_TRUE(longer.error.isEmpty()) << longer.error.toStdString();
    // Thirty repeats need only be 15 times as long as the one sentence. That leaves room for
    // differences in wording and pauses, but not for losing most of the pieces.
    EXPECT_GT(longer.pcm.samples.size(), normal.pcm.samples.size() * 15);
}
