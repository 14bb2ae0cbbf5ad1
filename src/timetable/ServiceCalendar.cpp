/*
 * Decides which services run on a day and finds the next trip from a stop. The service table goes
 * through readServices, which drops faulty rows with a problem text and hands the others to
 * ServiceCalendar. Its constructor sorts the services and their dates, and the binary searches
 * behind find and runsOn depend on that order. nextTrip combines the calendar with a trip table,
 * while writeServices produces the column layout that readServices expects.
 */
#include "timetable/ServiceCalendar.h"

#include "base/Csv.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace fb::timetable {

namespace {

// Written as the heading and compared with it on reading. A change here must also be made in the
// values joined by writeServices and the column numbers used in readServices, and files with the
// former heading are then refused.
const QString kHeader = QStringLiteral("service_id,days,start_date,end_date,added,removed");

QString dateText(QDate d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// Needs ascending dates, which the ServiceCalendar constructor provides.
bool contains(const std::vector<QDate>& sorted, QDate d) { return std::binary_search(sorted.begin(), sorted.end(), d); }

}  // namespace

// Checks for ASCII digits first because toInt would also accept a sign, as in "+012". An
// impossible day such as 20240230 passes that check but yields an invalid QDate, so callers test
// isValid.
QDate parseDate(const QString& s) {
    if (s.size() != 8) return {};
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
    return QDate(s.left(4).toInt(), s.mid(4, 2).toInt(), s.right(2).toInt());
}

// Sorts by id for find, and sorts both date lists for contains. The sort is stable, so services
// sharing an id keep their given order and find returns the first of them.
ServiceCalendar::ServiceCalendar(std::vector<Service> services) : services_(std::move(services)) {
    std::stable_sort(services_.begin(), services_.end(),
                     [](const Service& a, const Service& b) { return a.id < b.id; });
    for (Service& s : services_) {
        std::sort(s.added.begin(), s.added.end());
        std::sort(s.removed.begin(), s.removed.end());
    }
}

// The pointer refers into services_ and lasts no longer than the calendar's own storage.
const Service* ServiceCalendar::find(const QString& id) const {
    const auto it = std::lower_bound(services_.begin(), services_.end(), id,
                                     [](const Service& s, const QString& k) { return s.id < k; });
    return it != services_.end() && it->id == id ? &*it : nullptr;
}

// Exceptions are tested before the weekly pattern: a removed day wins over an added one, and an
// added day runs even outside the period or on an unset weekday. The period includes both ends. Qt
// counts Monday as 1 and Sunday as 7, so subtracting 1 gives the index into days.
bool ServiceCalendar::runsOn(const QString& serviceId, QDate date) const {
    const Service* s = find(serviceId);
    if (!s || !date.isValid()) return false;
    if (contains(s->removed, date)) return false;
    if (contains(s->added, date)) return true;
    return s->start.isValid() && s->end.isValid() && date >= s->start && date <= s->end &&
           s->days[static_cast<size_t>(date.dayOfWeek() - 1)];
}

// Merges the weekdays of all the given services into one text. Ids not found in the calendar are
// listed once each at the end, joined by slashes, so they remain visible to the user.
QString serviceDaysText(const ServiceCalendar& calendar, const QStringList& serviceIds) {
    static const QString names = QStringLiteral("月火水木金土日");
    std::array<bool, 7> days{};
    bool anyDays = false, dated = false;
    QStringList unknown;
    for (const QString& id : serviceIds) {
        const Service* s = nullptr;
        for (const Service& c : calendar.services())
            if (c.id == id) s = &c;
        if (!s) {
            if (!unknown.contains(id)) unknown << id;
            continue;
        }
        // Weekdays count only with a complete period, the same condition runsOn sets for the
        // weekly pattern.
        if (s->start.isValid() && s->end.isValid())
            for (size_t k = 0; k < 7; ++k)
                if (s->days[k]) days[k] = anyDays = true;
        if (!s->added.empty()) dated = true;
    }
    QString text;
    if (anyDays) {
        if (std::all_of(days.begin(), days.end(), [](bool d) { return d; })) {
            text = QStringLiteral("毎日");
        } else {
            // Runs of three days or more as 「月〜金」, the others one by one.
            for (int k = 0; k < 7;) {
                if (!days[static_cast<size_t>(k)]) {
                    ++k;
                    continue;
                }
                // e becomes the last day of the run starting at k. For Monday to Friday plus
                // Sunday, k = 0 gives e = 4 and 「月〜金」, then k = 6 gives 「日」, so the text is
                // 「月〜金日」. Saturday and Sunday give e - k = 1 and are written 「土日」.
                int e = k;
                while (e + 1 < 7 && days[static_cast<size_t>(e + 1)]) ++e;
                if (e - k >= 2)
                    text += names.at(k) + QStringLiteral("〜") + names.at(e);
                else
                    for (int j = k; j <= e; ++j) text += names.at(j);
                k = e + 1;
            }
        }
        // Added dates bring nothing new to a service that already reads as every day.
        if (dated && text != QStringLiteral("毎日")) text += QStringLiteral("・ほか指定日");
    } else if (dated) {
        text = QStringLiteral("指定日のみ");
    }
    if (!unknown.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("・")) + unknown.join(QLatin1Char('/'));
    return text;
}

// Dates in a list are separated by spaces, which readServices splits on, so each list stays within
// one CSV field. A period end that is not valid is written as an empty field.
QByteArray writeServices(const std::vector<Service>& services) {
    QString out = kHeader + QStringLiteral("\r\n");
    for (const Service& s : services) {
        QString days;
        for (const bool d : s.days) days += d ? QLatin1Char('1') : QLatin1Char('0');
        QStringList added, removed;
        for (const QDate d : s.added) added << dateText(d);
        for (const QDate d : s.removed) removed << dateText(d);
        out += base::csv::joinLine({s.id, days, s.start.isValid() ? dateText(s.start) : QString(),
                                    s.end.isValid() ? dateText(s.end) : QString(), added.join(QLatin1Char(' ')),
                                    removed.join(QLatin1Char(' '))}) +
               QStringLiteral("\r\n");
    }
    return "\xEF\xBB\xBF" + out.toUtf8();
}

CalendarRead readServices(const QByteArray& bytes) {
    CalendarRead r;
    if (bytes.size() > kMaxServiceFileBytes) {
        r.problems << QStringLiteral("ファイルが大きすぎます");
        return r;
    }
    std::vector<Service> services;
    QSet<QString> ids;
    bool headerSeen = false;
    const base::csv::Table parsed = base::csv::parse(QString::fromUtf8(bytes), [&](base::csv::Line& l) {
        if (!headerSeen) {
            headerSeen = true;
            QStringList names;
            for (const QString& f : l.fields) names << f.trimmed();
            if (names.join(QLatin1Char(',')) != kHeader) {
                r.problems << QStringLiteral("%1 行目: 見出しが運行日の表のものではありません").arg(l.number);
                return false;
            }
            return true;
        }
        if (std::all_of(l.fields.begin(), l.fields.end(), [](const QString& f) { return f.trimmed().isEmpty(); }))
            return true;
        // Returns true like an accepted row, so a fault costs just that row and its problem text;
        // false is kept for a wrong heading.
        const auto skip = [&](const QString& why) {
            r.problems << QStringLiteral("%1 行目: %2").arg(l.number).arg(why);
            return true;
        };
        Service s;
        s.id = l.fields.value(0).trimmed();
        const QString days = l.fields.value(1).trimmed();
        if (s.id.isEmpty()) return skip(QStringLiteral("service_id がありません"));
        if (l.fields.size() > 6) return skip(QStringLiteral("列が見出しより多くあります"));
        if (ids.contains(s.id)) return skip(QStringLiteral("service_id %1 はこの前の行にもあります").arg(s.id));
        // The length is checked here because the loop below reads positions 0 to 6 without further
        // tests.
        if (days.size() != 7 || !std::all_of(days.begin(), days.end(),
                                             [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('1'); }))
            return skip(QStringLiteral("days「%1」は 0 と 1 の 7 文字ではありません").arg(days));
        for (int k = 0; k < 7; ++k) s.days[static_cast<size_t>(k)] = days.at(k) == QLatin1Char('1');
        const QString start = l.fields.value(2).trimmed(), end = l.fields.value(3).trimmed();
        // Both period fields may be empty, for a service that runs on added dates alone. Filling
        // just one is refused, since the empty one fails parseDate.
        if (!start.isEmpty() || !end.isEmpty()) {
            s.start = parseDate(start);
            s.end = parseDate(end);
            if (!s.start.isValid() || !s.end.isValid())
                return skip(QStringLiteral("start_date か end_date が日付 (YYYYMMDD) ではありません"));
        }
        // Column 4 holds the added dates and column 5 the removed ones. One bad date drops the
        // whole row, because a service missing an exception would run on the wrong days.
        for (int col : {4, 5})
            for (const QString& d : l.fields.value(col).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QDate date = parseDate(d);
                if (!date.isValid()) return skip(QStringLiteral("日付「%1」は YYYYMMDD ではありません").arg(d));
                (col == 4 ? s.added : s.removed).push_back(date);
            }
        // Recorded after all the checks, so a rejected row does not block a later correct row with
        // the same id.
        ids.insert(s.id);
        services.push_back(std::move(s));
        return true;
    });
    if (!parsed.error.isEmpty())
        r.problems
            << QStringLiteral("%1 行目: %2 (ここから後は読んでいません)").arg(parsed.errorLine).arg(parsed.error);
    if (!headerSeen) r.problems << QStringLiteral("見出し行がありません");
    r.calendar = ServiceCalendar(std::move(services));
    return r;
}

CalendarRead loadServices(const QString& path) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        CalendarRead r;
        r.problems << QStringLiteral("%1: 開けません").arg(path);
        return r;
    }
    // Asks for one byte more than the limit so that a file that is too large is reported by
    // readServices instead of being cut off and read as if complete.
    return readServices(f.read(kMaxServiceFileBytes + 1));
}

