#pragma once
// A small file of outside data read whole, never more than its limit: a file that is larger is
// refused unread, so that a damaged or hostile file cannot take unbounded memory.

#include <QByteArray>
#include <QString>

namespace fb::base {

struct SmallFile {
    QByteArray bytes;
    QString error;  // not empty: nothing was read, and why (Japanese, without the path)
    bool ok() const { return error.isEmpty(); }
};

SmallFile readSmallFile(const QString& path, qint64 limit);

}  // namespace fb::base
