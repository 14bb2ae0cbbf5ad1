#pragma once
// The plain C interface of fareboard-barcode.so, the module that writes a ticket's bar codes (with
// zxing-cpp). A change of meaning or layout raises FB_BARCODE_MODULE_ABI, so that a program never
// calls a module it does not know.

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FB_BARCODE_MODULE_ABI 1
#define FB_BARCODE_MODULE_ENTRY "fareboard_barcode_api"

enum fb_barcode_format { FB_BARCODE_CODABAR = 1, FB_BARCODE_ITF = 2, FB_BARCODE_CODE39 = 3, FB_BARCODE_CODE128 = 4 };

struct fb_barcode_api {
    int abi;  // FB_BARCODE_MODULE_ABI
    // The modules of text (ASCII, NUL-ended) as a one-row bar code of format without quiet zones, one
    // byte each (1 a bar, 0 a space), into out up to cap of them. Returns how many the code has (more
    // than cap: call again with room); 0 when text cannot be written in format.
    size_t (*encode)(int format, const char* text, unsigned char* out, size_t cap);
};

typedef const struct fb_barcode_api* (*fb_barcode_entry_fn)(void);

#ifdef __cplusplus
}
#endif
