/*
 * Keeps the table of how each stop name is read aloud and carries a changed reading into the
 * announcement files already written. changeReading loads the table, checks the new reading, and
 * compares what the stop was called before and after. Where that differs, it finds the stop's
 * lines by matching them against the importer's sentences and replaces only their text. Tapes and
 * table go through one OutputFolder, with a single commit at the end. announcementOf uses the same
 * matching to find a sentence to show for a stop.
 */
#include "gtfs/Readings.h"
#include "base/SmallFile.h"

#include "base/Cp932.h"
#include "base/Cp932Text.h"
#include "base/Csv.h"
#include "gtfs/OutputFolder.h"
#include "gtfs/PatternSteps.h"
#include "gtfs/Sentences.h"
#include "route/Hy3Format.h"
#include "stops/StopsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace fb::gtfs {

namespace {

// readReadings fetches cells by position, so this order, the indexes there and the field order in
// writeReadings must change together.
const QStringList kColumns{QStringLiteral("stop_name"), QStringLiteral("reading"), QStringLiteral("source"),
                           QStringLiteral("feed_reading"), QStringLiteral("route_numbers")};

constexpr qint64 kMaxTapeBytes = 1024 * 1024;  // an announcement file of 301 rows is a few KiB
// A fare data file of 301 rows with the longest names the format allows.
constexpr qint64 kMaxFareBytes = 301LL * (2 + 0xFFFF + 2 + 2 * route::hy3::kColumns) + 2;

// A text as the tape file holds it once written and read back (quotes gone, CP932 substitutes).
QString onTape(const QString& text) {
    // formSaying compares with this form, so a name holding a quote or a character CP932 lacks
    // still matches its line.
    return base::cp932::decode(base::cp932::encodeSubstituting(tapeText(text)).bytes);
}

// The texts the importer writes for a stop (its one table of sentences), by number.
const auto& kForms = kSentences;
// formSaying returns an index into kForms, so the values of Sentence must follow the order of that
// table.
constexpr int kGreeting = static_cast<int>(Sentence::Greeting);

// A line of an announcement file: its text, where the text field ends, and the step flag.
struct TapeLine {
    bool quoted = false;  // the importer quotes every text it writes
    QString text;
    qsizetype close = -1;  // the closing quote
    int step = 0;
};

// For the line "A",1,1 the text is A, close is 2 and step is 1. The comma is searched from the
// closing quote, so commas inside the text do no harm. A quote that is never closed leaves quoted
// false and step 0, and a step that is no number also reads as 0.
TapeLine parseLine(const QString& line) {
    TapeLine t;
    qsizetype end = -1;
    if (line.startsWith(QLatin1Char('"'))) {
        t.close = line.indexOf(QLatin1Char('"'), 1);
        if (t.close >= 0) {
            t.quoted = true;
            t.text = line.mid(1, t.close - 1);
            end = line.indexOf(QLatin1Char(','), t.close);
        }
    } else {
        end = line.indexOf(QLatin1Char(','));
    }
    if (end >= 0) t.step = line.mid(end + 1).section(QLatin1Char(','), 0, 0).trimmed().toInt();
    return t;
}

// Which of the importer's forms the text is for a stop said as `name`; -1 for none.
int formSaying(const QString& text, const QString& name) {
    // The first form that matches wins, so of two sentences that come out alike the lower index is
    // returned.
    for (int f = 0; f < static_cast<int>(std::size(kForms)); ++f)
        if (text == onTape(kForms[f].arg(name))) return f;
    return -1;
}

// Rewrites the lines the importer wrote for a stop said as `from`. When another stop of the file
// is said the same way, a line is the stop's only where the board shows it: `board` is its name in
// the fare data `names`, the greeting names the last row and every step flag 1 moves the board.
bool rewriteTape(QStringList& lines, const QString& from, const QString& to, const QByteArray& board,
                 const std::vector<QByteArray>* names) {
    bool changed = false;
    // Without names last is -1, row stays 0 and each matching line is rewritten, whatever its
    // place.
    const int last = names ? static_cast<int>(names->size()) - 1 : -1;
    int row = 0;
    for (QString& line : lines) {
        const TapeLine t = parseLine(line);
        // Must come before the tests below: lines of other stops, or without quotes, move the
        // board as well.
        if (t.step == 1 && row < last) ++row;
        if (!t.quoted) continue;
        const int form = formSaying(t.text, from);
        if (form < 0) continue;
        if (names) {
            // With 4 rows the greeting stands for row 3, and the first stepping line for row 1, as
            // row has already moved. A line without a step after it speaks of the row still to
            // come, here row 2.
            const int shown = form == kGreeting ? last : t.step == 1 ? row : std::min(row + 1, last);
            if (shown < 0 || names->at(static_cast<size_t>(shown)) != board) continue;
        }
        // Everything from the closing quote on is kept, so the step flags stay as they were.
        line = QLatin1Char('"') + tapeText(kForms[form].arg(to)) + line.mid(t.close);
        changed = true;
    }
    return changed;
}

// Writes to error only on failure, and callers test it for emptiness, so it must be passed in
// empty.
QByteArray readSmall(const QString& path, qint64 limit, QString* error) {
    base::SmallFile file = base::readSmallFile(path, limit);
    if (!file.ok()) *error = QStringLiteral("%1: %2").arg(path, file.error);
    return std::move(file.bytes);
}

}  // namespace

