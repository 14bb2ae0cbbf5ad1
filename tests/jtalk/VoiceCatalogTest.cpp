/*
 * Checks which voice files are accepted, why others are refused, and how folders are searched for
 * them. The header tests build one good voice in memory and damage it in one way at a time, then
 * look for an error. The catalog tests lay out temporary folders with good, broken, linked and
 * oversized files and compare the voices, rejections and notes that scanVoices returns. Two tests
 * also look at a voice installed on the machine and are skipped, wholly or in part, when it is
 * absent.
 */
#include "jtalk/VoiceCatalog.h"

#include "JtalkFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fb::jtalk;
using fbtest::voiceBytes;
using fbtest::writeFile;

namespace {

// An absolute path outside the temporary folders. Tests that use it first see whether the file can
// be found or opened.
const QString kNitech = QStringLiteral("/usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice");

// checkVoiceHeader takes the first bytes and the size of the whole file separately. Here the bytes
// are the whole file, so the two agree.
VoiceHeader check(const QByteArray& file) { return checkVoiceHeader(file, file.size()); }

QStringList names(const VoiceCatalog& c) {
    QStringList out;
    for (const Voice& v : c.voices) out << v.name;
    return out;
}

// The slash in front of the name keeps cut.htsvoice from matching a longer name that ends the same
// way. An empty result means that no rejection was recorded for the file, which is how the test
// shows that readme.txt was ignored.
QString reasonFor(const VoiceCatalog& c, const QString& fileName) {
    for (const RejectedVoice& r : c.rejected)
        if (r.path.endsWith(QLatin1Char('/') + fileName)) return r.reason;
    return {};
}

}  // namespace

TEST(VoiceHeader, TakesAWholeJapaneseVoice) {
    const VoiceHeader h = check(voiceBytes());
    EXPECT_TRUE(h.error.isEmpty()) << h.error.toStdString();
    EXPECT_EQ(h.samplingRate, 48000);
    EXPECT_EQ(h.comment, QStringLiteral("test voice"));

    QFile real(kNitech);
    // By now the generated voice has been checked, so a skip here gives up only the installed one.
    if (!real.open(QIODevice::ReadOnly)) GTEST_SKIP() << "hts-voice-nitech-jp-atr503-m001 is not installed";
    // Only the start of the file is read, but its full size is passed along, so the data ranges
    // can be held against the real length.
    const VoiceHeader n = checkVoiceHeader(real.read(kMaxVoiceHeaderBytes), real.size());
    EXPECT_TRUE(n.error.isEmpty()) << n.error.toStdString();
    EXPECT_EQ(n.samplingRate, 48000);
}

TEST(VoiceHeader, RefusesDamagedForeignAndHostileFiles) {
    // The size of 64 is tied to the text replaced further down: it makes the last range end at 63.
    // With another size that replacement would find nothing and leave a good voice.
    const QByteArray good = voiceBytes(64);
    QByteArray control = good;
    // The hex escape stops at the s, which is no hex digit, so exactly one control character lands
    // inside the word.
    control.replace("COMMENT:test voice", QByteArray("COMMENT:te\x01st voice"));
    QByteArray rate = good;
    // Too large for 32 bits, so a reader that let the number wrap could end up with a rate that
    // looks ordinary.
    rate.replace("SAMPLING_FREQUENCY:48000", "SAMPLING_FREQUENCY:99999999999");
    QByteArray noStates = good;
    noStates.replace("NUM_STATES:5\n", "");
    QByteArray backwards = good;
    backwards.replace("DURATION_PDF:0-9", "DURATION_PDF:9-0");
    QByteArray negative = good;
    // The leading minus makes the start of the range negative, although the same sign also
    // separates the two ends.
    negative.replace("DURATION_PDF:0-9", "DURATION_PDF:-5-9");
    QByteArray noPositions = good;
    noPositions.replace("DURATION_PDF:0-9\nSTREAM_WIN[MCP]:10-15,16-63\n", "");
    QByteArray garbledLine = good;
    garbledLine.replace("NUM_STREAMS:3", "NUM_STREAMS 3");
    // Most entries give the true size of their bytes, so that only the damage can be the cause.
    // The cut before the data keeps the 7 bytes of the [DATA] line and nothing after them; the cut
    // inside leaves 54 bytes where the ranges reach up to 63. The last entry has a good head and
    // merely claims a size one byte over the limit.
    const struct {
        const char* what;
        QByteArray head;
        qint64 size;
    } cases[] = {
        {"empty", {}, 0},
        {"not a voice", "RIFF....WAVEfmt ", 16},
        {"binary junk", QByteArray(4096, '\xff'), 4096},
        {"header without end", QByteArray("[GLOBAL]\nHTS_VOICE_VERSION:1.0\n") + QByteArray(70000, 'A'), 70031},
        {"cut before its data", good.left(good.indexOf("[DATA]") + 7), good.indexOf("[DATA]") + 7},
        {"cut inside its data", good.left(good.size() - 10), good.size() - 10},
        {"another version", voiceBytes(64, "HTS_TTS_JPN", "2.0"), voiceBytes(64, "HTS_TTS_JPN", "2.0").size()},
        {"an English voice", voiceBytes(64, "HTS_TTS_ENG"), voiceBytes(64, "HTS_TTS_ENG").size()},
        {"control characters", control, control.size()},
        {"sampling rate out of range", rate, rate.size()},
        {"a part missing", noStates, noStates.size()},
        {"a range backwards", backwards, backwards.size()},
        {"a range before the data", negative, negative.size()},
        {"no positions", noPositions, noPositions.size()},
        {"a line that is no key", garbledLine, garbledLine.size()},
        {"huge", good, kMaxVoiceBytes + 1},
    };
    for (const auto& c : cases) EXPECT_FALSE(checkVoiceHeader(c.head, c.size).error.isEmpty()) << c.what;
}

