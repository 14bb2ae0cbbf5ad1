#pragma once
// Reads a rendered seven-segment cell back from its pixels, knowing nothing of how it was drawn:
// per place, the ink (anything but the background) gives the outline of the "8"; the three
// horizontal segments are the ink runs down the middle column, the four verticals the runs across
// the rows between them. Each segment is then sampled at its centre and must be exactly the lit or
// the unlit colour.

#include <QImage>

#include <string>
#include <vector>

namespace fbtest {

struct Run {
    int from, to;
    int centre() const { return (from + to) / 2; }
};

inline std::vector<Run> runs(const std::vector<bool>& ink) {
    std::vector<Run> out;
    for (int i = 0; i < static_cast<int>(ink.size()); ++i) {
        if (!ink[static_cast<size_t>(i)]) continue;
        int j = i;
        while (j + 1 < static_cast<int>(ink.size()) && ink[static_cast<size_t>(j + 1)]) ++j;
        out.push_back({i, j});
        i = j;
    }
    return out;
}

struct CellReading {
    std::string text;   // one character per place: digit, '-', ' ' (nothing lit) or '?'
    std::string error;  // empty when every pixel and segment was clean
};

inline char decodeSegments(unsigned bits) {
    // bit order a b c d e f g (top, top right, bottom right, bottom, bottom left, top left, middle)
    switch (bits) {
    case 0x00: return ' ';
    case 0x3F: return '0';
    case 0x06: return '1';
    case 0x5B: return '2';
    case 0x4F: return '3';
    case 0x66: return '4';
    case 0x6D: return '5';
    case 0x7D: return '6';
    case 0x07: return '7';
    case 0x27: return '7';  // a 7 with the top-left stroke
    case 0x7F: return '8';
    case 0x6F: return '9';
    case 0x40: return '-';
    case 0x79: return 'E';
    case 0x71: return 'F';
    case 0x77: return 'A';
    default: return '?';
    }
}

inline CellReading readCell(const QImage& img, int places, int placeWidth, QRgb back, QRgb unlit, QRgb lit) {
    CellReading r;
    const int h = img.height();
    for (int p = 0; p < places; ++p) {
        const int x0 = p * placeWidth;
        auto pix = [&](int x, int y) { return img.pixel(x0 + x, y) & 0xFFFFFFu; };
        int minX = placeWidth, maxX = -1, minY = h, maxY = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < placeWidth; ++x) {
                const QRgb c = pix(x, y);
                if (c != (back & 0xFFFFFFu) && c != (unlit & 0xFFFFFFu) && c != (lit & 0xFFFFFFu))
                    r.error = "stray colour in place " + std::to_string(p + 1);
                if (c == (back & 0xFFFFFFu)) continue;
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        if (maxX < 0) {
            r.error = "no eight in place " + std::to_string(p + 1);
            r.text += '?';
            continue;
        }
        auto isInk = [&](int x, int y) { return pix(x, y) != (back & 0xFFFFFFu); };
        const int cx = (minX + maxX) / 2;
        std::vector<bool> col;
        for (int y = 0; y < h; ++y) col.push_back(isInk(cx, y));
        const auto hs = runs(col);
        if (hs.size() != 3) {
            r.error = "place " + std::to_string(p + 1) + " has " + std::to_string(hs.size()) + " horizontal runs";
            r.text += '?';
            continue;
        }
        const int yUpper = (hs[0].centre() + hs[1].centre()) / 2;
        const int yLower = (hs[1].centre() + hs[2].centre()) / 2;
        std::vector<bool> upper, lower;
        for (int x = 0; x < placeWidth; ++x) upper.push_back(isInk(x, yUpper)), lower.push_back(isInk(x, yLower));
        const auto us = runs(upper), ls = runs(lower);
        if (us.size() != 2 || ls.size() != 2) {
            r.error = "place " + std::to_string(p + 1) + " has no two verticals";
            r.text += '?';
            continue;
        }
        struct Pt {
            int x, y;
        };
        const Pt centres[7] = {
            {cx, hs[0].centre()},     {us[1].centre(), yUpper}, {ls[1].centre(), yLower}, {cx, hs[2].centre()},
            {ls[0].centre(), yLower}, {us[0].centre(), yUpper}, {cx, hs[1].centre()},
        };
        unsigned bits = 0;
        bool clean = true;
        for (int s = 0; s < 7; ++s) {
            const QRgb c = pix(centres[s].x, centres[s].y);
            if (c == (lit & 0xFFFFFFu))
                bits |= 1u << s;
            else if (c != (unlit & 0xFFFFFFu))
                clean = false;
        }
        r.text += clean ? decodeSegments(bits) : '?';
    }
    return r;
}

}  // namespace fbtest