// An empty result means the stop name itself is spoken. A user's reading is checked again here,
// because readReadings accepts any text in that column; one that cannot be said gives way to the
// feed's reading, which may be empty too. The feed's own reading is used unchecked.
QString readingInUse(const ReadingRow& row) {
    if (row.source == ReadingSource::Default || row.reading.isEmpty()) return {};
    if (row.source != ReadingSource::User) return row.reading;
    const QString r = normalizedReading(row.reading);
    if (readingProblem(r).isEmpty()) return r;
    return row.feedReading;
}

QString spokenName(const ReadingRow& row) {
    const QString r = readingInUse(row);
    return r.isEmpty() ? row.stopName : spokenKana(r);
}

QString normalizedReading(const QString& reading) {
    // A spacing voiced mark typed after its kana (ヒ゛) is meant as the combining one (ビ); NFKC alone
    // would make it a blank and a mark.
    QString r = reading;
    r.replace(QChar(0x309B), QChar(0x3099));
    r.replace(QChar(0x309C), QChar(0x309A));
    // This also widens half-width kana, so readingProblem needs only the full-width ranges. A
    // reading of blanks alone becomes empty, which changeReading takes as a wish to drop the
    // user's reading.
    return r.normalized(QString::NormalizationForm_KC).trimmed();
}

// Returns an empty text when the reading can be said. Expects the result of normalizedReading;
// length is counted in code points.
QString readingProblem(const QString& reading) {
    if (reading.isEmpty()) return QStringLiteral("読みが空です");
    const QList<uint> points = reading.toUcs4();
    if (points.size() > kMaxReadingLength)
        return QStringLiteral("読みが長すぎます(%1 文字まで)").arg(kMaxReadingLength);
    // The runs of what cannot be said, each once, as the user typed them.
    QStringList bad;
    QString run;
    // Called at each kana, so mostly with an empty run, which adds nothing. Blanks inside a run
    // stay part of it; only a run of nothing but blanks is named 空白.
    const auto endRun = [&] {
        const QString shown = run.trimmed().isEmpty() ? QStringLiteral("空白") : run.trimmed();
        if (!run.isEmpty() && !bad.contains(shown)) bad << shown;
        run.clear();
    };
    for (const uint u : points) {
        // ぁ to ゖ, ァ to ヶ and ー. The iteration marks ゝ and ヽ, the middle dot and ヷ to ヺ lie outside
        // and are refused.
        const bool kana = (u >= 0x3041 && u <= 0x3096) || (u >= 0x30A1 && u <= 0x30F6) || u == 0x30FC;
        if (kana)
            endRun();
        else
            run += QString::fromUcs4(reinterpret_cast<const char32_t*>(&u), 1);
    }
    endRun();
    if (bad.isEmpty()) return {};
    QString shown;
    // Five runs of 20 characters at the most keep the message short.
    for (const QString& b : bad.mid(0, 5)) shown += QStringLiteral("「%1」").arg(b.left(20));
    return QStringLiteral("%1は読み上げで言えません。ひらがなかカタカナ(のばす音は「ー」)で書いてください").arg(shown);
}