TEST(VoiceCatalog, OffersGoodVoicesAndSaysWhyTheRestAreLeftOut) {
    QTemporaryDir dir;
    const QString sys = dir.filePath(QStringLiteral("sys"));
    const QString user = dir.filePath(QStringLiteral("user"));
    // Written before a.htsvoice and one folder deeper, yet expected after it, so the order of
    // creation does not decide the order of the list.
    writeFile(sys + QStringLiteral("/b-voice/b.htsvoice"), voiceBytes());
    writeFile(sys + QStringLiteral("/a.htsvoice"), voiceBytes());
    // The first 100 bytes end inside the header, before any data.
    writeFile(sys + QStringLiteral("/cut.htsvoice"), voiceBytes().left(100));
    writeFile(sys + QStringLiteral("/readme.txt"), "not looked at");
    // The upper-case suffix has to count as well, and the different data size lets the size check
    // below tell this voice from the others.
    writeFile(user + QStringLiteral("/mine.HTSVOICE"), voiceBytes(128));
    writeFile(user + QStringLiteral("/junk.htsvoice"), QByteArray(3000, '\0'));
    // A folder can carry the suffix too, and must not be offered as a voice.
    QDir().mkpath(user + QStringLiteral("/folder.htsvoice"));
    // QFile::link takes the target first. This target does not exist, so the link leads nowhere
    // and must turn up among the rejected.
    QFile::link(dir.filePath(QStringLiteral("nowhere")), user + QStringLiteral("/dangling.htsvoice"));
    // A second way to the same file is one voice.
    QFile::link(sys + QStringLiteral("/a.htsvoice"), user + QStringLiteral("/again.htsvoice"));

    const VoiceCatalog c = scanVoices({{sys, QStringLiteral("システム")},
                                       {user, QStringLiteral("ユーザー")},
                                       {dir.filePath(QStringLiteral("absent")), QStringLiteral("なし")}});
    // Voices of the first folder come before those of the second. The link named again is not
    // listed, because its file is already there as a.
    EXPECT_EQ(names(c), (QStringList{"a", "b", "mine"}));
    ASSERT_EQ(c.voices.size(), 3u);
    EXPECT_EQ(c.voices[0].label, QStringLiteral("システム"));
    // The folder is the one that directly holds the file, while the label comes from the root that
    // was scanned.
    EXPECT_EQ(c.voices[1].folder, sys + QStringLiteral("/b-voice"));
    EXPECT_EQ(c.voices[2].label, QStringLiteral("ユーザー"));
    EXPECT_EQ(c.voices[2].size, voiceBytes(128).size());
    EXPECT_FALSE(reasonFor(c, QStringLiteral("cut.htsvoice")).isEmpty());
    EXPECT_FALSE(reasonFor(c, QStringLiteral("junk.htsvoice")).isEmpty());
    EXPECT_FALSE(reasonFor(c, QStringLiteral("dangling.htsvoice")).isEmpty());
    EXPECT_TRUE(reasonFor(c, QStringLiteral("readme.txt")).isEmpty());
    // The third root does not exist, and that alone is not worth a note.
    EXPECT_TRUE(c.notes.isEmpty()) << c.notes.join(QLatin1Char('\n')).toStdString();
}

