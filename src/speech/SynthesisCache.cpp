/*
 * Keeps synthesized sound on disk, one file per key, under a bound on the folder's size. keyOf()
 * builds a key and pathFor() hashes it to a file name; the file also carries the whole key, so
 * that a reader can tell whose sound it holds. store() encodes the sound, writes it to a temporary
 * file and renames that into place, while find() reads a file back, checks it and deletes what
 * fails. Modification times are the order of use: find() renews them and trim() deletes the oldest
 * first. total_, changed under mutex_, is the running size of the folder, and a negative value
 * means it must be counted again.
 */
#include "speech/SynthesisCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace fb::speech {
namespace {

// The entry: a fixed header, the key, then the samples as 16-bit little-endian integers.
//   0 magic (8)  8 version  12 rate  16 channels  20 key length  (32-bit each)
//  24 frames  32 checksum of the samples' bytes  (64-bit each)  40 key, samples
constexpr char kMagic[8] = {'F', 'B', 'S', 'Y', 'N', 'T', 'H', '\0'};
constexpr quint32 kVersion = 1;
constexpr qsizetype kHeaderBytes = 40;
// trim() sorts files by these two marks. A temporary name is the entry's name, the mark and 16 hex
// digits, so it never ends in the suffix and cannot pass for a finished entry.
const QString kSuffix = QStringLiteral(".pcm");
const QString kTempMark = QStringLiteral(".tmp-");
// A temporary file this old was left by a program that stopped while writing.
constexpr qint64 kStaleTempSeconds = 600;
// A trim goes this far below the bound, so that the next few writes do not trim again.
constexpr double kTrimTo = 0.9;

// Four lanes of 64-bit words, so that every read can afford to check every sample.
quint64 checksum(const char* data, qsizetype n) {
    // The constants and the mixing steps are part of the file format: after a change to them
    // without a new kVersion, older entries fail their checksum and find() deletes them.
    constexpr quint64 kPrime = 0x100000001B3ULL;
    quint64 lane[4] = {0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL, 0x165667B19E3779F9ULL, 0x27D4EB2F165667C5ULL};
    qsizetype i = 0;
    // Each round takes 32 bytes, 8 to a lane. Of 100 bytes, three rounds take 96 and the last 4 go
    // into h one at a time.
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k) {
            quint64 w;
            std::memcpy(&w, data + i + 8 * k, 8);
            // Read as little-endian, so that the sum is the same on every machine. The
            // multiplication carries changes only towards the high bits; the shift after it brings
            // them back down.
            lane[k] = (lane[k] ^ qFromLittleEndian(w)) * kPrime;
            lane[k] ^= lane[k] >> 29;
        }
    quint64 h = 1469598103934665603ULL ^ static_cast<quint64>(n);
    for (; i < n; ++i) h = (h ^ static_cast<unsigned char>(data[i])) * kPrime;
    for (quint64 l : lane) {
        h = (h ^ l) * kPrime;
        h ^= h >> 31;
    }
    return h;
}

// p need not be aligned. Within this file a plain read means this template, which is why the
// system call is written ::read.
template <class T>
T read(const char* p) {
    return qFromLittleEndian<T>(p);
}

// Reads the whole regular file at path without following a link or waiting on a FIFO; the file's
// size must be within limit. false: no such file, or one that is no entry (removed when removable).
enum class Opened { Missing, Foreign, Read };
Opened readEntryFile(const QString& path, qint64 limit, QByteArray* out, bool touch) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Only ENOENT counts as Missing. A link, refused by O_NOFOLLOW, or a file that may not be
    // opened is Foreign, and find() then tries to remove it.
    if (fd < 0) return errno == ENOENT ? Opened::Missing : Opened::Foreign;
    struct stat st {};
    Opened result = Opened::Foreign;
    // The open descriptor is examined, not the path, so the file that is measured is the one that
    // is read. limit also bounds the buffer allocated next.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kHeaderBytes && st.st_size <= limit) {
        out->resize(static_cast<qsizetype>(st.st_size));
        qsizetype got = 0;
        // read() may give less than was asked, so it is repeated. If the file ends before the size
        // fstat() gave, got stays short and the result stays Foreign.
        while (got < out->size()) {
            const ssize_t n = ::read(fd, out->data() + got, static_cast<size_t>(out->size() - got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += n;
        }
        if (got == out->size()) {
            result = Opened::Read;
            // A null time sets the file's times to the present, and the modification time is what
            // trim() sorts by.
            if (touch) ::futimens(fd, nullptr);  // used now: the last to be trimmed
        }
    }
    ::close(fd);
    return result;
}

