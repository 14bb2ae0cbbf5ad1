#pragma once
// The names of a feed's stops in other languages, once per feed in names.csv (UTF-8 with BOM,
// CR LF), one line a stop name the files of the feed show:
//
//   stop_name,name_en,name_en_source,name_ko,name_zh_hans,name_zh_hant
//   柏町1丁目,Kashiwa-machi 1-chome,made,,,
//
// The same names as the Nstops.csv of each file, gathered so that the route library and the page
// 「読み」 read one file per feed to search by them. name_en_source is feed or made (see
// stops/StopsFile.h). Written by the importer only; columns are found by name.

#include "stops/StopsFile.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace fb::gtfs {

inline const QString kNamesFile = QStringLiteral("names.csv");
inline constexpr int kMaxNamesBytes = 16 * 1024 * 1024;

struct StopNameRow {
    QString stopName;
    QString en;
    stops::NameSource enSource = stops::NameSource::None;
    QString ko, zhHans, zhHant;
    bool operator==(const StopNameRow&) const = default;
};

QByteArray writeStopNames(const std::vector<StopNameRow>& rows);

struct StopNamesRead {
    std::vector<StopNameRow> rows;
    QString error;  // the file cannot be used (then rows is empty): short, in Japanese
};
StopNamesRead readStopNames(const QByteArray& bytes);
// folder's names.csv; none there is no rows and no error (a feed imported before it was written).
StopNamesRead loadStopNames(const QString& folder);

}  // namespace fb::gtfs