TEST(VoiceCatalog, AHugeFileIsLeftOutUnreadAndNamesStayApart) {
    QTemporaryDir dir;
    const QString sys = dir.filePath(QStringLiteral("sys"));
    const QString user = dir.filePath(QStringLiteral("user"));
    writeFile(sys + QStringLiteral("/voice.htsvoice"), voiceBytes());
    // Another file of the same name, in the user's folder.
    writeFile(user + QStringLiteral("/voice.htsvoice"), voiceBytes(100));
    // Sparse: as large as it says, without the disk.
    QFile huge(user + QStringLiteral("/huge.htsvoice"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // The header is a good one, so the size is the only ground for refusing this file.
    huge.write(voiceBytes());
    ASSERT_TRUE(huge.resize(kMaxVoiceBytes + 1));
    // Closing writes out what QFile still buffers, so the scan sees the finished file.
    huge.close();
    const VoiceCatalog c = scanVoices({{sys, QStringLiteral("システム")}, {user, QStringLiteral("ユーザー")}});
    // The second voice of the same name gets a number. A synthesizer's identity is built from the
    // name, so two equal names could not be told apart there.
    EXPECT_EQ(names(c), (QStringList{"voice", "voice~2"}));
    EXPECT_TRUE(reasonFor(c, QStringLiteral("huge.htsvoice")).contains(QStringLiteral("大きすぎます")));
}

TEST(VoiceCatalog, WalkIsBoundedByLoopsDepthAndEntries) {
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("voices"));
    // Four folders below the root is still within reach, and the fifth is not. This pair pins the
    // bound from both sides.
    writeFile(root + QStringLiteral("/1/2/3/4/deep.htsvoice"), voiceBytes());
    writeFile(root + QStringLiteral("/1/2/3/4/5/too-deep.htsvoice"), voiceBytes());
    // Links back up: walked once, never forever.
    QFile::link(root, root + QStringLiteral("/1/up"));
    QFile::link(root + QStringLiteral("/1"), root + QStringLiteral("/1/2/loop"));
    const VoiceCatalog c = scanVoices({{root, QStringLiteral("ユーザー")}});
    // Exactly one entry: the file in the fifth folder is left out, and the two links do not list
    // the deep one again under another path.
    EXPECT_EQ(names(c), QStringList{"deep"});

    // A folder full of junk is looked at up to the bound, and says it stopped there.
    const QString junk = dir.filePath(QStringLiteral("junk"));
    QDir().mkpath(junk);
    // The numbers are padded with zeros to five digits, and all these names sort before zzz. A
    // walk in name order therefore uses up the bound before it comes to the voice.
    for (int i = 0; i < kMaxVoiceEntries + 10; ++i) {
        QFile f(junk + QStringLiteral("/%1.bin").arg(i, 5, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    writeFile(junk + QStringLiteral("/zzz.htsvoice"), voiceBytes());
    const VoiceCatalog j = scanVoices({{junk, QStringLiteral("ユーザー")}});
    EXPECT_TRUE(j.voices.empty());
    // One note covers the whole folder, however many entries were left over.
    EXPECT_EQ(j.notes.size(), 1);
}

TEST(VoiceCatalog, FindsTheSystemVoiceWhereDebianPutsIt) {
    if (!QFile::exists(kNitech)) GTEST_SKIP() << "hts-voice-nitech-jp-atr503-m001 is not installed";
    const VoiceCatalog c = scanVoices(defaultVoiceFolders());
    // The lookup is by full path, and the result is null when no voice has it, so the test stops
    // at the assertion before using the pointer.
    const Voice* v = c.find(kNitech);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->name, QStringLiteral("nitech_jp_atr503_m001"));
    EXPECT_EQ(v->samplingRate, 48000);
}

// The units are powers of 1024: 1169264 / 1048576 is 1.115, shown as 1.1, where a million bytes to
// the megabyte would give 1.2.
TEST(VoiceCatalog, SizesReadAsAPersonWritesThem) {
    EXPECT_EQ(sizeText(512), QStringLiteral("512 バイト"));
    EXPECT_EQ(sizeText(830 * 1024), QStringLiteral("830 KB"));
    EXPECT_EQ(sizeText(1169264), QStringLiteral("1.1 MB"));
}
