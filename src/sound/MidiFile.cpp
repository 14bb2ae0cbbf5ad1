/*
 * Rebuilds a MIDI file from raw bytes, leaving complete events and chunk lengths that match them.
 * cleanMidiFile unwraps a RIFF container, checks the header, passes the body of each track chunk
 * to cleanTrack and writes a new file from the results. Bytes that end too early are repaired by
 * keeping what came before, while an event that breaks the format rejects the whole input.
 */
#include "sound/MidiFile.h"

#include <cstdint>
#include <vector>

namespace fb::sound {
namespace {

// Does no bounds check: the caller makes sure that the bytes are there.
std::uint32_t be(const QByteArray& b, qsizetype at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

void putBe(QByteArray& out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A variable-length number of at most four bytes within [pos, end); false when malformed.
bool varLen(const QByteArray& b, qsizetype& pos, qsizetype end, std::uint32_t& value) {
    // The bytes 81 48 give (1 << 7) | 0x48 = 200. A fourth byte with its top bit still set is
    // malformed, so a valid value stays below 2^28.
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= end) return false;
        const auto c = static_cast<unsigned char>(b[pos++]);
        value = (value << 7) | (c & 0x7F);
        if (!(c & 0x80)) return true;
    }
    return false;
}

// The well-formed part of one track's events, ended by an end-of-track event; nothing when malformed.
std::optional<QByteArray> cleanTrack(const QByteArray& b, qsizetype pos, qsizetype end) {
    qsizetype good = pos;  // end of the last complete event
    const qsizetype start = pos;
    unsigned char running = 0;
    while (pos < end) {
        std::uint32_t delta = 0;
        if (!varLen(b, pos, end, delta)) break;  // a track cut off inside an event keeps what came before
        if (pos >= end) break;
        auto status = static_cast<unsigned char>(b[pos]);
        // Under running status this byte is already the first data byte, so pos stays on it: after
        // 90 3C 40, the bytes 00 3E 40 are delta 0 and another 90 event.
        if (status >= 0x80)
            ++pos;
        else if (running)
            status = running;
        else
            return std::nullopt;
        if (status < 0xF0) {
            running = status;
            // Program change (Cx) and channel pressure (Dx) carry one data byte, the other channel
            // messages two.
            const int dataBytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            if (pos + dataBytes > end) break;
            for (int i = 0; i < dataBytes; ++i)
                if (static_cast<unsigned char>(b[pos + i]) & 0x80) return std::nullopt;
            pos += dataBytes;
        } else if (status == 0xF0 || status == 0xF7) {
            // Running status ends here, so the next event must bring its own status byte or the
            // track is refused.
            running = 0;
            std::uint32_t len = 0;
            if (!varLen(b, pos, end, len)) break;
            if (len > static_cast<std::uint64_t>(end - pos)) break;
            pos += len;
        } else if (status == 0xFF) {
            running = 0;
            if (pos >= end) break;
            const auto type = static_cast<unsigned char>(b[pos++]);
            if (type & 0x80) return std::nullopt;
            std::uint32_t len = 0;
            if (!varLen(b, pos, end, len)) break;
            if (len > static_cast<std::uint64_t>(end - pos)) break;
            // The length is tested first, so be() reads three bytes that are known to be present.
            if (type == 0x51 && (len != 3 || be(b, pos, 3) == 0)) return std::nullopt;
            pos += len;
            if (type == 0x2F) {
                good = pos;
                return b.mid(start, good - start);
            }
        } else {
            return std::nullopt;  // system real-time and common messages do not belong in a file
        }
        // Moves only past a complete event, so a break above also drops the delta time of the
        // unfinished one.
        good = pos;
    }
    QByteArray track = b.mid(start, good - start);
    // The explicit length is needed because the delta time is a zero byte, which would end a C
    // string.
    track.append("\x00\xFF\x2F\x00", 4);
    return track;
}

}  // namespace

std::optional<QByteArray> cleanMidiFile(const QByteArray& input) {
    QByteArray b = input;
    if (b.startsWith("RIFF") && b.size() >= 12 && b.mid(8, 4) == "RMID") {
        // Find the "data" chunk that holds the file.
        qsizetype pos = 12;
        QByteArray inner;
        while (pos + 8 <= b.size()) {
            // RIFF lengths are little-endian, unlike those of the MIDI chunks.
            const std::uint32_t len = static_cast<unsigned char>(b[pos + 4]) |
                                      static_cast<unsigned char>(b[pos + 5]) << 8 |
                                      static_cast<unsigned char>(b[pos + 6]) << 16 |
                                      static_cast<std::uint32_t>(static_cast<unsigned char>(b[pos + 7])) << 24;
            if (b.mid(pos, 4) == "data") {
                inner = b.mid(pos + 8, len);
                break;
            }
            if (len > static_cast<std::uint64_t>(b.size() - pos - 8)) break;
            // RIFF pads chunks to even sizes: a length of 5 moves pos by 8 + 5 + 1 = 14.
            pos += 8 + len + (len & 1);
        }
        b = inner;
    }
    if (b.size() < 14 || !b.startsWith("MThd")) return std::nullopt;
    const std::uint32_t headerLen = be(b, 4, 4);
    if (headerLen < 6 || headerLen > static_cast<std::uint64_t>(b.size() - 8)) return std::nullopt;
    const std::uint32_t format = be(b, 8, 2);
    const std::uint32_t division = be(b, 12, 2);
    if (format > 2 || division == 0 || (division & 0x8000)) return std::nullopt;

    std::vector<QByteArray> tracks;
    qsizetype pos = 8 + static_cast<qsizetype>(headerLen);
    // The track count has to fit the two bytes it gets in the header.
    while (pos + 8 <= b.size() && tracks.size() < 0xFFFF) {
        const QByteArray id = b.mid(pos, 4);
        const std::uint32_t len = be(b, pos + 4, 4);
        const qsizetype bodyEnd =
            len > static_cast<std::uint64_t>(b.size() - pos - 8) ? b.size() : pos + 8 + static_cast<qsizetype>(len);
        if (id == "MTrk") {
            auto t = cleanTrack(b, pos + 8, bodyEnd);
            if (!t) return std::nullopt;
            tracks.push_back(std::move(*t));
        }
        pos = bodyEnd;
    }
    if (tracks.empty()) return std::nullopt;

    QByteArray out("MThd");
    putBe(out, 6, 4);
    // The format follows the tracks found: a lone track becomes format 0, and three tracks under a
    // format 0 header become format 1.
    putBe(out, tracks.size() == 1 ? 0 : (format == 2 ? 2 : 1), 2);
    putBe(out, static_cast<std::uint32_t>(tracks.size()), 2);
    putBe(out, division, 2);
    for (const QByteArray& t : tracks) {
        out.append("MTrk");
        putBe(out, static_cast<std::uint32_t>(t.size()), 4);
        out.append(t);
    }
    return out;
}

}  // namespace fb::sound
