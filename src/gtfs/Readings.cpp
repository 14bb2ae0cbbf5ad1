#include "gtfs/Readings.h"

#include "base/Cp932.h"
#include "base/Cp932Text.h"
#include "base/Csv.h"
#include "gtfs/OutputFolder.h"
#include "gtfs/PatternSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace fb::gtfs {

namespace {

const QStringList kColumns{QStringLiteral("stop_name"), QStringLiteral("reading"), QStringLiteral("source"),
                           QStringLiteral("feed_reading"), QStringLiteral("route_numbers")};

constexpr qint64 kMaxTapeBytes = 1024 * 1024;  // an announcement file of 301 rows is a few KiB

// A text as the tape file holds it once written and read back (quotes gone, CP932 substitutes).
QString onTape(const QString& text) { return cp932::decode(cp932::encodeSubstituting(tapeText(text)).bytes); }

QString spokenFor(const ReadingRow& row) {
    return row.source == ReadingSource::Default || row.reading.isEmpty() ? row.stopName : spokenKana(row.reading);
}

// The line with its text replaced when the text is one the importer writes for `from`.
bool rewriteLine(QString& line, const QString& from, const QString& to) {
    if (!line.startsWith(QLatin1Char('"'))) return false;
    const qsizetype close = line.indexOf(QLatin1Char('"'), 1);
    if (close < 0) return false;
    const QString text = line.mid(1, close - 1);
    const QString forms[] = {QStringLiteral("次は、%1です。"), QStringLiteral("次は、終点、%1です。"),
                             QStringLiteral("ご乗車ありがとうございます。このバスは、%1ゆきです。")};
    for (const QString& f : forms)
        if (text == onTape(f.arg(from))) {
            line = QLatin1Char('"') + tapeText(f.arg(to)) + line.mid(close);
            return true;
        }
    return false;
}

QByteArray readSmall(const QString& path, qint64 limit, QString* error) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: 開けません").arg(path);
        return {};
    }
    if (f.size() > limit) {
        *error = QStringLiteral("%1: ファイルが大きすぎます").arg(path);
        return {};
    }
    const QByteArray b = f.read(limit + 1);
    if (f.error() != QFileDevice::NoError) *error = QStringLiteral("%1: 読めません (%2)").arg(path, f.errorString());
    return b;
}

}  // namespace

QString sourceName(ReadingSource s) {
    switch (s) {
    case ReadingSource::Feed: return QStringLiteral("feed");
    case ReadingSource::User: return QStringLiteral("user");
    case ReadingSource::Default: break;
    }
    return QStringLiteral("default");
}

QString spokenKana(const QString& reading) {
    QString out = reading;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if ((u >= 0x3041 && u <= 0x3096) || u == 0x309D || u == 0x309E) c = QChar(static_cast<char16_t>(u + 0x60));
    }
    return out;
}

QByteArray writeReadings(const std::vector<ReadingRow>& rows) {
    QString out = kColumns.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const ReadingRow& r : rows) {
        QStringList numbers;
        for (const int n : r.routes) numbers << QString::number(n);
        out += csv::joinLine({r.stopName, r.reading, sourceName(r.source), r.feedReading, numbers.join(QLatin1Char(' '))}) +
               QStringLiteral("\r\n");
    }
    return "\xEF\xBB\xBF" + out.toUtf8();
}

