/*
 * Writes bytes to a descriptor until all are taken or an error is known, and tells whether two
 * paths are one file, with separate Windows and POSIX versions. On POSIX the constructor records
 * where output begins and takeBack cuts back to that point, so the object must exist before the
 * first byte goes out. The descriptor is not closed here.
 */
#include "Output.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <cstdio>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fb::hy3tool {

#ifdef _WIN32

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd) {}

QString DescriptorOutput::write(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const int n = _write(fd_, bytes.constData() + done, static_cast<unsigned>(bytes.size() - done));
        if (n <= 0) return QString::fromLocal8Bit(std::strerror(errno));
        done += n;
    }
    return {};
}

// start_ stays -1 on Windows, so there is no position to cut back to.
bool DescriptorOutput::takeBack() { return false; }

bool sameFile(const QString& a, const QString& b) {
    // canonicalFilePath is empty for a missing file, and two missing files must not count as one.
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca.compare(cb, Qt::CaseInsensitive) == 0;
}

#else

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd) {
    struct stat st {};
    // Leaving start_ at -1 makes takeBack refuse.
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
    const int flags = fcntl(fd_, F_GETFL);
    // An appending descriptor writes at the end, wherever its offset stands.
    if (flags != -1 && (flags & O_APPEND)) {
        start_ = static_cast<long long>(st.st_size);
        return;
    }
    const off_t at = lseek(fd_, 0, SEEK_CUR);
    if (at >= 0) start_ = static_cast<long long>(at);
}

QString DescriptorOutput::write(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        // A signal came before any byte was written, so the same piece is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return QString::fromLocal8Bit(std::strerror(errno));
        // Zero sets no errno, and looping on it might never end.
        if (n == 0) return QString::fromLocal8Bit(std::strerror(ENOSPC));
        done += n;
    }
    return {};
}

bool DescriptorOutput::takeBack() {
    if (start_ < 0) return false;
    return ftruncate(fd_, static_cast<off_t>(start_)) == 0;
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    if (stat(QFile::encodeName(a).constData(), &sa) != 0 || stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    // Inode numbers are unique only within one device.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

#endif

}  // namespace fb::hy3tool
