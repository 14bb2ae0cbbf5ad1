/*
 * Turns the changes between two pictures of a board into compact binary frames, and paints such
 * frames onto a picture at the other end. The encoder narrows a region to the pixels that differ,
 * tries to explain them as a move to the left, and sends the rest as tiles in the smallest fitting
 * form. A frame without the key flag builds on what the receiver already holds, so frames must be
 * applied in the order they were made, beginning with a key frame. The writer and applyFrame()
 * share one byte layout and must be changed together.
 */
#include "remote/MirrorFrames.h"

#include <QtEndian>

#include <cstring>

namespace fb::remote {

namespace {

// These follow what frame() writes: 1 + 1 + 2 + 2 + 2 = 8 bytes ahead of the pieces, and 4 * 2 + 1
// + 1 + 4 = 14 ahead of a piece's payload. They serve to reserve the buffer.
constexpr int kHeaderBytes = 8;
constexpr int kRectHeaderBytes = 14;
constexpr int kDeflateLevel = 1;      // the strips are small and repetitive: speed matters more
constexpr int kMinDeflateBytes = 64;  // below this a zlib header costs more than it saves
constexpr quint8 kKeyFlag = 1;

// Pixels are handled as whole 32-bit words, so the images must have a format of four bytes a
// pixel. The writable overload detaches an image that shares its data.
const quint32* row(const QImage& img, int y) { return reinterpret_cast<const quint32*>(img.constScanLine(y)); }
quint32* row(QImage& img, int y) { return reinterpret_cast<quint32*>(img.scanLine(y)); }

// Keeps the low 16 bits: coordinates, sizes and counts must lie in 0..65535, as 65536 would be
// written as 0.
void put16(QByteArray& b, int v) {
    const quint16 le = qToLittleEndian(static_cast<quint16>(v));
    b.append(reinterpret_cast<const char*>(&le), 2);
}
void put32(QByteArray& b, quint32 v) {
    const quint32 le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char*>(&le), 4);
}
// A premultiplied pixel as the straight R, G, B, A bytes a canvas takes.
void putRgba(QByteArray& b, quint32 premultiplied) {
    const QRgb c = qUnpremultiply(premultiplied);
    const char bytes[4] = {static_cast<char>(qRed(c)), static_cast<char>(qGreen(c)), static_cast<char>(qBlue(c)),
                           static_cast<char>(qAlpha(c))};
    b.append(bytes, 4);
}

QByteArray deflated(const QByteArray& raw) {
    // qCompress puts the length in front of the zlib stream; a browser's inflater wants the stream.
    return qCompress(raw, kDeflateLevel).mid(4);
}

// A small open-addressed table from colours to palette indexes.
class Palette {
public:
    // The colour's index, adding it; -1 once more than 256 colours were seen.
    int indexOf(quint32 c) {
        // The index test matters at the start: lastColour_ is 0 then, which is also the
        // transparent pixel, and without the test that pixel would get -1, the sign of a full
        // palette.
        if (c == lastColour_ && lastIndex_ >= 0) return lastIndex_;
        // The top 10 bits of the wrapped product choose one of 1024 slots. With at most 256
        // colours stored there is always a free slot, which ends the probing below.
        quint32 h = (c * 2654435761u) >> (32 - kBits);
        while (true) {
            const int slot = slots_[h];
            if (slot < 0) break;
            if (colours_[slot] == c) {
                lastColour_ = c;
                lastIndex_ = slot;
                return slot;
            }
            h = (h + 1) & (kSize - 1);
        }
        // Tested after the search, so a full palette still finds the colours it has; the 257th
        // different one is refused.
        if (count_ == 256) return -1;
        slots_[h] = static_cast<short>(count_);
        colours_[count_] = c;
        lastColour_ = c;
        lastIndex_ = count_;
        return count_++;
    }
    int size() const { return count_; }
    quint32 colour(int i) const { return colours_[i]; }

private:
    static constexpr int kBits = 10;
    static constexpr int kSize = 1 << kBits;
    std::array<short, kSize> slots_ = [] {
        std::array<short, kSize> a{};
        a.fill(-1);
        return a;
    }();
    std::array<quint32, 256> colours_{};
    int count_ = 0;
    quint32 lastColour_ = 0;
    int lastIndex_ = -1;
};

}  // namespace