// unlink() takes away a link itself, not what it points to. A failure is not reported.
void removeEntry(const QString& path) { ::unlink(QFile::encodeName(path).constData()); }

}  // namespace

// A relative XDG_CACHE_HOME is passed over like an unset one, since its meaning would change with
// the working directory.
QString SynthesisCache::defaultFolder() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.cache");
    return QDir(base).filePath(QStringLiteral("fareboard/speech"));
}

SynthesisCache::SynthesisCache(QString folder, qint64 maxBytes) : folder_(std::move(folder)), max_(maxBytes) {}

// With identity "a", rate 1, pitch 0, volume 2 and text "x" the key is "a", newline, "1 0 2",
// newline, "x". Any change to this layout makes existing entries unfindable, since both the file
// name and the stored key come from it.
QByteArray SynthesisCache::keyOf(const QString& identity, const VoiceTuning& tuning, const QString& text) {
    // Lines of their own: an identity cannot end in a tuning, and the text comes last, whole.
    QByteArray key = identity.toUtf8();
    key += '\n' + QByteArray::number(tuning.rate) + ' ' + QByteArray::number(tuning.pitch) + ' ' +
           QByteArray::number(tuning.volume) + '\n';
    key += text.toUtf8();
    return key;
}

QString SynthesisCache::pathFor(const QByteArrayView key) const {
    // 40 hex digits are the first 160 bits of the hash. They give names of one length, free of any
    // character of the text.
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(40);
    return QDir(folder_).filePath(QString::fromLatin1(hash) + kSuffix);
}

QByteArray SynthesisCache::entryBytes(const QByteArrayView key, const Pcm& pcm) {
    const int channels = std::max(pcm.channels, 1);
    // Only whole frames are kept: 7 samples in 2 channels make 3 frames, and the seventh sample is
    // dropped.
    const quint64 frames = pcm.samples.size() / static_cast<size_t>(channels);
    QByteArray samples(static_cast<qsizetype>(frames * static_cast<quint64>(channels) * 2), Qt::Uninitialized);
    char* s = samples.data();
    for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) {
        // Clamped before the conversion because 1.0 scales to 32768, one more than 16 bits can
        // hold, and is stored as 32767; -1.0 fits exactly as -32768.
        const float v = std::clamp(pcm.samples[i] * 32768.0f, -32768.0f, 32767.0f);
        qToLittleEndian<qint16>(static_cast<qint16>(std::lrint(v)), s + 2 * i);
    }
    QByteArray out(kHeaderBytes, '\0');
    char* h = out.data();
    std::memcpy(h, kMagic, sizeof kMagic);
    qToLittleEndian<quint32>(kVersion, h + 8);
    qToLittleEndian<quint32>(static_cast<quint32>(pcm.rate), h + 12);
    qToLittleEndian<quint32>(static_cast<quint32>(channels), h + 16);
    qToLittleEndian<quint32>(static_cast<quint32>(key.size()), h + 20);
    qToLittleEndian<quint64>(frames, h + 24);
    qToLittleEndian<quint64>(checksum(samples.constData(), samples.size()), h + 32);
    out += key;
    out += samples;
    return out;
}

