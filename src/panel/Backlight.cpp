#include "panel/Backlight.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace fb::panel {

namespace {

// The reader refuses pictures above its allocation limit as if their data were bad; a sound
// header asking for more than the limit is a picture too large to hold.
bool tooLargeToHold(const QSize& size) {
    const qint64 limitMb = QImageReader::allocationLimit();
    if (!size.isValid() || limitMb <= 0) return false;
    return qint64(size.width()) * size.height() * 4 > limitMb * 1024 * 1024;
}

}  // namespace

bool FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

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

QString backlightErrorText(int code) {
    QString detail;
    switch (code) {
    case 7: case 28: case 51:
        detail = QStringLiteral("　内部的なエラーです。ミルテ交通へ報告してください。エラー場所：frmCtl.Option4_Click()");
        break;
    case 53: case 75: case 76:
        detail = QStringLiteral("　画像ファイルが見つからないか、指定している場所が不正です。");
        break;
    case 57: case 68:
        detail = QStringLiteral("　デバイスエラーもしくは準備が出来ていません。");
        break;
    case 481:
        detail = QStringLiteral("　指定した画像の内容が不正です。この部分では扱えません。");
        break;
    default: break;
    }
    return QStringLiteral("エラーです。\r\n\r\nエラーコード：") + QString::number(code) + detail;
}

BacklightChoice backlightChoice(const SettingsRecord& s, int index) {
    BacklightChoice c;
    const bool individual = s.PanelIndividual != 0;
    switch (index) {
    case 1:
        c.captionColour = s.TicketNumColorOn1;
        c.userPicture = individual && s.PanelOn1User != 0;
        c.picturePath = s.PanelImageOn1;
        break;
    case 2:
        c.captionColour = s.TicketNumColorOn2;
        c.userPicture = individual && s.PanelOn2User != 0;
        c.picturePath = s.PanelImageOn2;
        break;
    default:
        c.captionColour = s.TicketNumColorOff;
        c.userPicture = individual && s.PanelOffUser != 0;
        c.picturePath = s.PanelImageOff;
        break;
    }
    return c;
}

}  // namespace fb::panel
