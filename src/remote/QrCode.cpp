/*
 * Turns a text into a grayscale QR picture with one pixel per module, or a null image when the
 * text is empty or encoding throws.
 */
#include "remote/QrCode.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace fb::remote {

QImage qrCodeImage(const QString& text) {
    if (text.isEmpty()) return {};
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        // No margin from the writer, because the light border of kQrQuietModules is added by hand
        // below.
        writer.setMargin(0);
        const ZXing::BitMatrix m = writer.encode(text.toStdWString(), 0, 0);
        const int side = m.width() + 2 * kQrQuietModules;
        QImage img(side, side, QImage::Format_Grayscale8);
        img.fill(255);
        for (int y = 0; y < m.height(); ++y) {
            uchar* line = img.scanLine(y + kQrQuietModules) + kQrQuietModules;
            for (int x = 0; x < m.width(); ++x)
                if (m.get(x, y)) line[x] = 0;
        }
        return img;
    } catch (...) {
        return {};
    }
}

}  // namespace fb::remote
