/*
 * Turns the bytes of a fare data file into CSV text and CSV back into records, and checks what the
 * board makes of names and file names. dump parses the bytes, settles whether the rows can be
 * shown, then writes a header and one line per whole record. Going back, buildBytes decodes UTF-8
 * and hands the text to build, which checks the header, then each line, and stops at the first
 * fault. Faults come back as text in the result, so a caller must look at error before using csv
 * or records.
 */
#include "Hy3Csv.h"

#include "base/Cp932.h"
#include "base/Csv.h"

#include <algorithm>

#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace fb::hy3tool {

namespace {

// build accepts just these names in this order, so the two must change together.
QString headerLine() {
    QStringList h{QStringLiteral("row"), QStringLiteral("name"), QStringLiteral("ticket")};
    for (int k = 1; k <= route::hy3::kColumns; ++k) h << QStringLiteral("c%1").arg(k);
    return base::csv::joinLine(h);
}

}  // namespace

// The count is judged before any record is touched: zero, negative and above kMaxRows each end
// with an error and an empty csv. A file cut short gives rows just when partialRows is set.
DumpResult dump(const QByteArray& fileBytes, bool partialRows) {
    DumpResult d;
    const route::hy3::Parsed p = route::hy3::parse(fileBytes);
    // Set ahead of the checks, so a refused file still tells the caller what count it declared.
    d.declaredRows = p.count;
    if (p.count == 0) {
        d.error = QStringLiteral("データの数が0です(未登録の系統の可能性があります)");
        return d;
    }
    if (p.count < 0) {
        d.error = QStringLiteral("データの数が負です(%1)").arg(p.count);
        return d;
    }
    if (p.count > route::hy3::kMaxRows) {
        d.error = QStringLiteral("データの数が%1で、最大の%2を超えています").arg(p.count).arg(route::hy3::kMaxRows);
        return d;
    }
    d.wholeRows = p.completeRecords;
    // With a count of 10 and 7 whole records, partialRows turns this from an error into a warning,
    // and rows 1 to 7 are written.
    if (p.completeRecords < p.count) {
        const QString what =
            QStringLiteral("ファイルが途中で切れています。%1 行あるはずが、そろっているのは %2 行だけです")
                .arg(p.count)
                .arg(p.completeRecords);
        if (!partialRows) {
            d.error = what + QStringLiteral("(そろった行だけを出すには --partial を付けます)");
            return d;
        }
        d.warning = what + QStringLiteral("。そろった %1 行だけを出しました").arg(p.completeRecords);
        // Even with partialRows there must be one whole record; build would refuse a CSV of
        // nothing but the header.
        if (p.completeRecords == 0) {
            d.error = what;
            return d;
        }
    }
    QString out = headerLine() + QLatin1Char('\n');
    int r = 0;
    for (const route::hy3::Record& rec : p.records) {
        // r counts the rows written so far. A record past the whole ones would put values into the
        // CSV that the file does not hold.
        if (r == p.completeRecords) break;
        QStringList f;
        f.reserve(3 + route::hy3::kColumns);
        // The CSV is meant for a spreadsheet: a name must not run as a formula there.
        f << QString::number(++r) << base::csv::defuseFormula(rec.name()) << QString::number(rec.ticket);
        for (auto c : rec.columns) f << QString::number(c);
        out += base::csv::joinLine(f) + QLatin1Char('\n');
    }
    d.csv = out;
    return d;
}

