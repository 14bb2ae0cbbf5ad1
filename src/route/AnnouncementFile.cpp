/*
 * Reads a route's announcement tape from a CSV file into rows of one text and two flags. read
 * opens a path such as pathFor gives and hands the bytes to parse, which cuts them into lines;
 * rowOf decodes each line from CP932 and has splitFields separate it. A malformed line is not
 * rejected: missing fields keep TapeRow's defaults.
 */
#include "route/AnnouncementFile.h"

#include "base/Cp932.h"
#include "base/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fb::route::tapefile {
namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Text, an empty field or a number beyond 16 bits gives 0, so "40000" becomes 0 rather than a
// wrapped negative value.
std::int16_t flagOf(const QString& field) {
    bool ok = false;
    const short v = field.trimmed().toShort(&ok);
    return ok ? static_cast<std::int16_t>(v) : std::int16_t{0};
}

TapeRow rowOf(const QByteArray& line) {
    const std::vector<QString> f = splitFields(base::cp932::decode(line));
    TapeRow row;
    if (f.size() > 0) row.Text = f[0];
    if (f.size() > 1) row.StepFlag = flagOf(f[1]);
    if (f.size() > 2) row.SoundFlag = flagOf(f[2]);
    return row;
}

}  // namespace

// Returns at least one field, even for an empty line. Blanks around an unquoted field are dropped;
// inside quotes, blanks and commas are kept and a doubled quote stands for one.
std::vector<QString> splitFields(const QString& line) {
    std::vector<QString> fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && isBlank(line[i])) ++i;
        QString field;
        if (i < n && line[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        field.append(QLatin1Char('"'));
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.append(line[i++]);
            }
            // Anything between the closing quote and the comma is not part of the field.
            while (i < n && line[i] != QLatin1Char(',')) ++i;
        } else {
            const qsizetype start = i;
            while (i < n && line[i] != QLatin1Char(',')) ++i;
            field = line.mid(start, i - start);
            qsizetype end = field.size();
            while (end > 0 && isBlank(field[end - 1])) --end;
            field.truncate(end);
        }
        fields.push_back(field);
        // Tested before the comma is stepped over, so "a," goes round once more and yields "a" and
        // an empty field.
        if (i >= n) break;
        ++i;  // the comma
    }
    return fields;
}

// Lines are cut before decoding, which works because no CP932 double-byte character contains a
// newline byte. A final newline adds no row, but an empty line does: "a\n\nb" gives three.
std::vector<TapeRow> parse(const QByteArray& bytes) {
    std::vector<TapeRow> rows;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? n : end + 1;
        if (end < 0) end = n;
        qsizetype len = end - start;
        if (len > 0 && bytes[start + len - 1] == '\r') --len;
        rows.push_back(rowOf(bytes.mid(start, len)));
        start = next;
    }
    return rows;
}

QString pathFor(const QString& folder, const QString& routeNumber) {
    return base::findInFolder(folder, routeNumber + QStringLiteral("tp.csv"));
}

ReadResult read(const QString& path) {
    ReadResult r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return r;
    r.opened = true;
    const QByteArray bytes = f.readAll();
    r.ok = f.error() == QFileDevice::NoError;
    if (r.ok) {
        r.rows = parse(bytes);
    } else {
        // Only whole lines count as read.
        const qsizetype lastEnd = bytes.lastIndexOf('\n');
        // With no newline at all lastEnd is -1, so left(0) leaves no rows.
        r.rows = parse(bytes.left(lastEnd + 1));
    }
    return r;
}

}  // namespace fb::route::tapefile
