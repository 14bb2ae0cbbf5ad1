/*
 * Exposes zxing-cpp's writer for four linear formats through a table of C function pointers. The
 * caller obtains the table from the exported entry function, then calls encode, which keeps no
 * state between calls.
 */
#include "modules/BarcodeModule.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <string>

namespace {

bool formatOf(int format, ZXing::BarcodeFormat& out) {
    switch (format) {
    case FB_BARCODE_CODABAR: out = ZXing::BarcodeFormat::Codabar; return true;
    case FB_BARCODE_ITF: out = ZXing::BarcodeFormat::ITF; return true;
    case FB_BARCODE_CODE39: out = ZXing::BarcodeFormat::Code39; return true;
    case FB_BARCODE_CODE128: out = ZXing::BarcodeFormat::Code128; return true;
    }
    return false;
}

// The full width is returned even when cap cuts the output short: 90 modules with cap 50 write 50
// bytes and return 90. Exceptions are caught here so that none crosses the C interface.
size_t encode(int format, const char* text, unsigned char* out, size_t cap) {
    ZXing::BarcodeFormat f{};
    if (!text || !formatOf(format, f)) return 0;
    try {
        ZXing::MultiFormatWriter writer(f);
        writer.setMargin(0);
        const std::string ascii(text);
        // Asking for size 1 by 1 gives the smallest image, one pixel per module.
        const ZXing::BitMatrix m = writer.encode(std::wstring(ascii.begin(), ascii.end()), 1, 1);
        const size_t width = m.width() > 0 ? static_cast<size_t>(m.width()) : 0;
        for (size_t x = 0; x < width && x < cap; ++x) out[x] = m.get(static_cast<int>(x), 0) ? 1 : 0;
        return width;
    } catch (...) {
        return 0;  // the writer refuses what the format cannot hold
    }
}

constexpr fb_barcode_api kApi{FB_BARCODE_MODULE_ABI, encode};

}  // namespace

extern "C" __attribute__((visibility("default"))) const fb_barcode_api* fareboard_barcode_api(void) { return &kApi; }