// Collects what looks odd without refusing it, each finding once. It takes text that is not
// normalized, so both widths of digits and letters are tested: １２番(Ａ) gives １２, the opening
// bracket, Ａ and the closing bracket.
QStringList readingOddities(const QString& reading) {
    QStringList found;
    const auto add = [&](const QString& what) {
        if (!found.contains(what)) found << what;
    };
    // A run of digits or letters is one oddity, as a reader sees it.
    QString run;
    const auto endRun = [&] {
        if (!run.isEmpty()) add(run);
        run.clear();
    };
    for (const QChar c : reading) {
        const char16_t u = c.unicode();
        const bool digit = (u >= u'0' && u <= u'9') || (u >= 0xFF10 && u <= 0xFF19);
        const bool letter = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= 0xFF21 && u <= 0xFF3A) ||
                            (u >= 0xFF41 && u <= 0xFF5A);
        if (digit || letter || u == u'#' || u == 0xFF03 || u == 0x2116) {
            run += c;
            continue;
        }
        // Ends the run before the bracket is added, so that findings keep the order of the text.
        endRun();
        const QChar::Category cat = c.category();
        if (cat == QChar::Punctuation_Open || cat == QChar::Punctuation_Close) add(QString(c));
    }
    endRun();
    // A route's tag written out: 「○○系統」「△△経由」, in the name's script or the dictionary's.
    for (const char* word : {"系統", "経由", "ケイトウ", "ケイユ", "けいとう", "けいゆ"}) {
        const QString w = QString::fromUtf8(word);
        if (reading.contains(w)) add(w);
    }
    return found;
}

// These words are what readReadings accepts in the source column.
QString sourceName(ReadingSource s) {
    switch (s) {
    case ReadingSource::Feed: return QStringLiteral("feed");
    case ReadingSource::User: return QStringLiteral("user");
    case ReadingSource::Default: break;
    }
    return QStringLiteral("default");
}

// Katakana lie 0x60 above the matching hiragana: か U+304B becomes カ U+30AB. Other characters, ー
// among them, stay as they are.
QString spokenKana(const QString& reading) {
    QString out = reading;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if ((u >= 0x3041 && u <= 0x3096) || u == 0x309D || u == 0x309E) c = QChar(static_cast<char16_t>(u + 0x60));
    }
    return out;
}

// Route numbers share one field, parted by blanks, which readReadings splits again.
QByteArray writeReadings(const std::vector<ReadingRow>& rows) {
    QString out = kColumns.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const ReadingRow& r : rows) {
        QStringList numbers;
        for (const int n : r.routes) numbers << QString::number(n);
        out += base::csv::joinLine(
                   {r.stopName, r.reading, sourceName(r.source), r.feedReading, numbers.join(QLatin1Char(' '))}) +
               QStringLiteral("\r\n");
    }
    return "\xEF\xBB\xBF" + out.toUtf8();
}

