// A mirror frame read back on arbitrary bytes: applied or refused, never more than a board's memory;
// and a frame the encoder writes for the picture it leaves is always read back exactly.

#include "remote/MirrorFrames.h"

#include <cstdint>

namespace {

// Pixels partly transparent do not survive the trip to straight colours exactly; a board has none.
bool opaqueOrClear(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int a = qAlpha(img.pixel(x, y));
            if (a != 0 && a != 255) return false;
        }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fb::remote;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QImage picture(64, 32, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    const QImage before = picture.copy();
    if (applyFrame(picture, bytes)) {
        if (picture.width() > kMaxBoardSide || picture.height() > kMaxBoardSide) __builtin_trap();
        if (!opaqueOrClear(picture) || picture.width() * picture.height() > 1 << 20) return 0;
        // Whatever picture came out, the encoder carries it and the change to it.
        QImage again;
        if (!applyFrame(again, FrameEncoder(true).keyFrame(picture)) || again != picture) __builtin_trap();
        if (picture.size() == before.size()) {
            QImage client = before.copy();
            FrameEncoder enc(size & 1);
            if (!applyFrame(client, enc.update(before, picture, QRegion(picture.rect()))) && before != picture)
                __builtin_trap();
            if (client != picture) __builtin_trap();
        }
    }
    return 0;
}
