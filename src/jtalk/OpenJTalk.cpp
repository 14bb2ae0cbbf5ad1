/*
 * Turns Japanese text into sound, or into its kana reading, by running the open_jtalk program on
 * short pieces of it and joining what comes back. splitText cuts the text, runOnce gives each
 * piece a process and a temporary folder of its own under limits of time and size, and then
 * synthesize joins the samples while reading joins the kana that readingFromTrace takes from the
 * trace. The first failure or cancel drops what earlier pieces gave, so a caller gets the whole
 * text or none of it. The gate in processGate is the one piece of state that separate calls share.
 */
#include "jtalk/OpenJTalk.h"

#include "jtalk/WavFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace fb::jtalk {

namespace {

// A wait is broken off this often to look at cancel, both in the queue for a place and while the
// process runs.
constexpr int kPollMs = 20;
// Bounds the start of a process and also the wait for its end after a kill.
constexpr int kStartMs = 5000;

// Shared by every OpenJTalk of the program: the processes at once, whoever starts them.
QSemaphore& processGate() {
    // A static of the function is made once, on first use, even when several threads arrive
    // together.
    static QSemaphore gate(kMaxProcesses);
    return gate;
}

QString number(double v) { return QString::number(v, 'f', 3); }

// The ASCII full stop is left out, so a number such as 3.5 is not taken for two sentences.
bool sentenceEnd(QChar c) { return c == u'。' || c == u'！' || c == u'？' || c == u'!' || c == u'?' || c == u'．'; }

bool phraseEnd(QChar c) { return c == u'、' || c == u'，' || c == u',' || c == u' ' || c == u'\u3000'; }

// Cuts piece at its last phrase end within max, or at max.
void cutLong(QString piece, int max, QStringList& out) {
    // The search for a mark stops at the middle, so that a cut does not leave a tiny head: with
    // max 100 it tries index 99 down to 51 and cuts just after the mark it finds. With none there
    // it cuts at 100, or at 99 when a surrogate pair begins at index 99.
    while (piece.size() > max) {
        int at = -1;
        for (int i = max - 1; i > max / 2; --i)
            if (phraseEnd(piece[i])) {
                at = i + 1;
                break;
            }
        // Never between the two halves of a surrogate pair.
        if (at < 0) at = piece[max - 1].isHighSurrogate() ? max - 1 : max;
        const QString head = piece.left(at).trimmed();
        // A stretch of blanks alone is dropped here, so no process is started for it.
        if (!head.isEmpty()) out << head;
        piece = piece.mid(at);
    }
    piece = piece.trimmed();
    if (!piece.isEmpty()) out << piece;
}

// At most one of error, cancelled and nothingToSay is set. With none of them set the process ended
// well, and wav and trace hold what was asked for; a trace that could not be opened is left empty,
// which reading checks for.
struct RunOutcome {
    QByteArray wav;
    QByteArray trace;
    QString error;
    bool cancelled = false;
    bool nothingToSay = false;  // the piece had no sound in it (punctuation alone)
};

// A file that is missing or cannot be opened gives empty bytes, the same as an empty file.
QByteArray readHead(const QString& path, qsizetype max) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(max) : QByteArray();
}

QString firstLine(const QByteArray& bytes) {
    const QString s = QString::fromUtf8(bytes).trimmed();
    const QStringList lines = s.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // open_jtalk puts its own complaint last ("Error: …").
    return lines.isEmpty() ? QString() : lines.last().trimmed().left(200);
}

}  // namespace

// The two fixed places are tried before the search path, so a copy elsewhere on the path is used
// only when neither holds an executable file. Empty when there is none at all.
QString findProgram() {
    for (const char* place : {"/usr/bin/open_jtalk", "/usr/local/bin/open_jtalk"}) {
        const QFileInfo f(QString::fromLatin1(place));
        if (f.isFile() && f.isExecutable()) return f.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("open_jtalk"));
}

// The folder counts as a dictionary only when sys.dic is in it; an empty folder left behind gives
// an empty result.
QString findDictionary() {
    const QString dic = QStringLiteral("/var/lib/mecab/dic/open-jtalk/naist-jdic");
    return QFileInfo(dic + QStringLiteral("/sys.dic")).isFile() ? dic : QString();
}

// Gives both paths or neither: when one part is missing, the other is cleared too, so a caller may
// test either. When both are missing, why names the program alone. On success why is set to empty.
Installation findInstallation(QString* why) {
    Installation i{findProgram(), findDictionary()};
    QString problem;
    if (i.program.isEmpty())
        problem = QStringLiteral("Open JTalk (open_jtalk) が入っていません(パッケージ open-jtalk)");
    else if (i.dictionary.isEmpty())
        problem = QStringLiteral("Open JTalk の辞書が入っていません(パッケージ open-jtalk-mecab-naist-jdic)");
    if (!problem.isEmpty()) i = {};
    if (why) *why = problem;
    return i;
}

