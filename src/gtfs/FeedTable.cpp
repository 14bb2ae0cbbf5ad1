#include "gtfs/FeedTable.h"

#include "base/Cp932.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fb::gtfs {

namespace {

constexpr size_t kChunk = 256 * 1024;
constexpr qint64 kCancelEvery = 1024;  // lines between looks at the cancel flag

// Works from the right, so that the places still to come do not shift: 1234567 becomes 1234,567
// and then 1,234,567.
QString grouped(qint64 n) {
    QString s = QString::number(n);
    for (qsizetype i = s.size() - 3; i > 0; i -= 3) s.insert(i, QLatin1Char(','));
    return s;
}

// The code point at the front of s (s non-empty and UTF-8) and its length.
std::pair<char32_t, size_t> frontCodePoint(std::string_view s) {
    const auto b = static_cast<unsigned char>(s[0]);
    const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // A sequence cut short gives code point 0, which is not a space, so trimming stops there.
    if (len > s.size()) return {0, 1};
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
    return {cp, len};
}

// Blanks at either end of a field, as QString::trimmed() takes them, so that a value reads the
// same here and in a file this program writes and reads back.
std::string_view trimmed(std::string_view s) {
    const auto plain = [](char c) {
        return static_cast<unsigned char>(c) > ' ' && static_cast<unsigned char>(c) < 0x80;
    };
    if (s.empty() || (plain(s.front()) && plain(s.back()))) return s;
    while (!s.empty()) {
        const auto [cp, len] = frontCodePoint(s);
        if (!QChar::isSpace(cp)) break;
        s.remove_prefix(len);
    }
    while (!s.empty()) {
        size_t start = s.size() - 1;
        while (start > 0 && s.size() - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        if (!QChar::isSpace(frontCodePoint(s.substr(start)).first)) break;
        s.remove_suffix(s.size() - start);
    }
    return s;
}

// Nonzero when some byte of w is c.
inline std::uint64_t hasByte(std::uint64_t w, unsigned char c) {
    // The XOR turns each byte equal to c into zero, and the next line raises the top bit for a
    // zero byte. A borrow can also mark a byte above a real match, so the result tells whether c
    // occurs, but not where.
    const std::uint64_t x = w ^ (0x0101010101010101ULL * c);
    return (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
}

}  // namespace

bool isUtf8(const char* text, size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + n;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int len;
        std::uint32_t cp;
        if (*p >= 0xC2 && *p <= 0xDF) {
            len = 2;
            cp = *p & 0x1F;
        } else if (*p >= 0xE0 && *p <= 0xEF) {
            len = 3;
            cp = *p & 0x0F;
        } else if (*p >= 0xF0 && *p <= 0xF4) {
            len = 4;
            cp = *p & 0x07;
        } else {
            return false;
        }
        if (end - p < len) return false;
        for (int k = 1; k < len; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += len;
    }
    return true;
}

TableReader::TableReader(const Feed& feed, QString file, qint64 rowLimit, const CancelFlag* cancel)
    : feed_(feed), file_(std::move(file)), rowLimit_(rowLimit), cancel_(cancel),
      maxFields_(static_cast<size_t>(feed.limits().fields)), lineBytes_(feed.limits().lineBytes),
      fields_(maxFields_ + 1) {}

TableReader::~TableReader() = default;

QString TableReader::lineError(const QString& what) const {
    return QStringLiteral("%1 %2 行目: %3").arg(file_).arg(recordLine_).arg(what);
}

// Keeps the first error and returns false, so that a caller can report and leave in one statement.
bool TableReader::fail(const QString& what) {
    if (error_.isEmpty()) error_ = lineError(what);
    return false;
}

// The name must match exactly; of two columns with the same name the first is taken, and -1 means
// there is none.
int TableReader::column(std::string_view name) const {
    for (size_t i = 0; i < header_.size(); ++i)
        if (header_[i] == name) return static_cast<int>(i);
    return -1;
}

// Moves the unread bytes to the front and may reallocate the buffer, so views into it are dead
// afterwards. parse() starts the record again from pos_.
bool TableReader::refill() {
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    // Keeps at least half a chunk free. With 200 KiB unread in a 256 KiB buffer just 56 KiB are
    // left, so the buffer grows to 512 KiB.
    if (buf_.size() - end_ < kChunk / 2) buf_.resize(std::max(buf_.size() * 2, end_ + kChunk));
    // A good share of a chunk each time, however little a read hands over, so that a long line is
    // parsed again only a few times.
    size_t added = 0;
    while (added < kChunk / 4 && end_ < buf_.size()) {
        const qint64 got = stream_->read(buf_.data() + end_, static_cast<qint64>(buf_.size() - end_));
        if (got < 0) {
            error_ = stream_->error();
            return false;
        }
        if (got == 0) {
            eof_ = true;
            break;
        }
        end_ += static_cast<size_t>(got);
        added += static_cast<size_t>(got);
        consumed_ += got;
    }
    // Looked at once, when three bytes are there or the file has ended. A mark settles the
    // encoding as UTF-8, so a later byte that does not fit is an error and does not start a
    // Shift-JIS reading.
    if (!bomChecked_ && (end_ >= 3 || eof_)) {
        bomChecked_ = true;
        if (end_ >= 3 && std::memcmp(buf_.data(), "\xEF\xBB\xBF", 3) == 0) {
            pos_ = 3;
            encoding_ = Encoding::Utf8;
        }
    }
    return true;
}

// One pass over the line at pos_: where it ends, where its commas are, and whether it holds a byte
// of 0x80 or more; 16 bytes at a time where the processor has SSE2. A quote, or a CR anywhere but
// just before the LF, leaves the line to the careful parse (false, nothing consumed), as does a
// line not yet whole in the buffer. True with error_ set is a fault.
bool TableReader::splitPlain() {
    const char* b = buf_.data();
    const size_t p = pos_;
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t start = p, q = p, nl = kNone;
    unsigned high = 0, blank = 0;  // a byte past ASCII; a blank or control byte other than the line end
    // Fields are written straight into the list's array (it has room past the limit for a step's
    // commas); n counts them.
    std::string_view* const out = fields_.data();
    size_t n = 0;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(','), lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'),
                  quote = _mm_set1_epi8('"'), space = _mm_set1_epi8(' ');
    for (; q + 16 <= end_; q += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + q));
        const auto mLf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
        auto mComma = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma)));
        auto mOdd =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, quote))));
        auto mHigh = static_cast<unsigned>(_mm_movemask_epi8(v));
        auto mLow = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, space), v)));
        if (mLf) {
            const unsigned before = (mLf & (0U - mLf)) - 1;  // the bytes before the first LF
            mComma &= before;
            mOdd &= before;
            mHigh &= before;
            mLow &= before;
            nl = q + static_cast<size_t>(__builtin_ctz(mLf));
        }
        if (mOdd && (nl == kNone || nl == q || mOdd != 1U << (nl - 1 - q) || b[nl - 1] != '\r')) {
            fields_.clear();
            return false;
        }
        high |= mHigh != 0 ? 0x80U : 0U;
        blank |= mLow & ~mOdd;  // the CR that ends the line is no blank
        for (; mComma; mComma &= mComma - 1) {
            const size_t at = q + static_cast<size_t>(__builtin_ctz(mComma));
            out[n++] = std::string_view(b + start, at - start);
            start = at + 1;
        }
        if (n > maxFields_) return tooManyFields();
        if (nl != kNone) break;
    }
