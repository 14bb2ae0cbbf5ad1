/*
 * Converts between the rows of a stops file and its CSV bytes. Column, columns() and the field
 * list in writeStops share one order, which ties an enum value to its heading and its place in a
 * written line. Reading looks the headings up in the first line, so the file's own order may
 * differ. A read is all or nothing: loadStops passes the bytes to readStops, and an error in one
 * row leaves no rows at all.
 */
#include "stops/StopsFile.h"
#include "base/SmallFile.h"

#include "base/Csv.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace fb::stops {

namespace {

// The values index columns() and the array at in readStops, so a new column goes before
// ColumnCount and at the same place in columns() and writeStops.
enum Column {
    Row,
    StopId,
    Name,
    Reading,
    Source,
    Lat,
    Lon,
    Parent,
    NameEn,
    NameZhHans,
    NameZhHant,
    NameKo,
    NameEnSource,
    ColumnCount
};

QString cut(const QString& s) {
    if (s.size() <= kMaxFieldChars) return s;
    // The limit counts UTF-16 units. If unit 1024 is the first half of a surrogate pair, the cut
    // falls one earlier, at 1023, and the whole character goes.
    qsizetype n = kMaxFieldChars;
    if (s.at(n - 1).isHighSurrogate()) --n;  // a character is never split
    return s.left(n);
}

}  // namespace

const QStringList& columns() {
    static const QStringList c{
        QStringLiteral("row"),           QStringLiteral("stop_id"),        QStringLiteral("name"),
        QStringLiteral("reading"),       QStringLiteral("reading_source"), QStringLiteral("lat"),
        QStringLiteral("lon"),           QStringLiteral("parent_station"), QStringLiteral("name_en"),
        QStringLiteral("name_zh_hans"),  QStringLiteral("name_zh_hant"),   QStringLiteral("name_ko"),
        QStringLiteral("name_en_source")};
    return c;
}

QString stopsFileName(int routeNumber) { return QStringLiteral("%1stops.csv").arg(routeNumber); }

QString sourceName(ReadingSource s) {
    switch (s) {
    case ReadingSource::Feed: return QStringLiteral("feed");
    case ReadingSource::User: return QStringLiteral("user");
    case ReadingSource::None: break;
    }
    return {};
}

QString nameSourceName(NameSource s) {
    switch (s) {
    case NameSource::Feed: return QStringLiteral("feed");
    case NameSource::Made: return QStringLiteral("made");
    case NameSource::None: break;
    }
    return {};
}

QString formatDegrees(double degrees) {
    QString t = QString::number(degrees, 'f', 8);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    // A whole number has lost all its places by now: 141.00000000 is down to "141." here.
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    // A tiny negative value such as -0.000000001 rounds to -0.00000000, which the steps above
    // leave as "-0".
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t;
}

std::optional<double> parseDegrees(const QString& text, double limit) {
    const QString t = text.trimmed();
    // An empty text is no coordinate; a caller for whom empty means "not given" has to test for it
    // first, as readStops does.
    if (t.isEmpty() || t.size() > 40) return std::nullopt;
    // Plain decimals only: no exponent, no inf or nan, no hexadecimal.
    for (const QChar c : t)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-') &&
            c != QLatin1Char('+'))
            return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > limit) return std::nullopt;
    return v;
}

QByteArray writeStops(const std::vector<StopRow>& rows) {
    QString out = columns().join(QLatin1Char(',')) + QStringLiteral("\r\n");
    int r = 0;
    for (const StopRow& s : rows) {
        // The values must stand in the order of columns(), since nothing else links a value to its
        // heading.
        const QStringList f{QString::number(++r),
                            cut(s.stopId),
                            cut(s.name),
                            cut(s.reading),
                            sourceName(s.readingSource),
                            s.lat ? formatDegrees(*s.lat) : QString(),
                            s.lon ? formatDegrees(*s.lon) : QString(),
                            cut(s.parentStation),
                            cut(s.nameEn),
                            cut(s.nameZhHans),
                            cut(s.nameZhHant),
                            cut(s.nameKo),
                            nameSourceName(s.nameEnSource)};
        out += base::csv::joinLine(f) + QStringLiteral("\r\n");
    }
    return "\xEF\xBB\xBF" + out.toUtf8();
}