// Maps the settings to what open_jtalk takes: rate 175 becomes speed 1, pitch 50 a shift of 0,
// volume 100 a gain of 0 dB. At the ends, pitch 0 and 100 give -6 and +6 half tones and volume 200
// gives about +6.02 dB. Volume 0 has no logarithm, so -100 dB stands for silence.
QStringList tuningArguments(const speech::VoiceTuning& tuning) {
    const int rate = std::clamp(tuning.rate, 80, 450);
    const int pitch = std::clamp(tuning.pitch, 0, 100);
    const int volume = std::clamp(tuning.volume, 0, 200);
    const double db = volume == 0 ? -100.0 : 20.0 * std::log10(volume / 100.0);
    return {QStringLiteral("-r"),        number(rate / 175.0), QStringLiteral("-fm"),
            number((pitch - 50) * 0.12), QStringLiteral("-g"), number(db)};
}

QStringList splitText(const QString& text, int maxChars) {
    // The floor matters to cutLong: with a limit of 1 and a surrogate pair at the front it would
    // cut at 0 and never end.
    maxChars = std::max(maxChars, 8);
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        // Line breaks stay as hard borders between pieces, while other control and format
        // characters become blanks. No piece can then hold a line break, and runOnce writes each
        // one as a single line. A CR LF pair gives two breaks, the second of which ends an empty
        // line and adds nothing.
        if (c == u'\n' || c == u'\r')
            clean += u'\n';
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c == u'\u2028' ||
                 c == u'\u2029')
            clean += u' ';
        else
            clean += c;
    }
    // Sentences of a line go together while they fit: each piece is a process and a pause of its own.
    QStringList out;
    QStringList sentences;
    // Joins the waiting sentences in order until the next would pass the limit. With a limit of
    // 20, sentences of 8, 9 and 6 characters give pieces of 17 and 6. cutLong has already brought
    // each sentence within the limit, so no piece exceeds it.
    auto pack = [&] {
        QString piece;
        for (const QString& s : sentences) {
            if (!piece.isEmpty() && piece.size() + s.size() > maxChars) {
                out << piece.trimmed();
                piece.clear();
            }
            piece += s;
        }
        if (!piece.trimmed().isEmpty()) out << piece.trimmed();
        sentences.clear();
    };
    QString sentence;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const QChar c = clean[i];
        if (c == u'\n') {
            cutLong(sentence, maxChars, sentences);
            sentence.clear();
            // Packing at each line break keeps sentences of different lines out of one piece.
            pack();
            continue;
        }
        sentence += c;
        if (sentenceEnd(c)) {
            cutLong(sentence, maxChars, sentences);
            sentence.clear();
        }
    }
    // The last sentence may have no closing mark, and the last line no break, so both steps are
    // done once more.
    cutLong(sentence, maxChars, sentences);
    pack();
    return out;
}

// Walks the lines after the heading of the text analysis until an empty line, the next heading or
// the end of the trace. Without the heading the result is empty, which looks the same as text with
// no reading, so reading tests for the heading first.
QString readingFromTrace(QByteArrayView trace) {
    const qsizetype start = trace.indexOf("[Text analysis result]");
    if (start < 0) return {};
    QString out;
    qsizetype at = trace.indexOf('\n', start);
    while (at >= 0 && at < trace.size()) {
        ++at;
        qsizetype eol = trace.indexOf('\n', at);
        if (eol < 0) eol = trace.size();
        QByteArrayView line = trace.sliced(at, eol - at);
        at = eol;
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty() || line.startsWith('[')) break;
        const QList<QByteArray> f = line.toByteArray().split(',');
        if (f.size() < 10) continue;
        const QString surface = QString::fromUtf8(f[0]);
        // Symbols add no kana; just the marks of a pause are kept, brought down to 。 and 、, and
        // the rest are dropped.
        if (f[1] == "記号") {
            if (surface == u"。" || surface == u"．" || surface == u"！" || surface == u"？" || surface == u"!" ||
                surface == u"?")
                out += u'。';
            else if (surface == u"、" || surface == u"，" || surface == u",")
                out += u'、';
            continue;
        }
        // The pronunciation (10th field) is what is heard, but it writes a long vowel as ー; where the
        // reading (9th) has the vowel's kana there, it is written as a reader writes it (オオリ, チョウ),
        // while a particle keeps its sound (ハ heard as ワ).
        QString kana = QString::fromUtf8(f[9]);
        // The marks ’ and ' are not kana. They go before the lengths are compared, since one left
        // in would make the two fields differ in length and the long vowels would stay as ー.
        kana.remove(u'’');
        kana.remove(u'\'');
        const QString written = QString::fromUtf8(f[8]);
        // The fields are matched character by character, so this works only at equal length: チョー
        // beside チョウ becomes チョウ, and ワ beside ハ stays ワ because it is no ー. At unequal lengths
        // the pronunciation is taken as it is.
        if (written.size() == kana.size())
            for (qsizetype i = 0; i < kana.size(); ++i)
                if (kana[i] == u'ー' && written[i] != u'ー') kana[i] = written[i];
        out += kana;
    }
    return out;
}

