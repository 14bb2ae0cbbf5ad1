#pragma once
// One file of a feed read as a CSV table, a line at a time, straight from its bytes: the fields
// of the current line are views of UTF-8 bytes in the read buffer, valid until the next line.
//
// A line with more non-empty fields than the header, broken quoting or a line longer than the
// limit is a fault named by file and line. Blank lines and lines of bare commas (a spreadsheet's
// emptied rows) are skipped; empty fields past the header are ignored; a short line reads its
// missing fields as empty. A file that is not UTF-8 but is valid CP932 (a Shift-JIS save) is read as
// CP932 with one warning; bytes that are neither are a fault naming the file.

#include "gtfs/GtfsFeed.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fb::gtfs {

using CancelFlag = std::atomic<bool>;

class TableReader {
public:
    enum class Opened {
        Ok,       // the header is read
        Missing,  // the feed has no such file
        Empty,    // nothing but blanks (and a BOM): an optional file shipped empty
        Failed,   // error() says why
    };

    TableReader(const Feed& feed, QString file, qint64 rowLimit, const CancelFlag* cancel = nullptr);
    ~TableReader();
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    // Opens the file and reads its header; a required column missing from it is a fault.
    Opened open(const std::vector<std::string_view>& required = {});

    int column(std::string_view name) const;  // -1 when the header has no such column

    // The next data line: false at the end, on a fault (error() set) or when cancelled.
    bool next();
    // A field of the current line, blanks trimmed; empty for a column of -1 or past the line's end.
    std::string_view field(int col) const {
        return col >= 0 && static_cast<size_t>(col) < fields_.size() ? fields_[static_cast<size_t>(col)]
                                                                     : std::string_view();
    }
    QString text(int col) const {
        const std::string_view f = field(col);
        return QString::fromUtf8(f.data(), static_cast<qsizetype>(f.size()));
    }

    const QString& file() const { return file_; }
    int line() const { return recordLine_; }  // where the current line starts, from 1
    qint64 rows() const { return rows_; }     // data lines handed out so far
    qint64 bytesRead() const { return consumed_; }
    // Bytes of the file up to the end of the current line (the header and the lines handed out).
    qint64 bytesParsed() const { return consumed_ - static_cast<qint64>(end_ - pos_); }
    bool cancelled() const { return cancelled_; }
    const QString& error() const { return error_; }
    const QString& warning() const { return warning_; }  // set when the file was read as CP932

    // "stops.txt 12 行目: what", for the current line.
    QString lineError(const QString& what) const;
    // Sets error() to lineError(what) and returns false, so a caller can stop with one statement.
    bool fail(const QString& what);

private:
    // The fields of the current line: a plain array with room past its end, so that the split can
    // write the fields of a whole step of the scan before it knows how many there are.
    class FieldList {
    public:
        static constexpr size_t kSlack = 20;  // more than the commas of one step of the scan
        explicit FieldList(size_t limit) : cap_(limit + kSlack), data_(std::make_unique<std::string_view[]>(cap_)) {}
        std::string_view* data() { return data_.get(); }
        size_t size() const { return n_; }
        void setSize(size_t n) { n_ = n; }
        void clear() { n_ = 0; }
        void push_back(std::string_view v) {
            if (n_ == cap_) grow();
            data_[n_++] = v;
        }
        void emplace_back(const char* p, size_t n) { push_back(std::string_view(p, n)); }
        std::string_view& back() { return data_[n_ - 1]; }
        void pop_back() { --n_; }
        std::string_view& operator[](size_t i) { return data_[i]; }
        const std::string_view& operator[](size_t i) const { return data_[i]; }
        std::string_view* begin() { return data_.get(); }
        std::string_view* end() { return data_.get() + n_; }
        const std::string_view* begin() const { return data_.get(); }
        const std::string_view* end() const { return data_.get() + n_; }

    private:
        void grow() {
            auto more = std::make_unique<std::string_view[]>(cap_ * 2);
            std::copy(data_.get(), data_.get() + n_, more.get());
            data_ = std::move(more);
            cap_ *= 2;
        }
        size_t n_ = 0, cap_;
        std::unique_ptr<std::string_view[]> data_;
    };

    enum class Got { Record, NeedMore, End, Fault };
    Got parse(bool atEof);
    bool splitPlain();
    bool tooManyFields();  // sets the fault; true for splitPlain to return
    bool refill();
    bool readRecord();  // the next non-blank record into fields_
    bool decodeRecord();

    const Feed& feed_;
    QString file_;
    qint64 rowLimit_;
    const CancelFlag* cancel_;
    const size_t maxFields_;
    const qint64 lineBytes_;
    std::unique_ptr<FeedStream> stream_;
    std::vector<char> buf_;
    size_t pos_ = 0, end_ = 0;
    bool eof_ = false;
    bool bomChecked_ = false;
    qint64 consumed_ = 0;
    int line_ = 1, recordLine_ = 0;
    qint64 rows_ = 0;
    FieldList fields_;
    std::vector<std::pair<size_t, size_t>> spans_;  // while parsing: offsets into buf_ or, flagged, scratch_
    std::vector<bool> inScratch_;
    std::string scratch_, converted_;
    std::vector<std::string> header_;
    enum class Encoding { Unknown, Utf8, Cp932 } encoding_ = Encoding::Unknown;
    bool cancelled_ = false;
    QString error_, warning_;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isUtf8(const char* p, size_t n);

}  // namespace fb::gtfs
