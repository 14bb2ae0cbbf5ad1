#pragma once
// The files of a GTFS-JP feed, from its folder or its .zip, held in memory so that the importer
// never touches the disk and can be fed anything.

#include "base/Csv.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace fb::gtfs {

// The file names the importer reads; anything else in a feed is left alone.
const QStringList& wantedFiles();

struct FeedFiles {
    QHash<QString, QByteArray> files;  // "stops.txt" -> raw bytes
    QString error;                     // set when the feed itself could not be read
    bool has(const QString& name) const { return files.contains(name); }
};

// A feed folder or a .zip, its files at the top or in one sub-folder.
FeedFiles readFeed(const QString& path);
FeedFiles readFolder(const QString& dir);
FeedFiles readZip(const QByteArray& zipBytes);

// One feed file as a table with named columns.
struct Table {
    QString file;
    QStringList header;
    std::vector<csv::Line> lines;  // data lines only, with their line numbers in the file
    QString error;                 // "stops.txt 12 行目: ..." when the file is malformed
    QString warning;               // set when the bytes are not all UTF-8

    int column(const QString& name) const { return static_cast<int>(header.indexOf(name)); }
    // The field of a line by column index; a missing column or a short line reads empty.
    static QString field(const csv::Line& line, int col) {
        return col >= 0 && col < line.fields.size() ? line.fields.at(col).trimmed() : QString();
    }
};

// Parses a file; a line with more non-empty fields than the header, or broken quoting, is an error.
// The required columns must all be in the header.
Table readTable(const QString& file, const QByteArray& bytes, const QStringList& required);
// The same, handing each data line to onLine (with the table's file and header) as it is read instead of keeping it, so that a large
// file is never held parsed; reading stops when onLine returns false (the caller then holds the
// reason). Lines read before a fault further on have already been handed over.
Table readTable(const QString& file, const QByteArray& bytes, const QStringList& required,
                const std::function<bool(const Table& head, const csv::Line&)>& onLine);

QString lineError(const QString& file, int line, const QString& what);

}  // namespace fb::gtfs
