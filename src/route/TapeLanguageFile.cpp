/*
 * Finds, reads and checks the CSV file with a tape's lines in one other language. read() takes the
 * bytes from disk and hands them to parse(), which tests the size, then the encoding, then each
 * record against the number of tape rows. Records collect in a local map that reaches the result
 * only when nothing failed. Callers must test present as well as ok(), because a missing file
 * carries no error.
 */
#include "route/TapeLanguageFile.h"

#include "base/Csv.h"
#include "base/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace fb::route::tapelanguages {
namespace {

// Digits only: a sign, blanks or a fraction are a writer's mistake, not a row.
bool rowNumber(const QString& field, std::int32_t tapeRows, std::int32_t* row) {
    // Nine digits at most keep toInt() in range: 999999999 fits 32 bits, a tenth digit might not.
    // Leading zeros pass, so 007 is row 7.
    if (field.isEmpty() || field.size() > 9) return false;
    for (QChar c : field)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    const int v = field.toInt();
    if (v < 1 || v > tapeRows) return false;
    *row = v;
    return true;
}

// The message goes in last, so a %1 inside it is not taken for the place of the line number.
QString atLine(int line, const QString& what) { return QStringLiteral("%1 行目: %2").arg(line).arg(what); }

}  // namespace

const QStringList& languages() {
    static const QStringList all{QStringLiteral("en"), QStringLiteral("ko"), QStringLiteral("zh-Hans"),
                                 QStringLiteral("zh-Hant")};
    return all;
}

QString languageName(const QString& language) {
    if (language.compare(QLatin1String("ja"), Qt::CaseInsensitive) == 0) return QStringLiteral("日本語");
    if (language.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0) return QStringLiteral("英語");
    if (language.compare(QLatin1String("ko"), Qt::CaseInsensitive) == 0) return QStringLiteral("韓国語");
    if (language.compare(QLatin1String("zh-Hans"), Qt::CaseInsensitive) == 0) return QStringLiteral("中国語(簡体字)");
    if (language.compare(QLatin1String("zh-Hant"), Qt::CaseInsensitive) == 0) return QStringLiteral("中国語(繁体字)");
    return language;
}

Parsed parse(const QByteArray& bytes, std::int32_t tapeRows) {
    Parsed out;
    if (bytes.size() > kMaxFileBytes) {
        out.error = QStringLiteral("ファイルが大きすぎます(%1 バイトまで)").arg(kMaxFileBytes);
        return out;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // Has a meaning only after the conversion above, which is what records a bad byte.
    if (utf8.hasError()) {
        out.error = QStringLiteral("UTF-8 の文字でないバイトがあります");
        return out;
    }
    bool header = true;
    std::map<std::int32_t, QString> lines;
    QString error;
    // The first record must be the header; the flag sends the later ones to the row checks. Each
    // refusal sets error before returning false, which tells it from a fault the CSV reader
    // reports itself.
    const base::csv::Table t = base::csv::parse(text, [&](base::csv::Line& l) {
        if (header) {
            header = false;
            if (l.fields.size() != 2 || l.fields[0].trimmed() != QLatin1String("line") ||
                l.fields[1].trimmed() != QLatin1String("text")) {
                error = atLine(l.number, QStringLiteral("見出しが「line,text」ではありません"));
                return false;
            }
            return true;
        }
        if (l.fields.size() != 2) {
            error = atLine(l.number, QStringLiteral("欄が 2 つ(番号と文)ではありません"));
            return false;
        }
        std::int32_t row = 0;
        if (!rowNumber(l.fields[0].trimmed(), tapeRows, &row)) {
            error = atLine(
                l.number,
                QStringLiteral("番号「%1」の行が放送(1～%2 行)にありません").arg(l.fields[0].left(20)).arg(tapeRows));
            return false;
        }
        if (lines.count(row) > 0) {
            error = atLine(l.number, QStringLiteral("放送の %1 行目の文が二度あります").arg(row));
            return false;
        }
        // Trimmed before both tests, so a field of blanks counts as empty and outer blanks do not
        // count toward the limit.
        const QString sentence = l.fields[1].trimmed();
        if (sentence.size() > kMaxTextChars) {
            error = atLine(l.number, QStringLiteral("文が長すぎます(%1 字まで)").arg(kMaxTextChars));
            return false;
        }
        // A row without a translation is left out; an empty field means the same.
        if (!sentence.isEmpty()) lines.emplace(row, sentence);
        return true;
    });
    // The record checks' message goes before the reader's own. If header is still true with
    // neither, no record came at all, as with an empty file.
    if (!error.isEmpty()) {
        out.error = error;
    } else if (!t.error.isEmpty()) {
        out.error = atLine(t.errorLine, t.error);
    } else if (header) {
        out.error = QStringLiteral("見出しの行がありません");
    } else {
        out.lines = std::move(lines);
    }
    return out;
}

QString pathFor(const QString& folder, const QString& routeNumber, const QString& language) {
    return base::findInFolder(folder, routeNumber + QStringLiteral("tp.") + language + QStringLiteral(".csv"));
}

ReadResult read(const QString& path, std::int32_t tapeRows) {
    ReadResult r;
    QFile f(path);
    // A folder of that name is not a file either, and leaves present false.
    if (!QFileInfo(path).isFile()) return r;
    r.present = true;
    if (!f.open(QIODevice::ReadOnly)) {
        r.parsed.error = QStringLiteral("ファイルを開けません(%1)").arg(f.errorString());
        return r;
    }
    // One byte past the limit tells a file that is too large without reading all of it.
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    // read() may return the part it got before a failure; without this test a shortened file could
    // parse without error and pass as whole.
    if (f.error() != QFileDevice::NoError) {
        r.parsed.error = QStringLiteral("ファイルを読めません(%1)").arg(f.errorString());
        return r;
    }
    r.parsed = parse(bytes, tapeRows);
    return r;
}

}  // namespace fb::route::tapelanguages