// Gives either all rows or an error with no rows, so that a caller cannot save half a table over
// the whole one.
ReadingsRead readReadings(const QByteArray& bytes) {
    ReadingsRead r;
    if (bytes.size() > kMaxReadingsBytes) {
        r.error = QStringLiteral("%1 が大きすぎます").arg(kReadingsFile);
        return r;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Decoding happens on the conversion to QString, so hasError tells something only after this
    // line. The decoder drops the byte order mark that writeReadings puts in front; otherwise the
    // first heading would not match.
    const QString text = utf8(bytes);
    if (utf8.hasError()) {
        r.error = QStringLiteral("%1 に UTF-8 として読めないバイトがあります").arg(kReadingsFile);
        return r;
    }
    bool header = false;
    QSet<QString> names;
    // Returns false so that a row check can record its message and refuse the line in one
    // statement.
    const auto bad = [&](int line, const QString& what) {
        r.error = QStringLiteral("%1 %2 行目: %3").arg(kReadingsFile).arg(line).arg(what);
        return false;
    };
    const base::csv::Table t = base::csv::parse(text, [&](base::csv::Line& l) {
        QStringList f;
        for (const QString& s : l.fields) f << s.trimmed();
        if (!header) {
            header = true;
            // Columns after the known five are allowed and ignored.
            if (f.mid(0, kColumns.size()) != kColumns)
                return bad(l.number, QStringLiteral("見出しが %1 ではありません").arg(kColumns.join(QLatin1Char(','))));
            return true;
        }
        if (std::all_of(f.begin(), f.end(), [](const QString& s) { return s.isEmpty(); })) return true;
        ReadingRow row;
        // value() gives an empty text for a cell that is not there, so a short line passes as long
        // as it names a stop.
        row.stopName = f.value(0);
        row.reading = f.value(1);
        row.feedReading = f.value(3);
        const QString source = f.value(2);
        if (row.stopName.isEmpty()) return bad(l.number, QStringLiteral("stop_name が空です"));
        // changeReading finds a row by its name alone, so a name may occur only once.
        if (names.contains(row.stopName))
            return bad(l.number, QStringLiteral("停留所「%1」が二度あります").arg(row.stopName));
        if (source == QLatin1String("feed"))
            row.source = ReadingSource::Feed;
        else if (source == QLatin1String("user"))
            row.source = ReadingSource::User;
        else if (source == QLatin1String("default") || source.isEmpty())
            row.source = ReadingSource::Default;
        else
            return bad(l.number, QStringLiteral("source「%1」は feed、user、default のどれでもありません").arg(source));
        for (const QString& n : f.value(4).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int v = n.toInt(&ok);
            // The number becomes part of file names such as 12tp.csv, hence no sign and a bounded
            // size.
            if (!ok || v < 0 || v > 99999)
                return bad(l.number, QStringLiteral("系統番号「%1」は数ではありません").arg(n));
            row.routes << v;
        }
        names.insert(row.stopName);
        r.rows.push_back(std::move(row));
        return true;
    });
    // A message from the row checks is more exact than the parser's and is kept.
    if (r.error.isEmpty() && !t.error.isEmpty())
        r.error = QStringLiteral("%1 %2 行目: %3").arg(kReadingsFile).arg(t.errorLine).arg(t.error);
    if (!r.error.isEmpty()) r.rows.clear();
    return r;
}

ReadingsRead loadReadings(const QString& outDir) {
    const QString path = QDir(outDir).filePath(kReadingsFile);
    // A folder without the table is no error: the result has no rows and no message.
    if (!QFileInfo::exists(path)) return {};
    ReadingsRead r;
    const QByteArray bytes = readSmall(path, kMaxReadingsBytes, &r.error);
    if (!r.error.isEmpty()) return r;
    return readReadings(bytes);
}

// Looks through the stop's routes in order for a sentence other than the greeting. The first
// greeting found is kept as a last resort, and the result is empty when no line names the stop.
QString announcementOf(const QString& outDir, const ReadingRow& row) {
    const QString said = spokenName(row);
    QString greeting;
    for (const int n : row.routes) {
        QString error;
        const QByteArray bytes =
            readSmall(QDir(outDir).filePath(QStringLiteral("%1tp.csv").arg(n)), kMaxTapeBytes, &error);
        // A route whose tape cannot be read is passed over; another one may still have the
        // sentence.
        if (!error.isEmpty()) continue;
        const QStringList lines = base::cp932::decode(bytes).split(QStringLiteral("\r\n"));
        // The route's stops say which rows are this stop: the importer's line for row r is line r.
        const QString stopsPath = QDir(outDir).filePath(stops::stopsFileName(n));
        if (QFileInfo::exists(stopsPath)) {
            const stops::StopsRead model = stops::loadStops(stopsPath);
            for (size_t r = 1; r < model.rows.size() && static_cast<qsizetype>(r) < lines.size(); ++r) {
                if (model.rows[r].name != row.stopName) continue;
                const TapeLine t = parseLine(lines[static_cast<qsizetype>(r)]);
                const int form = t.quoted ? formSaying(t.text, said) : -1;
                if (form >= 0 && form != kGreeting) return t.text;
            }
        }
        // Without a hit by row, a matching line anywhere in the tape will do, though it may belong
        // to a stop said the same way.
        for (const QString& line : lines) {
            const TapeLine t = parseLine(line);
            if (!t.quoted) continue;
            const int form = formSaying(t.text, said);
            if (form == kGreeting) {
                if (greeting.isEmpty()) greeting = t.text;
            } else if (form >= 0) {
                return t.text;
            }
        }
    }
    return greeting;
}

// An empty reading takes back the user's one: the feed's reading returns if there is one,
// otherwise the stop name is spoken.
ReadingChange changeReading(const QString& outDir, const QString& stopName, const QString& reading) {
    ReadingChange c;
    ReadingsRead rr = loadReadings(outDir);
    if (!rr.error.isEmpty()) {
        c.error = rr.error;
        return c;
    }
    const auto it =
        std::find_if(rr.rows.begin(), rr.rows.end(), [&](const ReadingRow& r) { return r.stopName == stopName; });
    if (it == rr.rows.end()) {
        c.error = QStringLiteral("%1 に停留所「%2」がありません").arg(kReadingsFile, stopName);
        return c;
    }
    // Must be taken before the row changes, since the tapes still hold this text and rewriteTape
    // searches for it.
    const QString before = spokenName(*it);
    const QString wanted = normalizedReading(reading);
    if (!wanted.isEmpty()) {
        if (const QString problem = readingProblem(wanted); !problem.isEmpty()) {
            c.error = problem;
            return c;
        }
        it->reading = wanted;
        it->source = ReadingSource::User;
    } else if (!it->feedReading.isEmpty()) {
        it->reading = it->feedReading;
        it->source = ReadingSource::Feed;
    } else {
        it->reading.clear();
        it->source = ReadingSource::Default;
    }
    const QString after = spokenName(*it);

    OutputFolder out(outDir);
    if (!out.begin()) {
        c.error = out.error();
        return c;
    }
    // A change that sounds the same, such as かえで to カエデ, leaves the tapes alone and only updates
    // the table.
    if (before != after) {
        const QByteArray board = boardName(stopName).bytes;
        for (const int n : it->routes) {
            const QString name = QStringLiteral("%1tp.csv").arg(n);
            const QString path = QDir(outDir).filePath(name);
            // A route without a tape is skipped, but a tape that exists and cannot be read ends
            // the whole change before the commit.
            if (!QFileInfo::exists(path)) continue;
            QString error;
            const QByteArray bytes = readSmall(path, kMaxTapeBytes, &error);
            if (!error.isEmpty()) {
                c.error = error;
                return c;
            }
            // Another stop of this file said the same way: the fare data tell whose line is whose.
            const bool shared = std::any_of(rr.rows.begin(), rr.rows.end(), [&](const ReadingRow& r) {
                return r.stopName != stopName && r.routes.contains(n) && spokenName(r) == before;
            });
            // Stays empty unless the spoken name is shared; rewriteTape then gets no names and
            // goes by the text alone.
            std::vector<QByteArray> names;
            if (shared) {
                QString hy3Error;
                const QByteArray fare =
                    readSmall(QDir(outDir).filePath(QStringLiteral("%1.hy3").arg(n)), kMaxFareBytes, &hy3Error);
                for (const route::hy3::Record& r : route::hy3::parse(fare).records) names.push_back(r.nameBytes);
                // The route's stops by the feed's names, where it has them: two stops the board
                // shows alike are still two.
                const QString stopsPath = QDir(outDir).filePath(stops::stopsFileName(n));
                if (QFileInfo::exists(stopsPath)) {
                    const stops::StopsRead model = stops::loadStops(stopsPath, static_cast<int>(names.size()));
                    // Row k here is row k of the board. The stop's own rows get the bytes
                    // rewriteTape compares with; the others get a leading \x01 so they do not pass
                    // for a board name.
                    for (size_t k = 0; k < model.rows.size(); ++k)
                        names[k] = model.rows[k].name == stopName
                                       ? board
                                       : QByteArrayLiteral("\x01") + model.rows[k].name.toUtf8();
                }
            }
            QStringList lines = base::cp932::decode(bytes).split(QStringLiteral("\r\n"));
            // A tape without a matching line is neither written nor listed in rewritten.
            if (!rewriteTape(lines, before, after, board, names.empty() ? nullptr : &names)) continue;
            // Splitting and joining on the same line end keeps the empty last piece, and with it
            // the final line break.
            base::cp932::Substituted s = base::cp932::encodeSubstituting(lines.join(QStringLiteral("\r\n")));
            if (!out.put(name, s.bytes)) {
                c.error = out.error();
                return c;
            }
            c.rewritten << name;
        }
    }
    // The table is written even when no tape changed. It goes last, and commit runs only if that
    // write succeeded.
    if (!out.put(kReadingsFile, writeReadings(rr.rows)) || !out.commit()) {
        c.error = out.error();
        c.rewritten.clear();
    }
    return c;
}

}  // namespace fb::gtfs
