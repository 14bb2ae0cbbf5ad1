#include "ui/RoundRect.h"

#include <algorithm>
#include <cmath>

namespace fb::ui {

QRegion roundRectRegion(int x1, int y1, int x2, int y2, int ew, int eh) {
    QRegion r;
    const int h = y2 - y1;
    const int w = x2 - x1;
    if (w <= 0 || h <= 0) return r;
    const double rx = ew / 2.0;
    const double ry = eh / 2.0;
    for (int y = 0; y < h; ++y) {
        // Distance of the row's centre from the nearer horizontal edge, against the corner radius.
        const double d = std::min(y + 0.5, h - y - 0.5);
        int inset = 0;
        if (ry > 0 && d < ry) {
            const double dy = (ry - d) / ry;
            // Any corner pixel the ellipse leaves mostly uncovered is cut away.
            inset = static_cast<int>(std::ceil(rx - rx * std::sqrt(std::max(0.0, 1.0 - dy * dy)) - 0.1));
        }
        if (w - 2 * inset > 0) r += QRect(x1 + inset, y1 + y, w - 2 * inset, 1);
    }
    return r;
}

}  // namespace fb::ui