ReadingsRead readReadings(const QByteArray& bytes) {
    ReadingsRead r;
    if (bytes.size() > kMaxReadingsBytes) {
        r.error = QStringLiteral("%1 が大きすぎます").arg(kReadingsFile);
        return r;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (utf8.hasError()) {
        r.error = QStringLiteral("%1 に UTF-8 として読めないバイトがあります").arg(kReadingsFile);
        return r;
    }
    bool header = false;
    QSet<QString> names;
    const auto bad = [&](int line, const QString& what) {
        r.error = QStringLiteral("%1 %2 行目: %3").arg(kReadingsFile).arg(line).arg(what);
        return false;
    };
    const csv::Table t = csv::parse(text, [&](csv::Line& l) {
        QStringList f;
        for (const QString& s : l.fields) f << s.trimmed();
        if (!header) {
            header = true;
            if (f.mid(0, kColumns.size()) != kColumns) return bad(l.number, QStringLiteral("見出しが %1 ではありません").arg(kColumns.join(QLatin1Char(','))));
            return true;
        }
        if (std::all_of(f.begin(), f.end(), [](const QString& s) { return s.isEmpty(); })) return true;
        ReadingRow row;
        row.stopName = f.value(0);
        row.reading = f.value(1);
        row.feedReading = f.value(3);
        const QString source = f.value(2);
        if (row.stopName.isEmpty()) return bad(l.number, QStringLiteral("stop_name が空です"));
        if (names.contains(row.stopName)) return bad(l.number, QStringLiteral("停留所「%1」が二度あります").arg(row.stopName));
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
            if (!ok || v < 0 || v > 99999) return bad(l.number, QStringLiteral("系統番号「%1」は数ではありません").arg(n));
            row.routes << v;
        }
        names.insert(row.stopName);
        r.rows.push_back(std::move(row));
        return true;
    });
    if (r.error.isEmpty() && !t.error.isEmpty()) r.error = QStringLiteral("%1 %2 行目: %3").arg(kReadingsFile).arg(t.errorLine).arg(t.error);
    if (!r.error.isEmpty()) r.rows.clear();
    return r;
}

ReadingsRead loadReadings(const QString& outDir) {
    const QString path = QDir(outDir).filePath(kReadingsFile);
    if (!QFileInfo::exists(path)) return {};
    ReadingsRead r;
    const QByteArray bytes = readSmall(path, kMaxReadingsBytes, &r.error);
    if (!r.error.isEmpty()) return r;
    return readReadings(bytes);
}

ReadingChange changeReading(const QString& outDir, const QString& stopName, const QString& reading) {
    ReadingChange c;
    ReadingsRead rr = loadReadings(outDir);
    if (!rr.error.isEmpty()) {
        c.error = rr.error;
        return c;
    }
    const auto it = std::find_if(rr.rows.begin(), rr.rows.end(), [&](const ReadingRow& r) { return r.stopName == stopName; });
    if (it == rr.rows.end()) {
        c.error = QStringLiteral("%1 に停留所「%2」がありません").arg(kReadingsFile, stopName);
        return c;
    }
    const QString before = spokenFor(*it);
    const QString wanted = reading.trimmed();
    if (!wanted.isEmpty()) {
        it->reading = wanted;
        it->source = ReadingSource::User;
    } else if (!it->feedReading.isEmpty()) {
        it->reading = it->feedReading;
        it->source = ReadingSource::Feed;
    } else {
        it->reading.clear();
        it->source = ReadingSource::Default;
    }
    const QString after = spokenFor(*it);

    OutputFolder out(outDir);
    if (!out.begin()) {
        c.error = out.error();
        return c;
    }
    if (before != after) {
        for (const int n : it->routes) {
            const QString name = QStringLiteral("%1tp.csv").arg(n);
            const QString path = QDir(outDir).filePath(name);
            if (!QFileInfo::exists(path)) continue;
            QString error;
            const QByteArray bytes = readSmall(path, kMaxTapeBytes, &error);
            if (!error.isEmpty()) {
                c.error = error;
                return c;
            }
            QStringList lines = cp932::decode(bytes).split(QStringLiteral("\r\n"));
            bool changed = false;
            for (QString& line : lines) changed = rewriteLine(line, before, after) || changed;
            if (!changed) continue;
            cp932::Substituted s = cp932::encodeSubstituting(lines.join(QStringLiteral("\r\n")));
            if (!out.put(name, s.bytes)) {
                c.error = out.error();
                return c;
            }
            c.rewritten << name;
        }
    }
    if (!out.put(kReadingsFile, writeReadings(rr.rows)) || !out.commit()) {
        c.error = out.error();
        c.rewritten.clear();
    }
    return c;
}

}  // namespace fb::gtfs