namespace {

// One process for one piece. wavPath and tracePath name what to ask for; the caller reads them.
RunOutcome runOnce(const Installation& inst, const QString& voice, const QString& piece, const QStringList& extra,
                   bool wantWav, bool wantTrace, int timeoutMs, const std::atomic<bool>& cancel) {
    RunOutcome r;
    // The wait for a free place is bounded by the timeouts of the runs ahead of it.
    QSemaphore& gate = processGate();
    // Taking the place in short tries lets a cancelled call leave the queue without starting
    // anything.
    while (!gate.tryAcquire(1, kPollMs)) {
        if (cancel.load()) {
            r.cancelled = true;
            return r;
        }
    }
    // Declared before the folder and the process, so it is destroyed after them: the place is
    // given back on every return, and only once both are gone.
    const QSemaphoreReleaser release(gate);
    // Starts after the place is won, so time spent in the queue does not count against the piece.
    QDeadlineTimer deadline(timeoutMs);

    QTemporaryDir dir;  // 0700, removed with what is in it
    if (!dir.isValid()) {
        r.error = QStringLiteral("一時フォルダーが作れません(%1)。").arg(dir.errorString());
        return r;
    }
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    const QString wav = dir.filePath(QStringLiteral("out.wav"));
    const QString trace = dir.filePath(QStringLiteral("trace.txt"));
    const QString errors = dir.filePath(QStringLiteral("errors.txt"));
    {
        QFile f(in);
        const QByteArray bytes = piece.toUtf8() + '\n';
        // The flush brings a failed write, such as a full disk, to light here and not as a
        // puzzling complaint from open_jtalk.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush()) {
            r.error = QStringLiteral("一時ファイルに書けません(%1)。").arg(f.errorString());
            return r;
        }
    }
    QStringList args{QStringLiteral("-x"), inst.dictionary, QStringLiteral("-m"), voice};
    if (wantWav) args << QStringLiteral("-ow") << wav;
    if (wantTrace) args << QStringLiteral("-ot") << trace;
    args << extra << in;

    QProcess p;
    p.setProgram(inst.program);
    p.setArguments(args);
    // With no pipes on these channels the process cannot wait for input or stall on output nobody
    // reads. Its complaints go to a file, where their size can be watched.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(errors);
    p.setWorkingDirectory(dir.path());
    p.start();
    if (!p.waitForStarted(kStartMs)) {
        r.error = QStringLiteral("open_jtalk を起動できません(%1)。").arg(p.errorString());
        return r;
    }
    // Waits after the kill so that, as a rule, the process has ended before its folder is removed.
    auto stop = [&p] {
        p.kill();
        p.waitForFinished(kStartMs);
    };
    // waitForFinished also gives false for a process that has already ended, so the state is asked
    // as well; otherwise such a run would go on to the checks for cancel and time.
    while (!p.waitForFinished(kPollMs) && p.state() != QProcess::NotRunning) {
        if (cancel.load()) {
            stop();
            r.cancelled = true;
            return r;
        }
        if (deadline.hasExpired()) {
            stop();
            r.error = QStringLiteral("open_jtalk が %1 秒たっても終わらないので止めました。").arg(timeoutMs / 1000.0);
            return r;
        }
        // What it writes is capped while it writes, not only when it is read.
        if ((wantWav && QFileInfo(wav).size() > kMaxWavBytes) || QFileInfo(trace).size() > kMaxWavBytes ||
            QFileInfo(errors).size() > kMaxTraceBytes) {
            stop();
            r.error = QStringLiteral("open_jtalk の出すものが大きすぎるので止めました。");
            return r;
        }
    }
    // Read before the exit code is judged, because the text tells silence from a failure.
    const QByteArray said = readHead(errors, 4096);
    if (p.exitStatus() != QProcess::NormalExit) {
        r.error = QStringLiteral("open_jtalk が途中で落ちました。");
        return r;
    }
    if (p.exitCode() != 0) {
        // Punctuation alone makes no sound; that is silence, not a failure.
        if (said.contains("No phoneme")) {
            r.nothingToSay = true;
            return r;
        }
        const QString line = firstLine(said);
        r.error = line.isEmpty() ? QStringLiteral("open_jtalk が失敗しました(終了コード %1)。").arg(p.exitCode())
                                 : QStringLiteral("open_jtalk が失敗しました(%1)。").arg(line);
        return r;
    }
    if (wantWav) {
        const QFileInfo info(wav);
        if (info.size() > kMaxWavBytes) {
            r.error = QStringLiteral("open_jtalk の出した音が大きすぎます。");
            return r;
        }
        QFile f(wav);
        if (!f.open(QIODevice::ReadOnly)) {
            r.error = QStringLiteral("open_jtalk が音を出しませんでした。");
            return r;
        }
        r.wav = f.read(kMaxWavBytes + 1);
    }
    if (wantTrace) r.trace = readHead(trace, kMaxTraceBytes);
    return r;
}

