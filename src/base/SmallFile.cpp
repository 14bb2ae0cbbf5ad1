#include "base/SmallFile.h"

#include <QFile>
#include <QFileInfo>

namespace fb::base {

SmallFile readSmallFile(const QString& path, qint64 limit) {
    SmallFile r;
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("開けません");
        return r;
    }
    if (f.size() > limit) {
        r.error = QStringLiteral("ファイルが大きすぎます");
        return r;
    }
    // One byte more than the limit: a file that grew since its size was asked is seen as too large.
    r.bytes = f.read(limit + 1);
    if (f.error() != QFileDevice::NoError) {
        r.bytes.clear();
        r.error = QStringLiteral("読めません (%1)").arg(f.errorString());
    }
    return r;
}

}  // namespace fb::base
