/*
 * Works out for which dates a timetable feed holds and words the result for the user.
 * loadFeedValidity prefers the dates in the feed info file and falls back to the span of the
 * service calendar when that file gives none. Both sources end as a FeedValidity, which validityOn
 * classifies against a date; validityText and validityWarning build their Japanese wording on that
 * classification, so the boundary rules live in one place.
 */
#include "timetable/FeedValidity.h"

#include "base/Csv.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace fb::timetable {

namespace {

// Names the columns in the order writeFeedInfo joins its values; readFeedInfo looks columns up by
// name, so order matters only for writing.
const QString kHeader = QStringLiteral("feed_start_date,feed_end_date,feed_version");

QString shown(QDate d) { return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }

// A missing, oversized or unopenable file gives empty bytes, the same as an empty file.
QByteArray readSmall(const QString& path, qint64 max) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > max) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(max);
}

}  // namespace

// Both ends are inclusive and a missing end is open: with to = 2024/03/31, that day is Valid and
// 2024/04/01 is Expired.
ValidityState validityOn(const FeedValidity& v, QDate date) {
    if (!v.known() || !date.isValid()) return ValidityState::Unknown;
    if (v.to.isValid() && date > v.to) return ValidityState::Expired;
    if (v.from.isValid() && date < v.from) return ValidityState::NotYet;
    return ValidityState::Valid;
}

// Spans from the earliest to the latest day found; removed days are not consulted and do not
// narrow it.
FeedValidity calendarRange(const ServiceCalendar& calendar) {
    FeedValidity v;
    const auto widen = [&](QDate d) {
        if (!d.isValid()) return;
        if (!v.from.isValid() || d < v.from) v.from = d;
        if (!v.to.isValid() || d > v.to) v.to = d;
    };
    for (const Service& s : calendar.services()) {
        // A period with no weekday set has no regular running days, so its start and end must not
        // stretch the range.
        if (s.start.isValid() && s.end.isValid() && std::find(s.days.begin(), s.days.end(), true) != s.days.end()) {
            widen(s.start);
            widen(s.end);
        }
        for (const QDate d : s.added) widen(d);
    }
    return v;
}

QByteArray writeFeedInfo(const FeedValidity& v) {
    const QString line =
        base::csv::joinLine({v.from.isValid() ? v.from.toString(QStringLiteral("yyyyMMdd")) : QString(),
                             v.to.isValid() ? v.to.toString(QStringLiteral("yyyyMMdd")) : QString(), v.version});
    return "\xEF\xBB\xBF" + (kHeader + QStringLiteral("\r\n") + line + QStringLiteral("\r\n")).toUtf8();
}

FeedValidity readFeedInfo(const QByteArray& bytes) {
    FeedValidity v;
    if (bytes.size() > kMaxFeedInfoBytes) return v;
    const base::csv::Table t = base::csv::parse(QString::fromUtf8(bytes));
    if (!t.error.isEmpty() || t.lines.size() < 2) return v;
    const QStringList& head = t.lines[0].fields;
    const QStringList& row = t.lines[1].fields;
    // A column absent from the heading, or a row too short to reach it, reads as an empty string.
    const auto at = [&](const char* name) {
        const int i = static_cast<int>(head.indexOf(QString::fromLatin1(name)));
        return i >= 0 ? row.value(i).trimmed() : QString();
    };
    v.from = parseDate(at("feed_start_date"));
    v.to = parseDate(at("feed_end_date"));
    v.version = at("feed_version").left(200).trimmed();
    // Dates the wrong way round say nothing one can trust.
    if (v.from.isValid() && v.to.isValid() && v.from > v.to) v.from = v.to = {};
    // Taken after reversed dates have been cleared; validityWarning chooses its wording by this
    // flag.
    v.fromFeedInfo = v.known();
    return v;
}

FeedValidity loadFeedValidity(const QString& folder) {
    FeedValidity v = readFeedInfo(readSmall(folder + QLatin1Char('/') + kFeedInfoFile, kMaxFeedInfoBytes));
    if (v.known()) return v;
    const QString services = folder + QStringLiteral("/services.csv");
    if (!QFileInfo(services).isFile()) return v;
    FeedValidity c = calendarRange(loadServices(services).calendar);
    // The info file may carry a version without usable dates, so the version is kept while the
    // dates come from the calendar.
    c.version = v.version;
    return c;
}

// With one end missing the mark still shows, as in "2024/04/01〜"; an invalid date gives the range
// with no remark.
QString validityText(const FeedValidity& v, QDate date) {
    if (!v.known()) return {};
    QString text = shown(v.from) + QStringLiteral("〜") + shown(v.to);
    switch (validityOn(v, date)) {
    case ValidityState::Expired: text += QStringLiteral("(期限切れ)"); break;
    case ValidityState::NotYet: text += QStringLiteral("(まだ始まっていません)"); break;
    default: break;
    }
    return text;
}

QString validityWarning(const FeedValidity& v, QDate date) {
    const QString whose =
        v.fromFeedInfo ? QStringLiteral("フィードの有効期間") : QStringLiteral("フィードの運行日の範囲");
    switch (validityOn(v, date)) {
    case ValidityState::Expired:
        return QStringLiteral("%1は %2 で終わっています(%3 は期間の外です)。新しいフィードを読み込んでください。")
            .arg(whose, shown(v.to), shown(date));
    case ValidityState::NotYet:
        return QStringLiteral("%1は %2 からです(%3 はまだ期間の前です)。").arg(whose, shown(v.from), shown(date));
    default: return {};
    }
}

}  // namespace fb::timetable