StopsRead readStops(const QByteArray& bytes, int expectedRows) {
    StopsRead r;
    if (bytes.size() > kMaxFileBytes) {
        r.error = QStringLiteral("ファイルが大きすぎます");
        return r;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (utf8.hasError()) {
        r.error = QStringLiteral("UTF-8 として読めないバイトがあります");
        return r;
    }
    // The field index of each column in this file, -1 for one the heading line lacks. Only row and
    // name must be there; the others then read as empty.
    int at[ColumnCount];
    std::fill(std::begin(at), std::end(at), -1);
    bool header = false;
    const auto bad = [&](int line, const QString& what) {
        r.error = QStringLiteral("%1 行目: %2").arg(line).arg(what);
        return false;
    };
    const base::csv::Table t = base::csv::parse(text, [&](base::csv::Line& l) {
        if (l.fields.size() > kMaxColumns) return bad(l.number, QStringLiteral("列が多すぎます"));
        if (!header) {
            header = true;
            // Headings are matched exactly, letter case and blanks included, and the first of two
            // equal ones counts.
            for (int c = 0; c < ColumnCount; ++c) at[c] = static_cast<int>(l.fields.indexOf(columns().at(c)));
            if (at[Row] < 0 || at[Name] < 0) return bad(l.number, QStringLiteral("見出しに row と name がありません"));
            return true;
        }
        // A line of empty fields is skipped before the row check, so it takes up no row number.
        if (std::all_of(l.fields.begin(), l.fields.end(), [](const QString& s) { return s.trimmed().isEmpty(); }))
            return true;
        // Empty both for a column the file lacks and for a line too short to reach it, so the code
        // below need not tell them apart.
        const auto field = [&](Column c) { return at[c] < 0 ? QString() : l.fields.value(at[c]).trimmed(); };
        for (const QString& f : l.fields)
            if (f.size() > kMaxFieldChars) return bad(l.number, QStringLiteral("長すぎる値があります"));
        if (static_cast<int>(r.rows.size()) >= kMaxRows)
            return bad(l.number, QStringLiteral("行が %1 を超えています").arg(kMaxRows));
        StopRow s;
        bool ok = false;
        s.row = field(Row).toInt(&ok);
        // Row numbers must run 1, 2, 3 without a gap: with two rows read, the next has to say 3. A
        // line lost, doubled or moved is caught here, before names land on the wrong stop.
        if (!ok || s.row != static_cast<int>(r.rows.size()) + 1)
            return bad(l.number, QStringLiteral("row が %1 ではありません").arg(r.rows.size() + 1));
        s.stopId = field(StopId);
        s.name = field(Name);
        s.reading = field(Reading);
        const QString source = field(Source);
        if (source == QLatin1String("feed"))
            s.readingSource = ReadingSource::Feed;
        else if (source == QLatin1String("user"))
            s.readingSource = ReadingSource::User;
        else if (!source.isEmpty())
            return bad(
                l.number,
                QStringLiteral("reading_source「%1」は feed、user、空のどれでもありません").arg(source.left(40)));
        const QString lat = field(Lat), lon = field(Lon);
        // The condition tests whether the optional holds a value, not the number in it, so a
        // latitude of 0 passes. An empty field leaves lat unset and is no error.
        if (!lat.isEmpty() && !(s.lat = parseDegrees(lat, 90)))
            return bad(l.number, QStringLiteral("lat「%1」は緯度として読めません").arg(lat.left(40)));
        if (!lon.isEmpty() && !(s.lon = parseDegrees(lon, 180)))
            return bad(l.number, QStringLiteral("lon「%1」は経度として読めません").arg(lon.left(40)));
        s.parentStation = field(Parent);
        s.nameEn = field(NameEn);
        s.nameZhHans = field(NameZhHans);
        s.nameZhHant = field(NameZhHant);
        s.nameKo = field(NameKo);
        const QString enSource = field(NameEnSource);
        if (enSource == QLatin1String("feed"))
            s.nameEnSource = NameSource::Feed;
        else if (enSource == QLatin1String("made"))
            s.nameEnSource = NameSource::Made;
        else if (!enSource.isEmpty())
            return bad(
                l.number,
                QStringLiteral("name_en_source「%1」は feed、made、空のどれでもありません").arg(enSource.left(40)));
        // A source without an English name says nothing, so it is dropped; its spelling has been
        // checked all the same.
        if (s.nameEn.isEmpty()) s.nameEnSource = NameSource::None;
        r.rows.push_back(std::move(s));
        return true;
    });
    if (r.error.isEmpty() && !t.error.isEmpty()) r.error = QStringLiteral("%1 行目: %2").arg(t.errorLine).arg(t.error);
    if (r.error.isEmpty() && !header) r.error = QStringLiteral("見出しがありません");
    // A negative expectedRows skips this check, while 0 asks for a file with a heading and no
    // rows.
    if (r.error.isEmpty() && expectedRows >= 0 && static_cast<int>(r.rows.size()) != expectedRows)
        r.error =
            QStringLiteral("停留所が %1 行あり、運賃データの %2 行と合いません").arg(r.rows.size()).arg(expectedRows);
    // Rows read before the error go too, which keeps the promise that an error means no rows.
    if (!r.error.isEmpty()) r.rows.clear();
    return r;
}

StopsRead loadStops(const QString& path, int expectedRows) {
    // A file that cannot be read is reported in the same error field as one that cannot be
    // understood, so callers have one thing to test.
    const base::SmallFile file = base::readSmallFile(path, kMaxFileBytes);
    if (!file.ok()) {
        StopsRead r;
        r.error = file.error;
        return r;
    }
    return readStops(file.bytes, expectedRows);
}

}  // namespace fb::stops