// The order of the tests matters: the length before any header field is read, the ranges before
// the sizes are multiplied, and the exact total before the key and samples are reached. Whatever
// fails gives nullopt.
std::optional<Pcm> SynthesisCache::parseEntry(QByteArrayView bytes, QByteArrayView key) {
    if (bytes.size() < kHeaderBytes || bytes.size() > kMaxEntryBytes) return std::nullopt;
    const char* h = bytes.data();
    if (std::memcmp(h, kMagic, sizeof kMagic) != 0 || read<quint32>(h + 8) != kVersion) return std::nullopt;
    const quint32 rate = read<quint32>(h + 12);
    const quint32 channels = read<quint32>(h + 16);
    const quint32 keyLength = read<quint32>(h + 20);
    const quint64 frames = read<quint64>(h + 24);
    if (rate < static_cast<quint32>(kMinRate) || rate > static_cast<quint32>(kMaxRate)) return std::nullopt;
    if (channels < 1 || channels > static_cast<quint32>(kMaxChannels)) return std::nullopt;
    if (keyLength > static_cast<quint64>(kMaxKeyBytes) || frames == 0) return std::nullopt;
    // Each bound above keeps this product far from overflow before it is compared.
    if (frames > static_cast<quint64>(kMaxEntryBytes)) return std::nullopt;
    const quint64 sampleBytes = frames * channels * 2;
    // The size must match to the byte: a 10-byte key and 100 frames in one channel need 40 + 10 +
    // 200 = 250.
    if (static_cast<quint64>(bytes.size()) != static_cast<quint64>(kHeaderBytes) + keyLength + sampleBytes)
        return std::nullopt;
    if (QByteArrayView(h + kHeaderBytes, keyLength) != key) return std::nullopt;
    const char* s = h + kHeaderBytes + keyLength;
    if (checksum(s, static_cast<qsizetype>(sampleBytes)) != read<quint64>(h + 32)) return std::nullopt;
    Pcm pcm;
    pcm.rate = static_cast<int>(rate);
    pcm.channels = static_cast<int>(channels);
    pcm.samples.resize(static_cast<size_t>(frames * channels));
    for (size_t i = 0; i < pcm.samples.size(); ++i) {
        qint16 v;
        std::memcpy(&v, s + 2 * i, 2);
        // Undoes the scaling of entryBytes(): 16384 becomes 0.5, while a 1.0 that was stored as
        // 32767 comes back as about 0.99997.
        pcm.samples[i] = static_cast<float>(qFromLittleEndian(v)) / 32768.0f;
    }
    return pcm;
}

std::optional<Pcm> SynthesisCache::find(const QByteArrayView key) {
    const QString path = pathFor(key);
    QByteArray bytes;
    const Opened opened = readEntryFile(path, kMaxEntryBytes, &bytes, true);
    // An ordinary miss leaves before the removal below, so total_ stays valid.
    if (opened == Opened::Missing) return std::nullopt;
    std::optional<Pcm> pcm;
    if (opened == Opened::Read) pcm = parseEntry(bytes, key);
    if (!pcm) {
        // Not to be trusted, and in the way of a good one.
        removeEntry(path);
        const std::lock_guard lock(mutex_);
        // The size of what was removed is not known here, so the running total is given up; the
        // next store() that writes an entry has trim() count the folder.
        total_ = -1;
    }
    return pcm;
}

// Looks at the header, the size and the key, but neither checks the samples nor renews the time of
// use. After true, find() can still refuse the entry for its checksum.
bool SynthesisCache::contains(const QByteArrayView key) const {
    const QByteArray native = QFile::encodeName(pathFor(key));
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool whole = false;
    struct stat st {};
    char h[kHeaderBytes];
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, h, sizeof h) == kHeaderBytes &&
        std::memcmp(h, kMagic, sizeof kMagic) == 0 && read<quint32>(h + 8) == kVersion &&
        read<quint32>(h + 12) >= static_cast<quint32>(kMinRate) &&
        read<quint32>(h + 12) <= static_cast<quint32>(kMaxRate) &&
        read<quint32>(h + 20) == static_cast<quint64>(key.size())) {
        // The caps keep the product small whatever frame and channel counts the header claims.
        const quint64 expected = static_cast<quint64>(kHeaderBytes) + read<quint32>(h + 20) +
                                 std::min<quint64>(read<quint64>(h + 24), kMaxEntryBytes) * 2 *
                                     std::min<quint32>(read<quint32>(h + 16), kMaxChannels);
        // Reading the header left the descriptor at byte 40, where the key begins, so the next
        // read() takes the key.
        QByteArray stored(key.size(), Qt::Uninitialized);
        whole = static_cast<quint64>(st.st_size) == expected &&
                ::read(fd, stored.data(), static_cast<size_t>(stored.size())) == stored.size() && stored == key;
    }
    ::close(fd);
    return whole;
}

