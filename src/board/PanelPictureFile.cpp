#include "board/PanelPictureFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace fb::board {

namespace {

// The reader refuses pictures above its allocation limit as if their data were bad; a sound
// header asking for more than the limit is a picture too large to hold.
bool tooLargeToHold(const QSize& size) {
    const qint64 limitMb = QImageReader::allocationLimit();
    if (!size.isValid() || limitMb <= 0) return false;
    return qint64(size.width()) * size.height() * 4 > limitMb * 1024 * 1024;
}

}  // namespace

int loadPanelPicture(const QString& path, QImage& out) {
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists()) return fi.absoluteDir().exists() ? 53 : 76;
    if (fi.isDir()) return 75;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return file.error() == QFileDevice::PermissionsError ? 75 : 57;
    }
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    QImage img;
    if (!reader.read(&img) || img.isNull()) {
        if (tooLargeToHold(size)) return 7;
        switch (reader.error()) {
        case QImageReader::DeviceError: return 57;
        case QImageReader::FileNotFoundError: return 53;
        case QImageReader::UnsupportedFormatError:
        case QImageReader::InvalidDataError: return 481;
        default:
            // The header was read but no image could be made of it: the allocation failed.
            return size.isValid() ? 7 : 481;
        }
    }
    // Drawn pixel for pixel: a name ending in "@2x" must not halve the picture.
    img.setDevicePixelRatio(1.0);
    out = img;
    return 0;
}

}  // namespace fb::board
