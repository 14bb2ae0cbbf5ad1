// How often Open JTalk, given what the rules make of a text, says what a Japanese announcer says:
// common bus sentences, and the stop names of a real feed read from the name alone (the feed's own
// kana readings are only the answer here, never something the rules see). Prints every misreading.
#include "base/Csv.h"
#include "speech/SpokenText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace fb::speech {
namespace {

// Reader::available checks both paths first, so a machine that keeps them elsewhere skips the
// measured tests instead of failing them.
const QString kDictionary = QStringLiteral("/var/lib/mecab/dic/open-jtalk/naist-jdic");
const QString kVoice = QStringLiteral("/usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice");

// Readings compared as sounds: hiragana as katakana, long vowels (ー, オウ, エイ) as the vowel
// twice, ヲ ヅ ヂ as オ ズ ジ, accent marks and punctuation dropped.
QString folded(const QString& reading) {
    // Row v holds the kana that end in vowels[v], so the two must stay in step. Small kana are
    // listed too, since in チョー it is the ョ that carries the vowel.
    static const QString rows[5] = {
        QStringLiteral("アカガサザタダナハバパマヤャラワァ"), QStringLiteral("イキギシジチヂニヒビピミリィ"),
        QStringLiteral("ウクグスズツヅヌフブプムユュルゥ"), QStringLiteral("エケゲセゼテデネヘベペメレェ"),
        QStringLiteral("オコゴソゾトドノホボポモヨョロヲォ")};
    static const QString vowels = QStringLiteral("アイウエオ");
    auto vowelOf = [](QChar c) -> QChar {
        // ン and ッ stand in no row and give a null QChar, which leaves a following ー, ウ or イ as it
        // is.
        for (int v = 0; v < 5; ++v)
            if (rows[v].contains(c)) return vowels[v];
        return {};
    };
    QString out;
    for (QChar c : katakana(reading)) {
        // Dropped before the look back at out, so an accent mark between a kana and its ー does not
        // hide the vowel.
        if (QStringLiteral("’'/、。，．・ 　!?！？「」").contains(c)) continue;
        if (c == u'ヲ') c = u'オ';
        if (c == u'ヅ') c = u'ズ';
        if (c == u'ヂ') c = u'ジ';
        const QChar before = out.isEmpty() ? QChar() : vowelOf(out.back());
        if (c == u'ー' && !before.isNull())
            c = before;
        else if ((c == u'ウ' && before == u'オ') || (c == u'イ' && before == u'エ'))
            c = before;
        out += c;
    }
    return out;
}

// Open JTalk's pronunciation of text: the 10th field of each line of its text analysis.
class Reader {
public:
    static bool available(QString* why) {
        if (QStandardPaths::findExecutable(QStringLiteral("open_jtalk")).isEmpty())
            *why = QStringLiteral("open_jtalk is not installed");
        else if (!QFile::exists(kDictionary))
            *why = QStringLiteral("the naist-jdic dictionary is not installed");
        else if (!QFile::exists(kVoice))
            *why = QStringLiteral("the nitech voice is not installed");
        else
            return true;
        return false;
    }

    // The readings of texts, a few processes at a time.
    std::vector<QString> read(const std::vector<QString>& texts) {
        // One slot per text, in the order of texts, because readRight pairs heard[i] with
        // samples[i].
        std::vector<QString> out(texts.size());
        constexpr size_t kAtOnce = 4;
        for (size_t from = 0; from < texts.size(); from += kAtOnce) {
            std::vector<std::unique_ptr<QProcess>> running;
            for (size_t i = from; i < std::min(texts.size(), from + kAtOnce); ++i) {
                // The text goes in a file: written to a pipe it would wait for this thread.
                const QString input = dir_.filePath(QStringLiteral("text%1.txt").arg(i));
                QFile f(input);
                // A text that cannot be written starts no process; trace() then finds no file and
                // gives an empty reading, which cannot match a truth that has any sound.
                if (!f.open(QIODevice::WriteOnly) || f.write(texts[i].toUtf8() + '\n') < 0) continue;
                // Closed here so that the text is flushed before open_jtalk opens the file.
                f.close();
                auto p = std::make_unique<QProcess>();
                p->setStandardInputFile(QProcess::nullDevice());
                // Only the trace (-ot) is wanted; the sound itself (-ow) is thrown away.
                p->start(QStringLiteral("open_jtalk"),
                         {QStringLiteral("-x"), kDictionary, QStringLiteral("-m"), kVoice, QStringLiteral("-ot"),
                          tracePath(i), QStringLiteral("-ow"), QStringLiteral("/dev/null"), input});
                // Kept until the batch's traces are read, since destroying a QProcess kills a
                // program still running.
                running.push_back(std::move(p));
            }
            for (auto& p : running) p->waitForFinished(30000);
            for (size_t i = from; i < std::min(texts.size(), from + kAtOnce); ++i) out[i] = trace(i);
        }
        return out;
    }

private:
    QString tracePath(size_t i) const { return dir_.filePath(QStringLiteral("trace%1.txt").arg(i)); }
    // Joins the pronunciations in the trace's analysis section without separators; the heading
    // opens the section and the first blank line closes it.
    QString trace(size_t i) const {
        QFile f(tracePath(i));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QString reading;
        bool inAnalysis = false;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
            if (line.startsWith(QLatin1String("[Text analysis result]"))) {
                inAnalysis = true;
            } else if (inAnalysis) {
                if (line.trimmed().isEmpty()) break;
                const QStringList fields = line.split(u',');
                if (fields.size() > 9) reading += fields[9];
            }
        }
        return reading;
    }

