#include "app/ProgramIcon.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace fb::app {

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString file = QStringLiteral(":/icons/fareboard-%1.png").arg(size);
        if (!QFile::exists(file)) continue;
        // Read as PNG and nothing else: a file read with the format guessed is first shown to every
        // image plugin, which loads them all and their libraries at start.
        QImageReader reader(file, "PNG");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace fb::app