// Finds the earliest departure from the stop at row at or after seconds on date. The result points
// into table.trips, so the table must outlive it. Each trip needs a call for every row, as
// readTrips ensures.
NextTrip nextTrip(const TripTable& table, const ServiceCalendar& calendar, QDate date, int seconds, int row) {
    NextTrip best;
    if (row < 0 || row >= table.rows) return best;
    // Trips past midnight belong to the previous service day. A departure at 25:10:00 is 90600
    // seconds; less 86400 that is 4200, or 01:10 by today's clock, and the calendar is asked about
    // yesterday.
    const QDate days[2] = {date, date.addDays(-1)};
    for (int k = 0; k < 2; ++k) {
        const int shift = k * 24 * 3600;  // a trip of the day before runs a day's seconds earlier by today's clock
        for (const Trip& trip : table.trips) {
            const int dep = trip.calls[static_cast<size_t>(row)].departure - shift;
            // The cheap time tests come before the calendar lookup. An equal departure does not
            // replace the best, so today's trips win over yesterday's and earlier table entries
            // over later ones.
            if (dep < seconds || (best.trip && dep >= best.departure)) continue;
            if (!calendar.runsOn(trip.serviceId, days[k])) continue;
            best = {&trip, days[k], dep};
        }
    }
    return best;
}

}  // namespace fb::timetable