// The cleaned header in names fixes how many cells are read on each later line, so a header that
// ends at c5 is enough, and c6 onwards keep what a new Record holds. Skipped blank lines make a
// record's place differ from its line number; messages use the line number.
BuildResult build(const QString& csvText) {
    BuildResult b;
    const base::csv::Table t = base::csv::parse(csvText);
    auto fail = [&b](int line, const QString& column, const QString& what) {
        b.records.clear();
        b.error = column.isEmpty() ? QStringLiteral("%1 行目: %2").arg(line).arg(what)
                                   : QStringLiteral("%1 行目, %2 列: %3").arg(line).arg(column, what);
        return b;
    };
    if (!t.error.isEmpty()) return fail(t.errorLine, {}, t.error);
    // front() below needs at least one line.
    if (t.lines.empty()) return fail(1, {}, QStringLiteral("見出し行 row,name,ticket,c1,… がありません"));

    const QStringList& header = t.lines.front().fields;
    QStringList names;
    for (const QString& h : header) names << h.trimmed().toLower();
    // A spreadsheet saves the empty columns after the last one it was used in.
    while (!names.isEmpty() && names.last().isEmpty()) names.removeLast();
    if (names.size() < 3 || names[0] != QLatin1String("row") || names[1] != QLatin1String("name") ||
        names[2] != QLatin1String("ticket"))
        return fail(t.lines.front().number, {}, QStringLiteral("見出し行は row,name,ticket,c1,… で始めてください"));
    if (names.size() > 3 + route::hy3::kColumns)
        return fail(t.lines.front().number, {}, QStringLiteral("データ列は c1 から c150 までです"));
    // Index 3 must be c1 and index 152 c150, without gap or swap, because cells are later stored
    // by position and not by name. header has the text as typed; its indexes still match names,
    // which lost entries only at the end.
    for (qsizetype i = 3; i < names.size(); ++i)
        if (names[i] != QStringLiteral("c%1").arg(i - 2))
            return fail(t.lines.front().number, header[i], QStringLiteral("見出しは c%1 であるべきです").arg(i - 2));

    for (size_t li = 1; li < t.lines.size(); ++li) {
        const base::csv::Line& line = t.lines[li];
        // A line of empty cells is a row deleted in a spreadsheet, not a stop.
        if (std::all_of(line.fields.begin(), line.fields.end(), [](const QString& f) { return f.trimmed().isEmpty(); }))
            continue;
        // Tested after blank lines are skipped, so they do not count against kMaxRows.
        if (b.records.size() == static_cast<size_t>(route::hy3::kMaxRows))
            return fail(line.number, {}, QStringLiteral("行が多すぎます(最大 %1 行)").arg(route::hy3::kMaxRows));
        // Blank cells past the header pass, such as those from trailing commas; a value there
        // belongs to no column and would be lost unnoticed.
        for (qsizetype col = names.size(); col < line.fields.size(); ++col)
            if (!line.fields[col].trimmed().isEmpty())
                return fail(line.number, {}, QStringLiteral("見出しより多くの列があります"));
        // A writer that was cut off leaves a last line without its end, usually short of cells.
        if (!line.ended && (line.fields.size() < names.size() ||
                            (line.fields.size() == names.size() && line.fields.last().trimmed().isEmpty())))
            return fail(
                line.number, {},
                QStringLiteral(
                    "最後の行が行の終わりなしに途中で切れています(書き込みが途中で止まったファイルのようです)。"
                    "元のファイルから作り直してください。切れていないなら、最後の行のあとに改行を入れてください"));
        // The number in the row cell is not used: records follow the order of the lines. A line
        // holding just that number is not blank, though, and still becomes a record.
        route::hy3::Record rec;
        // value(1) gives an empty name on a line too short to have one, where a plain index would
        // be out of range.
        const QString name = base::csv::restoreFormulaText(line.fields.value(1));
        const base::cp932::Encoded enc = base::cp932::encode(name);
        if (!enc.ok)
            return fail(line.number, QStringLiteral("name"),
                        QStringLiteral("「%1」はシフトJISで表せません").arg(enc.badChar));
        // The limit is in encoded bytes, not characters, so the name is encoded before it is
        // fitted.
        const route::hy3::FittedName fit = route::hy3::fitName(enc.bytes);
        if (fit.cut)
            b.warnings << QStringLiteral("%1 行目, name 列: 名前が長すぎるため %2 バイトで切りました")
                              .arg(line.number)
                              .arg(fit.bytes.size());
        rec.nameBytes = fit.bytes;
        const QString split = splitOnBoard(enc.bytes);
        if (!split.isEmpty())
            b.warnings << QStringLiteral(
                              "%1 行目, name 列: 「%2」の「%3」は盤で二つのコマに割れて表示されます"
                              "(盤は 2 バイトずつ 1 コマに描くため、手前の半角文字が奇数個だと全角文字がずれます)。"
                              "半角文字を全角にするか、偶数個にしてください")
                              .arg(line.number)
                              .arg(name, split);
        // An ended line with fewer cells than the header leaves its remaining columns as the new
        // Record has them.
        for (qsizetype col = 2; col < std::min(line.fields.size(), names.size()); ++col) {
            // Digits typed with a Japanese input method are full-width (１６０, －１).
            const QString cell = line.fields[col].normalized(QString::NormalizationForm_KC).trimmed();
            // An empty cell is stored as 0.
            std::int16_t v = 0;
            if (!cell.isEmpty()) {
                bool ok = false;
                // Read as 64 bits and range-checked before narrowing: 40000 gets the range
                // message, where a straight cast to 16 bits would store -25536.
                const qlonglong n = cell.toLongLong(&ok);
                if (!ok) return fail(line.number, names[col], QStringLiteral("数値ではありません: \"%1\"").arg(cell));
                if (n < -32768 || n > 32767)
                    return fail(line.number, names[col],
                                QStringLiteral("%1 は -32768 から 32767 の範囲外です").arg(cell));
                v = static_cast<std::int16_t>(n);
            }
            // Index 2 is the ticket, so index 3 is c1 and goes to columns[0].
            if (col == 2)
                rec.ticket = v;
            else
                rec.columns[static_cast<size_t>(col - 3)] = v;
        }
        b.records.push_back(std::move(rec));
    }
    // Reached when only blank lines follow the header; the line after the header is named as the
    // place where rows were due.
    if (b.records.empty())
        return fail(t.lines.front().number + 1, {}, QStringLiteral("見出しのあとに停留所の行がありません"));
    if (b.records.size() == 1)
        b.warnings << QStringLiteral(
            "停留所が 1 行だけです。区間は行数より小さくなければならないので、盤には設定できません");
    return b;
}