#endif
    if (nl == kNone) {
        for (; q < end_; ++q) {
            const auto ch = static_cast<unsigned char>(b[q]);
            if (ch == '\n') {
                nl = q;
                break;
            }
            if (ch == ',') {
                out[n++] = std::string_view(b + start, q - start);
                start = q + 1;
                if (n > maxFields_) return tooManyFields();
            } else if (ch == '"' || (ch == '\r' && !(q + 1 < end_ && b[q + 1] == '\n'))) {
                fields_.clear();
                return false;
            }
            high |= ch;
            blank |= ch <= 0x20 && ch != '\r' ? 1U : 0U;
        }
        if (nl == kNone) {
            fields_.clear();
            return false;
        }
    }
    const size_t lineEnd = nl > p && b[nl - 1] == '\r' ? nl - 1 : nl;
    if (static_cast<qint64>(nl + 1 - p) > lineBytes_) {
        recordLine_ = line_;
        error_ = lineError(QStringLiteral("行が長すぎます (上限 %1 バイト)").arg(grouped(lineBytes_)));
        return true;
    }
    out[n++] = std::string_view(b + start, lineEnd - start);
    if (n > maxFields_) return tooManyFields();
    fields_.setSize(n);
    recordLine_ = line_;
    ++line_;
    pos_ = nl + 1;
    if ((high & 0x80) && !decodeRecord()) return true;
    // A line of plain ASCII without blanks (nearly every line) has nothing to trim; otherwise only a
    // field that starts or ends in a blank (or a byte past ASCII) is looked at again.
    if (!blank && !(high & 0x80)) return true;
    const auto plain = [](char c) { return static_cast<unsigned char>(c) - 0x21U < 0x5FU; };
    for (std::string_view& f : fields_)
        if (!f.empty() && !(plain(f.front()) && plain(f.back()))) f = trimmed(f);
    return true;
}

