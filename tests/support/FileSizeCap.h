#pragma once
// A full disk, as far as the writes of one call go: the process's file size is capped while it runs
// (writes past the cap fail with EFBIG instead of raising SIGXFSZ).

#if __has_include(<sys/resource.h>)
#include <csignal>
#include <sys/resource.h>

#define FB_HAVE_FILE_SIZE_CAP 1

namespace fbtest {

template <class Fn>
auto underFileSizeCap(rlim_t bytes, Fn&& fn) {
    struct Restore {
        rlimit old{};
        void (*handler)(int) = SIG_DFL;
        ~Restore() {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, handler);
        }
    } restore;
    getrlimit(RLIMIT_FSIZE, &restore.old);
    restore.handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = restore.old;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
    return fn();
}

}  // namespace fbtest
#endif