// i is a byte offset, and board cells cover offsets 0-1, 2-3 and so on. After one half-width
// character a lead byte stands at 1, which is odd, so its character is returned; after two it
// stands at 2 and fits.
QString splitOnBoard(const QByteArray& nameBytes) {
    for (qsizetype i = 0; i < nameBytes.size(); ++i) {
        if (!base::cp932::isLeadByte(static_cast<unsigned char>(nameBytes[i]))) continue;
        if (i % 2 == 1) return base::cp932::decode(nameBytes.mid(i, 2));
        // Steps over the second byte, whose value in CP932 can also be that of a lead byte.
        ++i;
    }
    return {};
}

// 0.hy3 and 88.hy3 pass; 088.hy3 fails on its leading zero and 123456.hy3 on its six digits.
QString routeFileNameProblem(const QString& fileName) {
    // The board takes a name differing only in letter case (88.HY3) when there is no exact one.
    static const QRegularExpression routeFile(QStringLiteral("^(0|[1-9][0-9]{0,4})\\.hy3$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (routeFile.match(fileName).hasMatch()) return {};
    return QStringLiteral(
               "盤が読むのは系統番号の名前のファイル(系統 88 なら 88.hy3、先頭に 0 を付けない)です。"
               "「%1」は盤からは読めないので、名前を変えてください")
        .arg(fileName);
}

// Stateless makes an unfinished character at the very end count as an error, so text that passes
// the first decoding is whole. The later decodings only find out which message and line number to
// give.
BuildResult buildBytes(const QByteArray& csvBytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(csvBytes);
    if (!utf8.hasError()) return build(text);
    // Bytes that decode but for a character begun in the last ones: the file was cut mid-character.
    QStringDecoder open(QStringDecoder::Utf8);
    const QString head = open(csvBytes);
    if (!open.hasError()) {
        BuildResult b;
        b.error = QStringLiteral(
                      "%1 行目: ファイルが文字の途中で切れています(書き込みが途中で止まったファイルのようです)。"
                      "元のファイルから作り直してください")
                      .arg(head.count(QLatin1Char('\n')) + 1);
        return b;
    }
    // Name the first line that does not read as UTF-8.
    int line = 1;
    // The newline byte never occurs inside a multi-byte UTF-8 character, so each line can be
    // decoded alone.
    for (qsizetype start = 0; start <= csvBytes.size(); ++line) {
        qsizetype end = csvBytes.indexOf('\n', start);
        if (end < 0) end = csvBytes.size();
        QStringDecoder one(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = one(QByteArrayView(csvBytes).sliced(start, end - start));
        if (one.hasError()) break;
        start = end + 1;
    }
    BuildResult b;
    b.error = QStringLiteral(
                  "%1 行目: UTF-8 として読めないバイトがあります(シフトJIS で保存したファイルかもしれません。"
                  "UTF-8 で保存し直してください)")
                  .arg(line);
    return b;
}

QString writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    // Unbuffered, so that a short write (a full disk) is seen here: a failure in the final flush
    // of the write buffer is not reported by commit, and the cut file would replace the old one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return f.errorString();
    // One write may take fewer bytes than asked, so the loop goes on from done.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = f.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            // Returning before commit leaves a file already at path as it was.
            const QString e = f.errorString();
            f.cancelWriting();
            return e.isEmpty() ? QStringLiteral("書き込みが途中で止まりました") : e;
        }
        done += static_cast<qsizetype>(n);
    }
    if (!f.commit()) return f.errorString();
    return {};
}

}  // namespace fb::hy3tool
