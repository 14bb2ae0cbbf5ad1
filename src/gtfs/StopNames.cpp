/*
 * Converts rows of stop names in several languages to and from a UTF-8 CSV file. Writing and
 * reading share one column list and one length limit, so a written file can be read back. Loading
 * from a folder checks the file, then hands its bytes to the parser. A failure comes back as error
 * text with no rows, while a missing file gives an empty result without an error.
 */
#include "gtfs/StopNames.h"

#include "base/Csv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace fb::gtfs {

namespace {

// The order matters: the reader addresses columns by their index here, and the writer lists its
// fields in the same sequence.
const QStringList kColumns{QStringLiteral("stop_name"),      QStringLiteral("name_en"),
                           QStringLiteral("name_en_source"), QStringLiteral("name_ko"),
                           QStringLiteral("name_zh_hans"),   QStringLiteral("name_zh_hant")};

QString cut(const QString& s) {
    if (s.size() <= stops::kMaxFieldChars) return s;
    qsizetype n = stops::kMaxFieldChars;
    // When the last kept unit is the first half of a surrogate pair, it goes too, since half a
    // character cannot be encoded as UTF-8. The result is then one unit under the limit.
    if (s.at(n - 1).isHighSurrogate()) --n;
    return s.left(n);
}

}  // namespace

QByteArray writeStopNames(const std::vector<StopNameRow>& rows) {
    QString out = kColumns.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const StopNameRow& r : rows)
        out += base::csv::joinLine({cut(r.stopName), cut(r.en), stops::nameSourceName(r.enSource), cut(r.ko),
                                    cut(r.zhHans), cut(r.zhHant)}) +
               QStringLiteral("\r\n");
    return "\xEF\xBB\xBF" + out.toUtf8();
}

StopNamesRead readStopNames(const QByteArray& bytes) {
    StopNamesRead r;
    if (bytes.size() > kMaxNamesBytes) {
        r.error = QStringLiteral("%1 が大きすぎます").arg(kNamesFile);
        return r;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Converting to QString is what runs the decoder, so hasError() means something only after
    // this line. The decoder also drops a leading byte order mark, which would otherwise stick to
    // the first heading.
    const QString text = utf8(bytes);
    if (utf8.hasError()) {
        r.error = QStringLiteral("%1 に UTF-8 として読めないバイトがあります").arg(kNamesFile);
        return r;
    }
    int at[6] = {-1, -1, -1, -1, -1, -1};
    bool header = false;
    const base::csv::Table t = base::csv::parse(text, [&](base::csv::Line& l) {
        if (l.fields.size() > stops::kMaxColumns) {
            r.error = QStringLiteral("%1 %2 行目: 列が多すぎます").arg(kNamesFile).arg(l.number);
            return false;
        }
        if (!header) {
            header = true;
            // Columns are found by heading, so they may come in another order or among others.
            // Only stop_name is required; an absent one stays at -1 and reads as empty.
            for (int c = 0; c < 6; ++c) at[c] = static_cast<int>(l.fields.indexOf(kColumns.at(c)));
            if (at[0] < 0) {
                r.error = QStringLiteral("%1 1 行目: 見出しに stop_name がありません").arg(kNamesFile);
                return false;
            }
            return true;
        }
        const auto field = [&](int c) { return at[c] < 0 ? QString() : cut(l.fields.value(at[c]).trimmed()); };
        StopNameRow row;
        row.stopName = field(0);
        if (row.stopName.isEmpty()) return true;
        row.en = field(1);
        const QString source = field(2);
        // Without an English name the source is None whatever the cell says. With one, every value
        // other than "made" counts as Feed, including an empty cell.
        row.enSource = row.en.isEmpty()                  ? stops::NameSource::None
                       : source == QLatin1String("made") ? stops::NameSource::Made
                                                         : stops::NameSource::Feed;
        row.ko = field(3);
        row.zhHans = field(4);
        row.zhHant = field(5);
        r.rows.push_back(std::move(row));
        return true;
    });
    if (r.error.isEmpty() && !t.error.isEmpty())
        r.error = QStringLiteral("%1 %2 行目: %3").arg(kNamesFile).arg(t.errorLine).arg(t.error);
    // An error on a late line also discards the rows gathered before it.
    if (!r.error.isEmpty()) r.rows.clear();
    return r;
}

StopNamesRead loadStopNames(const QString& folder) {
    const QString path = QDir(folder).filePath(kNamesFile);
    const QFileInfo info(path);
    if (!info.exists()) return {};
    StopNamesRead r;
    QFile f(path);
    if (!info.isFile() || info.size() > kMaxNamesBytes || !f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("%1 を読めません").arg(kNamesFile);
        return r;
    }
    // Asking for one byte over the limit lets readStopNames reject a file that grew after the size
    // check above.
    return readStopNames(f.read(kMaxNamesBytes + 1));
}

}  // namespace fb::gtfs
