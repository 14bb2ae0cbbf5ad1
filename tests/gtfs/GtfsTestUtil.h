#pragma once
// Small feeds written by the tests, and helpers to read back what the importer made.

#include "gtfs/GtfsImport.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <vector>

namespace gtfstest {

// File name -> UTF-8 text; write() puts the files into a folder.
struct MiniFeed {
    QMap<QString, QString> files;
    void write(const QString& dir) const;
    QByteArray zip(const QString& folderInZip = {}, QChar separator = QLatin1Char('/')) const;
};

// A feed of one route R1 over stops S0..S(n-1) (names from names, or "停留所k"), one trip, with
// the given fare rule lines (without header) and fare attribute lines.
MiniFeed lineFeed(int n, const QStringList& fareRules, const QStringList& fareAttributes, const QStringList& names = {},
                  const QString& shortName = {});

// The feed of those files, read from memory.
fb::gtfs::Feed feedOf(const MiniFeed& f);

const fb::gtfs::RouteEntry* findRoute(const fb::gtfs::ImportResult& r, const QString& routeId, int part = 1);
QByteArray fileBytes(const fb::gtfs::ImportResult& r, const QString& name);
bool warned(const fb::gtfs::ImportResult& r, const QString& fragment);

// Every file and folder under dir (hidden ones too) with its bytes ("sub/" for a folder): what a
// test compares to say that a folder is exactly as it was.
QMap<QString, QByteArray> snapshot(const QString& dir);

}  // namespace gtfstest