// On false nothing new has the key's name, and an earlier entry there is left as it was.
bool SynthesisCache::store(const QByteArrayView key, const Pcm& pcm) {
    if (pcm.samples.empty() || pcm.rate < kMinRate || pcm.rate > kMaxRate || pcm.channels < 1 ||
        pcm.channels > kMaxChannels || key.size() > kMaxKeyBytes)
        return false;
    const QByteArray bytes = entryBytes(key, pcm);
    // An entry that alone exceeds max_ could never fit, so it is refused before the disk is
    // touched.
    if (bytes.size() > kMaxEntryBytes || bytes.size() > max_) return false;
    if (!QDir().mkpath(folder_)) return false;
    // For the owner alone, since each entry holds its key, and a key from keyOf() contains the
    // spoken text.
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = pathFor(key);
    // In the same folder as the entry, because rename() works only within one file system. Readers
    // then see the old entry or the whole new one, never a part.
    const QString temp =
        path + kTempMark + QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0');
    const QByteArray nativeTemp = QFile::encodeName(temp);
    // A name of its own, never an existing file or link.
    const int fd = ::open(nativeTemp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    qsizetype put = 0;
    while (put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + put, static_cast<size_t>(bytes.size() - put));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        put += n;
    }
    // close() comes first in the test so that it runs even after a short write; some write errors
    // are reported only there.
    const bool written = ::close(fd) == 0 && put == bytes.size();
    // rename replaces whatever has the name, a link included, and never follows it.
    if (!written || ::rename(nativeTemp.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(nativeTemp.constData());
        return false;
    }
    // The file was written without the lock, as each writer has a temporary file of its own; only
    // the count and the trim need it.
    const std::lock_guard lock(mutex_);
    // The size of an entry just replaced is not taken off, so the total may run high. trim()
    // counts afresh before it deletes for space.
    if (total_ >= 0) total_ += bytes.size();
    if (total_ < 0 || total_ > max_) trim();
    return true;
}

// Counted from the folder, not taken from total_, so no lock is needed. Temporary files are
// included and links are not.
qint64 SynthesisCache::totalBytes() const {
    qint64 total = 0;
    const QDir dir(folder_);
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks))
        total += f.size();
    return total;
}

// The caller holds mutex_, since total_ is set at the end.
void SynthesisCache::trim() {
    struct Entry {
        QString path;
        qint64 bytes = 0;
        qint64 usedAt = 0;
    };
    std::vector<Entry> entries;
    qint64 total = 0;
    const QDir dir(folder_);
    const qint64 now = static_cast<qint64>(::time(nullptr));
    // Links are listed here, unlike in totalBytes(), so that they can be removed.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        struct stat st {};
        // lstat() describes a link itself, which then fails the test for a regular file. A file
        // that has gone since the listing is skipped.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
        const bool temp = name.contains(kTempMark);
        if (!S_ISREG(st.st_mode) || (!temp && !name.endsWith(kSuffix))) {
            removeEntry(path);  // nothing of ours: no place for it in this folder
            continue;
        }
        if (temp) {
            if (now - st.st_mtime > kStaleTempSeconds)
                removeEntry(path);
            else
                total += st.st_size;  // being written now
            continue;
        }
        // Seconds and nanoseconds in one number keep the order of entries used within the same
        // second.
        entries.push_back(
            Entry{path, st.st_size, static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
        total += st.st_size;
    }
    if (total > max_) {
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.usedAt < b.usedAt; });
        // With a bound of 100 MB and 103 MB found, the least recently used entries go until 90 MB
        // or less is left.
        const auto target = static_cast<qint64>(static_cast<double>(max_) * kTrimTo);
        for (const Entry& e : entries) {
            if (total <= target) break;
            removeEntry(e.path);
            total -= e.bytes;
        }
    }
    total_ = total;
}

}  // namespace fb::speech