QString tooLong(qsizetype chars) {
    return QStringLiteral("文が長すぎます(%1 字)。Open JTalk で読むのは %2 字までです。").arg(chars).arg(kMaxTextChars);
}

}  // namespace

OpenJTalk::OpenJTalk(Installation installation, QString voicePath, int timeoutMs)
    : installation_(std::move(installation)), voicePath_(std::move(voicePath)), timeoutMs_(timeoutMs) {}

speech::Synthesis OpenJTalk::synthesize(const QString& text, const speech::VoiceTuning& tuning,
                                        const std::atomic<bool>& cancel) const {
    speech::Synthesis s;
    if (text.size() > kMaxTextChars) {
        s.error = tooLong(text.size());
        return s;
    }
    const QStringList extra = tuningArguments(tuning);
    for (const QString& piece : splitText(text)) {
        RunOutcome r = runOnce(installation_, voicePath_, piece, extra, true, false, timeoutMs_, cancel);
        // cancel is asked again because it may have been set after the process ended, when runOnce
        // no longer looks at it.
        if (r.cancelled || cancel.load()) {
            s = {};
            s.cancelled = true;
            return s;
        }
        if (!r.error.isEmpty()) {
            s = {};
            s.error = r.error;
            return s;
        }
        if (r.nothingToSay) continue;
        WavRead w = readWav(r.wav);
        if (!w.error.isEmpty()) {
            s = {};
            s.error = QStringLiteral("open_jtalk の出した%1").arg(w.error);
            return s;
        }
        if (w.pcm.samples.empty()) continue;
        // A rate of 0 means no piece has given sound yet. The first that does sets the format, and
        // later ones must match it, since samples are joined without conversion. Text made of
        // punctuation alone ends with rate 0, no samples and no error.
        if (s.pcm.rate == 0) {
            s.pcm.rate = w.pcm.rate;
            s.pcm.channels = w.pcm.channels;
        } else if (s.pcm.rate != w.pcm.rate || s.pcm.channels != w.pcm.channels) {
            s = {};
            s.error = QStringLiteral("open_jtalk の出した音の形式が途中で変わりました。");
            return s;
        }
        // The limit is checked before the samples are added, and counts those of all channels: 10
        // seconds at 48000 Hz in two channels are 960000.
        if (s.pcm.samples.size() + w.pcm.samples.size() >
            size_t(kMaxSpeechSeconds) * size_t(s.pcm.rate) * size_t(s.pcm.channels)) {
            s = {};
            s.error = QStringLiteral("読み上げが長すぎます。");
            return s;
        }
        s.pcm.samples.insert(s.pcm.samples.end(), w.pcm.samples.begin(), w.pcm.samples.end());
    }
    return s;
}

Reading OpenJTalk::reading(const QString& text, const std::atomic<bool>& cancel) const {
    Reading out;
    if (text.size() > kMaxTextChars) {
        out.error = tooLong(text.size());
        return out;
    }
    for (const QString& piece : splitText(text)) {
        // open_jtalk synthesises even when no sound is asked for; at four times the speed that costs a
        // third as long, and the analysis does not depend on it.
        RunOutcome r = runOnce(installation_, voicePath_, piece, {QStringLiteral("-r"), QStringLiteral("4")}, false,
                               true, timeoutMs_, cancel);
        if (r.cancelled || cancel.load()) return {{}, {}, true};
        if (!r.error.isEmpty()) return {{}, r.error, false};
        // The marks are reduced to 。 and 、 as in readingFromTrace, so ！？ becomes 。。, and blanks
        // are left out.
        if (r.nothingToSay) {
            // Punctuation alone: kept as it stands.
            for (const QChar c : piece)
                if (sentenceEnd(c))
                    out.kana += u'。';
                else if (phraseEnd(c) && c != u' ' && c != u'\u3000')
                    out.kana += u'、';
            continue;
        }
        if (!r.trace.contains("[Text analysis result]"))
            return {{}, QStringLiteral("open_jtalk が読みを出しませんでした。"), false};
        out.kana += readingFromTrace(r.trace);
    }
    return out;
}

}  // namespace fb::jtalk
