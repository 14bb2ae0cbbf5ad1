/*
 * Reads a RIFF/WAVE byte view into float samples, or gives back a refusal with its reason. The
 * walk goes chunk by chunk from byte 12: a format chunk is checked and its channels and rate
 * remembered, a data chunk ends the walk with the samples, and other chunks are stepped over. The
 * format must come before the data, because the frame count depends on the channels.
 */
#include "jtalk/WavFile.h"

#include <cstdint>
#include <cstring>

namespace fb::jtalk {

namespace {

std::uint32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    // The unsigned view keeps bytes from 0x80 up from turning negative before the shifts. Bytes 44
    // AC 00 00 give 0xAC44, which is 44100.
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 | std::uint32_t(u[3]) << 24;
}

std::uint16_t le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint16_t(u[0] | u[1] << 8);
}

WavRead refused(const QString& why) {
    WavRead r;
    r.error = QStringLiteral("音声ファイルが読めません(%1)。").arg(why);
    return r;
}

}  // namespace

WavRead readWav(QByteArrayView bytes) {
    if (bytes.size() > kMaxWavBytes) return refused(QStringLiteral("大きすぎます"));
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return refused(QStringLiteral("WAV ではありません"));
    const char* base = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype at = 12;
    bool haveFormat = false;
    int channels = 0, rate = 0;
    for (int chunk = 0; chunk < kMaxWavChunks; ++chunk) {
        // at never passes size, so this difference cannot be negative; the length checks below
        // rely on that.
        if (size - at < 8) return refused(QStringLiteral("音のデータがありません"));
        const char* head = base + at;
        const std::uint32_t length = le32(head + 4);
        at += 8;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            // The fields read below end at byte 16 of the chunk; a longer chunk is fine.
            if (length < 16 || length > size - at) return refused(QStringLiteral("形式の欄が壊れています"));
            const char* f = base + at;
            const std::uint16_t format = le16(f);
            channels = le16(f + 2);
            const std::uint32_t r = le32(f + 4);
            const std::uint16_t blockAlign = le16(f + 12);
            const std::uint16_t bits = le16(f + 14);
            // 0xFFFE (extensible) carries plain PCM as well; its sub-format is not looked at further.
            if ((format != 1 && format != 0xFFFE) || bits != 16)
                return refused(QStringLiteral("16 ビットの PCM ではありません"));
            if (channels < 1 || channels > 2) return refused(QStringLiteral("チャンネル数が %1 です").arg(channels));
            if (r < std::uint32_t(kMinWavRate) || r > std::uint32_t(kMaxWavRate))
                return refused(QStringLiteral("標本化周波数 %1 Hz は扱えません").arg(r));
            // A frame is two bytes per channel, so stereo must say 4.
            if (blockAlign != channels * 2) return refused(QStringLiteral("形式の欄が食い違っています"));
            rate = int(r);
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) return refused(QStringLiteral("形式の欄より前に音があります"));
            if (length > size - at) return refused(QStringLiteral("途中で切れています"));
            // Division drops an incomplete last frame: 7 bytes of stereo make 1 frame, and 3 bytes
            // are left unread.
            const qsizetype frames = qsizetype(length) / (2 * channels);
            WavRead out;
            // No frames is no error: the result then has rate 0 and no samples.
            out.pcm.rate = frames > 0 ? rate : 0;
            out.pcm.channels = channels;
            out.pcm.samples.resize(size_t(frames * channels));
            const char* s = base + at;
            // Dividing by 32768 maps −32768 to −1.0 and 32767 to just under 1.0.
            for (size_t i = 0; i < out.pcm.samples.size(); ++i)
                out.pcm.samples[i] = float(std::int16_t(le16(s + 2 * i))) / 32768.0f;
            return out;
        }
        // Chunks are padded to an even length.
        const qsizetype skip = qsizetype(length) + (length & 1);
        if (skip > size - at) return refused(QStringLiteral("途中で切れています"));
        at += skip;
    }
    return refused(QStringLiteral("欄が多すぎます"));
}

}  // namespace fb::jtalk