// Clips the region to bounds. One with too many rectangles becomes its bounding rectangle, so
// callers must cope with pixels outside the region: copyRegion() copies them too, and update()
// compares them like the others.
std::vector<QRect> regionRects(const QRegion& region, const QRect& bounds) {
    const QRegion r = region.intersected(bounds);
    std::vector<QRect> out;
    if (r.isEmpty()) return out;
    if (r.rectCount() > kMaxRegionRects) {
        out.push_back(r.boundingRect());
        return out;
    }
    for (const QRect& rect : r) out.push_back(rect);
    return out;
}

void copyRegion(QImage& dst, const QImage& src, const QRegion& region) {
    for (const QRect& r : regionRects(region, dst.rect().intersected(src.rect())))
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(row(dst, y) + r.left(), row(src, y) + r.left(), static_cast<std::size_t>(r.width()) * 4);
}

// Finds the changed rows by comparing whole row stretches, then tightens the columns within those
// rows. An empty rectangle means no difference.
QRect changedRect(const QImage& a, const QImage& b, const QRect& area) {
    const QRect r = area.intersected(a.rect()).intersected(b.rect());
    if (r.isEmpty()) return {};
    const std::size_t bytes = static_cast<std::size_t>(r.width()) * 4;
    int top = -1, bottom = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        if (std::memcmp(row(a, y) + r.left(), row(b, y) + r.left(), bytes) != 0) {
            if (top < 0) top = y;
            bottom = y;
        }
    if (top < 0) return {};
    // Both start just outside the area and move outwards from the first difference found. With
    // columns 0..9 and changes at 4 in one row and 2 in the next, left goes 10, 4, 2. The top row
    // is known to differ, so neither start value survives.
    int left = r.right() + 1, right = r.left() - 1;
    for (int y = top; y <= bottom; ++y) {
        const quint32* pa = row(a, y);
        const quint32* pb = row(b, y);
        for (int x = r.left(); x < left; ++x)
            if (pa[x] != pb[x]) {
                left = x;
                break;
            }
        for (int x = r.right(); x > right; --x)
            if (pa[x] != pb[x]) {
                right = x;
                break;
            }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The number of colours decides the form: one gives a 4-byte fill, up to 256 a palette with one
// byte a pixel, more gives full RGBA. A 16 x 8 tile of 3 colours takes 1 + 12 + 128 = 141 bytes
// before deflating, against 512 as RGBA. When the palette overflows, the half-filled indexes are
// dropped.
void FrameEncoder::encodeTile(const QImage& img, const QRect& t, std::vector<Piece>& out) const {
    Palette palette;
    QByteArray indexes;
    indexes.resize(static_cast<qsizetype>(t.width()) * t.height());
    char* ix = indexes.data();
    bool fits = true;
    for (int y = t.top(); y <= t.bottom() && fits; ++y) {
        const quint32* p = row(img, y);
        for (int x = t.left(); x <= t.right(); ++x) {
            const int i = palette.indexOf(p[x]);
            if (i < 0) {
                fits = false;
                break;
            }
            *ix++ = static_cast<char>(i);
        }
    }
    Piece piece{t, RectEncoding::Fill, {}};
    if (fits && palette.size() == 1) {
        putRgba(piece.payload, palette.colour(0));
    } else if (fits) {
        piece.encoding = RectEncoding::Indexed;
        piece.payload.reserve(1 + palette.size() * 4 + indexes.size());
        // The count is stored less one so that 256 colours fit in a byte; applyFrame() adds the
        // one back.
        piece.payload.append(static_cast<char>(palette.size() - 1));
        for (int i = 0; i < palette.size(); ++i) putRgba(piece.payload, palette.colour(i));
        if (deflate_ && indexes.size() >= kMinDeflateBytes) {
            piece.encoding = RectEncoding::IndexedDeflate;
            piece.payload.append(deflated(indexes));
        } else {
            piece.payload.append(indexes);
        }
    } else {
        QByteArray rgba;
        rgba.reserve(static_cast<qsizetype>(t.width()) * t.height() * 4);
        for (int y = t.top(); y <= t.bottom(); ++y) {
            const quint32* p = row(img, y);
            for (int x = t.left(); x <= t.right(); ++x) putRgba(rgba, p[x]);
        }
        piece.encoding = deflate_ ? RectEncoding::RgbaDeflate : RectEncoding::Rgba;
        piece.payload = deflate_ ? deflated(rgba) : rgba;
    }
    out.push_back(std::move(piece));
}

// Cuts the area into tiles, clipping those at the right and bottom edges. Each tile has its own
// palette, so one with many colours does not push its neighbours into RGBA.
void FrameEncoder::encodeArea(const QImage& img, const QRect& area, std::vector<Piece>& out) const {
    for (int y = area.top(); y <= area.bottom(); y += kMaxTileSide)
        for (int x = area.left(); x <= area.right(); x += kMaxTileSide)
            encodeTile(img, QRect(x, y, kMaxTileSide, kMaxTileSide).intersected(area), out);
}

// Looks for a dx such that every row of the area in `after` equals `before` read dx columns
// further right, as when text moves left. The last dx columns have no source and are left to the
// caller. dx is set only when true is returned.
bool FrameEncoder::findShift(const QImage& before, const QImage& after, const QRect& a, int& dx) {
    const int maxShift = std::min(kMaxShift, a.width() / 2);
    if (maxShift < 1 || a.height() < 2) return false;
    // A row with more than one colour tells moves apart; a plain one matches every move.
    int sample = -1;
    for (int y = a.top(); y <= a.bottom() && sample < 0; ++y) {
        const quint32* p = row(after, y);
        for (int x = a.left() + 1; x <= a.right(); ++x)
            if (p[x] != p[a.left()]) {
                sample = y;
                break;
            }
    }
    if (sample < 0) return false;
    auto matches = [&](int d, int y) {
        return std::memcmp(row(after, y) + a.left(), row(before, y) + a.left() + d,
                           static_cast<std::size_t>(a.width() - d) * 4) == 0;
    };
    auto fits = [&](int d) {
        // The row with several colours goes first, as it rules out most wrong moves with a single
        // comparison.
        if (!matches(d, sample)) return false;
        for (int y = a.top(); y <= a.bottom(); ++y)
            if (y != sample && !matches(d, y)) return false;
        return true;
    };
    // A steady scroll repeats its step, so the last one is tried first. The range test is needed
    // because this area may be narrower than the one before, and a.width() - d must stay positive.
    // In a repeating pattern several moves may fit; whichever is taken gives the same pixels.
    if (lastShift_ >= 1 && lastShift_ <= maxShift && fits(lastShift_)) {
        dx = lastShift_;
        return true;
    }
    for (int d = 1; d <= maxShift; ++d)
        if (d != lastShift_ && fits(d)) {
            dx = d;
            lastShift_ = d;
            return true;
        }
    return false;
}

// `before` must be the picture the client holds now, since unchanged pixels are left out and moves
// read from it. An empty result means there is nothing to send.
QByteArray FrameEncoder::update(const QImage& before, const QImage& after, const QRegion& region) {
    if (before.size() != after.size() || before.format() != after.format()) return refresh(after, region);
    std::vector<Piece> copies, pieces;
    for (const QRect& r : regionRects(region, after.rect())) {
        const QRect t = changedRect(before, after, r);
        if (t.isEmpty()) continue;
        int dx = 0;
        if (t.width() >= 32 && findShift(before, after, t, dx)) {
            // The client moves what it holds, then takes the columns that came in at the right.
            QByteArray src;
            put16(src, t.left() + dx);
            put16(src, t.top());
            // For columns 100..199 moved by 3, 97 columns are copied from 103 to 100 and columns
            // 197..199 are encoded anew. The source lies within t, and a region's rectangles do
            // not overlap, so no copy reads what another has written.
            copies.push_back({QRect(t.left(), t.top(), t.width() - dx, t.height()), RectEncoding::Copy, src});
            encodeArea(after, QRect(t.right() - dx + 1, t.top(), dx, t.height()), pieces);
        } else {
            encodeArea(after, t, pieces);
        }
    }
    if (copies.empty() && pieces.empty()) return {};
    // Copies read the picture as the client held it, so they come before anything is painted.
    copies.insert(copies.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
    return frame(after.size(), false, copies);
}

// Sends the region's pixels without comparing, so the result does not depend on what the client
// held there.
QByteArray FrameEncoder::refresh(const QImage& after, const QRegion& region) const {
    std::vector<Piece> pieces;
    for (const QRect& r : regionRects(region, after.rect())) encodeArea(after, r, pieces);
    if (pieces.empty()) return {};
    return frame(after.size(), false, pieces);
}

// The one kind of frame that sets the picture's size; the others are refused where the size
// differs. A null picture still gives a header, with no pieces.
QByteArray FrameEncoder::keyFrame(const QImage& picture) const {
    std::vector<Piece> pieces;
    if (!picture.isNull()) encodeArea(picture, picture.rect(), pieces);
    return frame(picture.size(), true, pieces);
}

QByteArray FrameEncoder::frame(QSize board, bool key, const std::vector<Piece>& pieces) {
    QByteArray b;
    qsizetype total = kHeaderBytes;
    for (const Piece& p : pieces) total += kRectHeaderBytes + p.payload.size();
    b.reserve(total);
    b.append(static_cast<char>(kFrameVersion));
    b.append(static_cast<char>(key ? kKeyFlag : 0));
    put16(b, board.width());
    put16(b, board.height());
    put16(b, static_cast<int>(pieces.size()));
    for (const Piece& p : pieces) {
        put16(b, p.rect.x());
        put16(b, p.rect.y());
        put16(b, p.rect.width());
        put16(b, p.rect.height());
        b.append(static_cast<char>(p.encoding));
        // A reserved byte, which applyFrame() reads and ignores.
        b.append('\0');
        put32(b, static_cast<quint32>(p.payload.size()));
        b.append(p.payload);
    }
    return b;
}

namespace {

// Checks what is left before a read; one that fails moves nothing and leaves its output as it was.
// It keeps a reference, so the bytes must outlive it.
class Reader {
public:
    explicit Reader(const QByteArray& b) : b_(b) {}
    bool u8(int& v) {
        if (pos_ + 1 > b_.size()) return false;
        v = static_cast<quint8>(b_[pos_++]);
        return true;
    }
    bool u16(int& v) {
        if (pos_ + 2 > b_.size()) return false;
        v = qFromLittleEndian<quint16>(b_.constData() + pos_);
        pos_ += 2;
        return true;
    }
    bool u32(quint32& v) {
        if (pos_ + 4 > b_.size()) return false;
        v = qFromLittleEndian<quint32>(b_.constData() + pos_);
        pos_ += 4;
        return true;
    }
    bool bytes(qsizetype n, QByteArray& out) {
        // The length comes from the frame and may turn negative where qsizetype has 32 bits.
        // Subtracting from the size avoids a sum that could overflow.
        if (n < 0 || n > b_.size() - pos_) return false;
        out = b_.mid(pos_, n);
        pos_ += n;
        return true;
    }
    bool atEnd() const { return pos_ == b_.size(); }

private:
    const QByteArray& b_;
    qsizetype pos_ = 0;
};

// i counts colours, not bytes: 3 reads bytes 12 to 15. The caller checks that they exist.
quint32 premultipliedAt(const QByteArray& rgba, qsizetype i) {
    const auto* p = reinterpret_cast<const uchar*>(rgba.constData()) + i * 4;
    return qPremultiply(qRgba(p[0], p[1], p[2], p[3]));
}

// Puts back the big-endian length that deflated() cut off, as qUncompress wants it. Output is
// limited to 16777216 bytes, which is 2048 x 2048 pixels of RGBA. A failure or another size gives
// an empty array, which the callers' size checks then refuse.
QByteArray inflated(const QByteArray& stream, qsizetype expected) {
    if (expected <= 0 || expected > (1 << 24)) return {};
    QByteArray withLength(4, '\0');
    qToBigEndian(static_cast<quint32>(expected), withLength.data());
    const QByteArray out = qUncompress(withLength + stream);
    return out.size() == expected ? out : QByteArray();
}

}  // namespace

// Pieces are painted as they are read, so after a false return the picture may already hold some
// of them.
bool applyFrame(QImage& picture, const QByteArray& frame) {
    Reader r(frame);
    int version = 0, flags = 0, w = 0, h = 0, count = 0;
    if (!r.u8(version) || version != kFrameVersion || !r.u8(flags) || !r.u16(w) || !r.u16(h) || !r.u16(count))
        return false;
    if (w > kMaxBoardSide || h > kMaxBoardSide) return false;
    if (flags & kKeyFlag) {
        picture = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, and the pieces need not cover them all.
        picture.fill(Qt::transparent);
    }
    if (picture.isNull() || picture.size() != QSize(w, h)) return false;
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0, rw = 0, rh = 0, enc = 0, reserved = 0;
        quint32 len = 0;
        QByteArray payload;
        if (!r.u16(x) || !r.u16(y) || !r.u16(rw) || !r.u16(rh) || !r.u8(enc) || !r.u8(reserved) || !r.u32(len) ||
            !r.bytes(static_cast<qsizetype>(len), payload))
            return false;
        const QRect rect(x, y, rw, rh);
        // The loops below write through raw row pointers, so a piece must lie wholly inside the
        // picture before anything is painted.
        if (rw == 0 || rh == 0 || !picture.rect().contains(rect)) return false;
        const qsizetype pixels = static_cast<qsizetype>(rw) * rh;
        switch (static_cast<RectEncoding>(enc)) {
        case RectEncoding::Fill: {
            if (payload.size() != 4) return false;
            const quint32 c = premultipliedAt(payload, 0);
            for (int yy = y; yy < y + rh; ++yy) std::fill(row(picture, yy) + x, row(picture, yy) + x + rw, c);
            break;
        }
        case RectEncoding::Copy: {
            if (payload.size() != 4) return false;
            const int sx = qFromLittleEndian<quint16>(payload.constData());
            const int sy = qFromLittleEndian<quint16>(payload.constData() + 2);
            if (!picture.rect().contains(QRect(sx, sy, rw, rh))) return false;
            // Source and target usually overlap in a scroll, so the pixels are taken out first;
            // memcpy does not allow overlap.
            const QImage src = picture.copy(sx, sy, rw, rh);
            for (int yy = 0; yy < rh; ++yy)
                std::memcpy(row(picture, y + yy) + x, row(src, yy), static_cast<std::size_t>(rw) * 4);
            break;
        }
        case RectEncoding::Indexed:
        case RectEncoding::IndexedDeflate: {
            if (payload.isEmpty()) return false;
            const int n = static_cast<quint8>(payload[0]) + 1;
            // A first byte of 2 means 3 colours, so 1 + 12 = 13 bytes must be there before the
            // indexes.
            if (payload.size() < 1 + n * 4) return false;
            const QByteArray colours = payload.mid(1, n * 4);
            QByteArray ix = payload.mid(1 + n * 4);
            if (static_cast<RectEncoding>(enc) == RectEncoding::IndexedDeflate) ix = inflated(ix, pixels);
            if (ix.size() != pixels) return false;
            qsizetype k = 0;
            for (int yy = y; yy < y + rh; ++yy)
                for (int xx = x; xx < x + rw; ++xx) {
                    const int c = static_cast<quint8>(ix[k++]);
                    // A byte can name 256 colours but the palette may have fewer; a larger index
                    // would read past its end.
                    if (c >= n) return false;
                    row(picture, yy)[xx] = premultipliedAt(colours, c);
                }
            break;
        }
        case RectEncoding::Rgba:
        case RectEncoding::RgbaDeflate: {
            QByteArray px = payload;
            if (static_cast<RectEncoding>(enc) == RectEncoding::RgbaDeflate) px = inflated(payload, pixels * 4);
            if (px.size() != pixels * 4) return false;
            qsizetype k = 0;
            for (int yy = y; yy < y + rh; ++yy)
                for (int xx = x; xx < x + rw; ++xx) row(picture, yy)[xx] = premultipliedAt(px, k++);
            break;
        }
        default: return false;
        }
    }
    // Bytes left after the last piece make the frame invalid, though its pieces are painted by
    // then.
    return r.atEnd();
}

}  // namespace fb::remote