bool TableReader::tooManyFields() {
    recordLine_ = line_;
    error_ = lineError(QStringLiteral("列が多すぎます (上限 %1 列)").arg(feed_.limits().fields));
    return true;
}

TableReader::Got TableReader::parse(bool atEof) {
    // Most lines hold no quote and end in LF or CR LF: they are split straight, in one pass.
    if (splitPlain()) return error_.isEmpty() ? Got::Record : Got::Fault;
    spans_.clear();
    inScratch_.clear();
    scratch_.clear();
    const char* b = buf_.data();
    size_t p = pos_;
    int lines = 0;
    unsigned char any = 0;
    const auto fault = [&](const QString& what, int line) {
        recordLine_ = line;
        error_ = lineError(what);
        return Got::Fault;
    };
    for (;;) {
        if (spans_.size() >= static_cast<size_t>(feed_.limits().fields))
            return fault(QStringLiteral("列が多すぎます (上限 %1 列)").arg(feed_.limits().fields), line_);
        if (p == end_) {
            if (!atEof) return Got::NeedMore;
            if (p == pos_ && spans_.empty()) return Got::End;
            spans_.emplace_back(p, 0);
            inScratch_.push_back(false);
            break;
        }
        char c = b[p];
        if (c == '"') {
            const size_t start = p + 1;
            size_t q = start;
            bool escaped = false;
            size_t close;
            for (;;) {
                const void* found = q < end_ ? std::memchr(b + q, '"', end_ - q) : nullptr;
                if (!found) {
                    if (!atEof) return Got::NeedMore;
                    return fault(QStringLiteral("引用符が閉じていません"), line_);
                }
                const size_t k = static_cast<size_t>(static_cast<const char*>(found) - b);
                if (k + 1 == end_ && !atEof) return Got::NeedMore;  // a doubled quote may follow
                if (k + 1 < end_ && b[k + 1] == '"') {
                    escaped = true;
                    q = k + 2;
                    continue;
                }
                close = k;
                break;
            }
            for (size_t k = start; k < close; ++k) {
                const unsigned char ch = static_cast<unsigned char>(b[k]);
                any |= ch;
                if (ch == '\n' || (ch == '\r' && !(k + 1 < close && b[k + 1] == '\n'))) ++lines;
            }
            if (escaped) {
                const size_t off = scratch_.size();
                for (size_t k = start; k < close; ++k) {
                    scratch_.push_back(b[k]);
                    if (b[k] == '"') ++k;
                }
                spans_.emplace_back(off, scratch_.size() - off);
                inScratch_.push_back(true);
            } else {
                spans_.emplace_back(start, close - start);
                inScratch_.push_back(false);
            }
            p = close + 1;
            if (p == end_) {
                if (!atEof) return Got::NeedMore;
                break;
            }
            c = b[p];
            if (c != ',' && c != '\r' && c != '\n')
                return fault(QStringLiteral("引用符の後に余分な文字があります"), line_ + lines);
        } else {
            size_t q = p;
            // Eight bytes at a time while none of them ends the field.
            while (q + 8 <= end_) {
                std::uint64_t w;
                std::memcpy(&w, b + q, 8);
                if (hasByte(w, ',') | hasByte(w, '\r') | hasByte(w, '\n')) break;
                any |= (w & 0x8080808080808080ULL) ? 0x80 : 0;
                q += 8;
            }
            while (q < end_) {
                const unsigned char ch = static_cast<unsigned char>(b[q]);
                if (ch == ',' || ch == '\r' || ch == '\n') break;
                any |= ch;
                ++q;
            }
            if (q == end_ && !atEof) return Got::NeedMore;
            spans_.emplace_back(p, q - p);
            inScratch_.push_back(false);
            p = q;
            if (p == end_) break;
            c = b[p];
        }
        if (c == ',') {
            ++p;
            continue;
        }
        if (c == '\r') {
            if (p + 1 == end_ && !atEof) return Got::NeedMore;
            p += (p + 1 < end_ && b[p + 1] == '\n') ? 2 : 1;
        } else {
            ++p;
        }
        ++lines;
        break;
    }
    if (static_cast<qint64>(p - pos_) > feed_.limits().lineBytes)
        return fault(QStringLiteral("行が長すぎます (上限 %1 バイト)").arg(grouped(feed_.limits().lineBytes)), line_);
    recordLine_ = line_;
    line_ += lines;
    pos_ = p;
    fields_.clear();
    for (size_t i = 0; i < spans_.size(); ++i) {
        const auto [off, len] = spans_[i];
        fields_.emplace_back((inScratch_[i] ? scratch_.data() : b) + off, len);
    }
    if ((any & 0x80) && !decodeRecord()) return Got::Fault;
    for (std::string_view& f : fields_) f = trimmed(f);
    return Got::Record;
}

