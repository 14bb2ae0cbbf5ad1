#pragma once
// A disk that fills up: a tmpfs of a few hundred kilobytes mounted over a test's folder, for as long
// as the object lives. Mounting needs root (or a user namespace); where it is refused, usable() is
// false and the test skips.

#include <QByteArray>
#include <QFile>
#include <QString>

#if defined(__linux__)
#include <sys/mount.h>
#define FB_HAVE_SMALL_DISK 1
#endif

namespace fbtest {

class SmallDisk {
public:
    SmallDisk(const QString& folder, int kilobytes) : folder_(QFile::encodeName(folder)) {
#if defined(FB_HAVE_SMALL_DISK)
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        mounted_ = ::mount("fbtest", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
#else
        (void)kilobytes;
#endif
    }
    ~SmallDisk() {
#if defined(FB_HAVE_SMALL_DISK)
        if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
#endif
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool usable() const { return mounted_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
};

}  // namespace fbtest