    // Deleted with the Reader. File names carry the text's index, so processes running together
    // never share one.
    QTemporaryDir dir_;
};

struct Sample {
    QString text;
    QString truth;
};

// The share of samples read right; prints those read wrong.
double readRight(const std::vector<Sample>& samples, const std::function<QString(const QString&)>& given,
                 const char* what) {
    std::vector<QString> spoken;
    for (const Sample& s : samples) spoken.push_back(given(s.text));
    // A new Reader starts from an empty folder, so a trace left by an earlier call cannot be taken
    // for this one's.
    const std::vector<QString> heard = Reader().read(spoken);
    int right = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (folded(heard[i]) == folded(samples[i].truth)) {
            ++right;
        } else {
            std::printf("misread (%s): %s\n  given  %s\n  heard  %s\n  truth  %s\n", what, qPrintable(samples[i].text),
                        qPrintable(spoken[i]), qPrintable(heard[i]), qPrintable(samples[i].truth));
        }
    }
    // No samples give 0 rather than a division by zero, so an empty list fails any bound above 0.
    const double rate = samples.empty() ? 0 : double(right) / double(samples.size());
    std::printf("%s: %d of %zu read right (%.1f %%)\n", what, right, samples.size(), rate * 100);
    return rate;
}

// The checks are EXPECT because gtest's fatal assertions cannot be used in a function that returns
// a value. A file that does not open gives an empty list, which the caller's size check stops.
std::vector<Sample> busSentences() {
    QFile f(QStringLiteral(FB_SOURCE_DIR "/tests/speech/readings/bus-sentences.tsv"));
    // Text mode turns CRLF into LF, so no carriage return ends up in the second cell.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<Sample> out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList cells = line.split(u'\t');
        EXPECT_EQ(cells.size(), 2) << line.toStdString();
        if (cells.size() == 2) out.push_back({cells[0], cells[1]});
    }
    return out;
}

// The stop names of the shared feed and their readings (translations.txt, ja-Hrkt).
std::vector<Sample> feedNames() {
    QFile f(QStringLiteral(FB_SHARED_DIR "/gtfs/donanbus/translations.txt"));
    // Unlike the bus sentences, the feed may be absent: the empty list makes the caller skip.
    if (!f.open(QIODevice::ReadOnly)) return {};
    const base::csv::Table table = base::csv::parse(QString::fromUtf8(f.readAll()));
    std::vector<Sample> out;
    for (const base::csv::Line& l : table.lines)
        if (l.fields.size() >= 3 && l.fields[1] == QLatin1String("ja-Hrkt")) out.push_back({l.fields[0], l.fields[2]});
    return out;
}

class ReadingAccuracy : public testing::Test {
protected:
    void SetUp() override {
        QString why;
        if (!Reader::available(&why)) GTEST_SKIP() << "Open JTalk cannot be measured here: " << why.toStdString();
    }
};

TEST_F(ReadingAccuracy, BusSentencesAreReadAsAnAnnouncerReadsThem) {
    const std::vector<Sample> sentences = busSentences();
    // Keeps the share from resting on a handful of lines. With 60 sentences the bound of 0.95
    // allows three misreadings: 57 of 60 is 0.95, 56 is 0.933.
    ASSERT_GE(sentences.size(), 60u);
    // Only printed, to show what the rules add; no bound is set on it.
    readRight(
        sentences, [](const QString& t) { return t; }, "bus sentences, as written");
    EXPECT_GE(readRight(
                  sentences, [](const QString& t) { return spokenForm(t); }, "bus sentences, spoken form"),
              0.95);
}

TEST_F(ReadingAccuracy, StopNamesOfARealFeedAreReadRightFromTheNameAlone) {
    const std::vector<Sample> names = feedNames();
    if (names.empty()) GTEST_SKIP() << "the shared feed is not at " FB_SHARED_DIR;
    readRight(
        names, [](const QString& t) { return t; }, "stop names, as written");
    EXPECT_GE(readRight(
                  names, [](const QString& t) { return spokenForm(t); }, "stop names, spoken form"),
              0.90);
}

// Outside the fixture, so it runs without Open JTalk too.
TEST(ReadingComparison, FoldsWhatSoundsTheSame) {
    // Both become チュウオオチョオ: ー after ュ is ウ, and ー or ウ after オ or ョ is オ.
    EXPECT_EQ(folded(QStringLiteral("チューオーチョー")), folded(QStringLiteral("ちゅうおうちょう")));
    EXPECT_EQ(folded(QStringLiteral("セーリケンヲ")), folded(QStringLiteral("セイリケンオ")));
    EXPECT_EQ(folded(QStringLiteral("シュクヅ’")), folded(QStringLiteral("しゅくず")));
    // Folding must not go so far that real misreadings pass: 行き said as イキ instead of ユキ has to
    // count.
    EXPECT_NE(folded(QStringLiteral("オフリ")), folded(QStringLiteral("オオリ")));
    EXPECT_NE(folded(QStringLiteral("イキ")), folded(QStringLiteral("ユキ")));
}

}  // namespace
}  // namespace fb::speech