bool TableReader::decodeRecord() {
    if (encoding_ != Encoding::Cp932) {
        bool utf8 = true;
        for (const std::string_view& f : fields_)
            if (!isUtf8(f.data(), f.size())) {
                utf8 = false;
                break;
            }
        if (utf8) {
            encoding_ = Encoding::Utf8;
            return true;
        }
        if (encoding_ == Encoding::Utf8) {
            error_ = lineError(
                QStringLiteral("UTF-8 として読めないバイトがあります (ファイル全体を UTF-8 で保存し直してください)"));
            return false;
        }
    }
    // Not UTF-8: a Shift-JIS save is read as such, once every field is valid CP932.
    std::vector<std::pair<size_t, size_t>> spans;
    converted_.clear();
    for (const std::string_view& f : fields_) {
        QString text;
        if (!base::cp932::decodeStrict(f.data(), static_cast<qsizetype>(f.size()), &text)) {
            error_ = lineError(
                encoding_ == Encoding::Cp932
                    ? QStringLiteral("シフトJIS として読めないバイトがあります")
                    : QStringLiteral("UTF-8 でもシフトJIS でもない文字があります (UTF-8 で保存し直してください)"));
            return false;
        }
        const QByteArray u = text.toUtf8();
        spans.emplace_back(converted_.size(), static_cast<size_t>(u.size()));
        converted_.append(u.constData(), static_cast<size_t>(u.size()));
    }
    if (encoding_ == Encoding::Unknown) {
        encoding_ = Encoding::Cp932;
        warning_ = QStringLiteral("%1 は UTF-8 でないため、シフトJIS (CP932) として読みました").arg(file_);
    }
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i] = std::string_view(converted_.data() + spans[i].first, spans[i].second);
    return true;
}

bool TableReader::readRecord() {
    for (;;) {
        const Got g = parse(eof_);
        if (g == Got::Record) return true;
        if (g == Got::End || g == Got::Fault) return false;
        if (static_cast<qint64>(end_ - pos_) >= feed_.limits().lineBytes) {
            recordLine_ = line_;
            error_ =
                lineError(QStringLiteral("行が長すぎます (上限 %1 バイト)").arg(grouped(feed_.limits().lineBytes)));
            return false;
        }
        if (cancel_ && cancel_->load(std::memory_order_relaxed)) {
            cancelled_ = true;
            return false;
        }
        if (!refill()) return false;
    }
}

TableReader::Opened TableReader::open(const std::vector<std::string_view>& required) {
    if (!feed_.has(file_)) return Opened::Missing;
    stream_ = feed_.openFile(file_, &error_);
    if (!stream_) return Opened::Failed;
    buf_.resize(kChunk);
    for (;;) {
        if (!readRecord()) return error_.isEmpty() ? Opened::Empty : Opened::Failed;
        if (std::any_of(fields_.begin(), fields_.end(), [](std::string_view f) { return !f.empty(); })) break;
    }
    for (const std::string_view f : fields_) header_.emplace_back(f);
    for (const std::string_view r : required)
        if (column(r) < 0) {
            fail(QStringLiteral("列 %1 がありません")
                     .arg(QString::fromUtf8(r.data(), static_cast<qsizetype>(r.size()))));
            return Opened::Failed;
        }
    return Opened::Ok;
}

bool TableReader::next() {
    if (!error_.isEmpty() || !stream_) return false;
    for (;;) {
        // A plain line whole in the buffer is split at once; any other goes the careful way.
        if (splitPlain()) {
            if (!error_.isEmpty()) return false;
        } else if (!readRecord()) {
            return false;
        }
        // A spreadsheet saves an emptied row as a line of bare commas: that is a blank line too.
        if (std::all_of(fields_.begin(), fields_.end(), [](std::string_view f) { return f.empty(); })) continue;
        // A trailing comma too many leaves empty fields past the header; they hold nothing.
        while (fields_.size() > header_.size() && fields_.back().empty()) fields_.pop_back();
        if (fields_.size() > header_.size())
            return fail(QStringLiteral("列が見出しより多くあります (%1 列、見出しは %2 列)")
                            .arg(fields_.size())
                            .arg(header_.size()));
        if (++rows_ > rowLimit_) return fail(QStringLiteral("行が多すぎます (上限 %1 行)").arg(grouped(rowLimit_)));
        if (cancel_ && rows_ % kCancelEvery == 0 && cancel_->load(std::memory_order_relaxed)) {
            cancelled_ = true;
            return false;
        }
        return true;
    }
}

}  // namespace fb::gtfs
