#pragma once
// How long an imported feed holds: the dates its publisher gives (feed_info.txt, kept by the import
// in feed_info.csv beside the routes), else the range of its service calendar (services.csv).
//
//   feed_start_date,feed_end_date,feed_version
//   20200401,20210401,DUMMY_VERSION
//
// A folder imported before feed_info.csv was written still has its calendar. docs/gtfs-import.md
// describes the file.

#include "timetable/ServiceCalendar.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace fb::timetable {

inline constexpr int kMaxFeedInfoBytes = 64 * 1024;
inline const QString kFeedInfoFile = QStringLiteral("feed_info.csv");

struct FeedValidity {
    QDate from, to;  // either may be null: not known
    QString version;
    bool fromFeedInfo = false;  // the publisher's dates, not the calendar's
    bool known() const { return from.isValid() || to.isValid(); }
};

enum class ValidityState { Unknown, NotYet, Valid, Expired };
ValidityState validityOn(const FeedValidity& v, QDate date);

// The first and last day any service runs on; nothing for a calendar without dates.
FeedValidity calendarRange(const ServiceCalendar& calendar);

// feed_info.csv as the import writes it; nothing known for anything else.
QByteArray writeFeedInfo(const FeedValidity& v);
FeedValidity readFeedInfo(const QByteArray& bytes);

// The validity of the feed in folder: its feed_info.csv when that gives a date, else its services.csv.
FeedValidity loadFeedValidity(const QString& folder);

// 「2020/04/01〜2021/04/01」, with 「(期限切れ)」 or 「(まだ始まっていません)」 as seen on date;
// empty when nothing is known.
QString validityText(const FeedValidity& v, QDate date);
// The sentence for a page: what the dates mean for a run on date; empty when the feed holds.
QString validityWarning(const FeedValidity& v, QDate date);

}  // namespace fb::timetable
