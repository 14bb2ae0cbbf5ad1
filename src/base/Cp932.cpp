#include "base/Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace fb::base::cp932 {
namespace {

// One converter per direction and thread; iconv descriptors carry shift state and are not shareable.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

Converter& decoder() {
    thread_local Converter c("UTF-16LE", "CP932");
    return c;
}
Converter& encoder() {
    thread_local Converter c("CP932", "UTF-16LE");
    return c;
}

}  // namespace

QString decode(const char* data, qsizetype size) {
    QString out;
    if (size <= 0) return out;
    Converter& cv = decoder();
    if (!cv.valid()) {
        // Without the converter keep ASCII and mark the rest.
        for (qsizetype i = 0; i < size; ++i) {
            const auto b = static_cast<unsigned char>(data[i]);
            out.append(b < 0x80 ? QChar(b) : QChar(QChar::ReplacementCharacter));
        }
        return out;
    }
    cv.reset();
    std::vector<char16_t> buf(static_cast<size_t>(size) + 4);
    char* in = const_cast<char*>(data);
    size_t inLeft = static_cast<size_t>(size);
    while (inLeft > 0) {
        char* outp = reinterpret_cast<char*>(buf.data());
        size_t outLeft = buf.size() * sizeof(char16_t);
        const size_t r = iconv(cv.get(), &in, &inLeft, &outp, &outLeft);
        const size_t produced = (buf.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t);
        out.append(reinterpret_cast<const QChar*>(buf.data()), static_cast<qsizetype>(produced));
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (a lead byte at the end): one replacement per bad byte, then go on.
        out.append(QChar(QChar::ReplacementCharacter));
        ++in;
        --inLeft;
        cv.reset();
    }
    return out;
}

QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }

bool decodeStrict(const char* data, qsizetype size, QString* out) {
    const QString text = decode(data, size);
    // CP932 has no U+FFFD of its own: one in the text stands for a bad byte.
    if (text.contains(QChar(QChar::ReplacementCharacter))) return false;
    if (out) *out = text;
    return true;
}

Encoded encode(const QString& text) {
    Encoded e;
    if (text.isEmpty()) return e;
    Converter& cv = encoder();
    if (!cv.valid()) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.unicode() < 0x80) {
                e.bytes.append(static_cast<char>(c.unicode()));
            } else {
                if (e.ok) {
                    e.ok = false;
                    e.badIndex = i;
                    e.badChar = QString(c);
                }
                e.bytes.append('?');
            }
        }
        return e;
    }
    cv.reset();
    {
        // Most text converts whole in one call; only a text with a fault goes character by character.
        QByteArray whole(text.size() * 2, Qt::Uninitialized);
        char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
        size_t inLeft = static_cast<size_t>(text.size()) * sizeof(char16_t);
        char* outp = whole.data();
        size_t outLeft = static_cast<size_t>(whole.size());
        const size_t r = iconv(cv.get(), &in, &inLeft, &outp, &outLeft);
        if (r == 0 && inLeft == 0) {
            whole.resize(whole.size() - static_cast<qsizetype>(outLeft));
            e.bytes = std::move(whole);
            return e;
        }
        cv.reset();
    }
    e.bytes.reserve(text.size() * 2);
    char buf[8];
    // Character by character, so that the caller learns which one failed.
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) units = 2;
        char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData() + i));
        size_t inLeft = static_cast<size_t>(units) * sizeof(char16_t);
        char* outp = buf;
        size_t outLeft = sizeof buf;
        const size_t r = iconv(cv.get(), &in, &inLeft, &outp, &outLeft);
        if (r == static_cast<size_t>(-1) || r > 0) {
            // r > 0 counts irreversible (approximate) conversions: not a faithful CP932 form either.
            if (e.ok) {
                e.ok = false;
                e.badIndex = i;
                e.badChar = text.mid(i, units);
            }
            e.bytes.append('?');
            cv.reset();
        } else {
            e.bytes.append(buf, static_cast<qsizetype>(sizeof buf - outLeft));
        }
        i += units;
    }
    return e;
}

bool representable(const QString& text) { return encode(text).ok; }

qsizetype byteLength(const QString& text) { return encode(text).bytes.size(); }

QString midBytes(const QString& text, qsizetype start, qsizetype length) {
    const QByteArray b = encode(text).bytes;
    if (start < 1) start = 1;
    const qsizetype from = start - 1;
    if (from >= b.size() || length == 0) return {};
    return decode(b.mid(from, length < 0 ? -1 : length));
}

}  // namespace fb::base::cp932
