// Runs one library import and stops for good at the named step, so that a test can kill it there:
//   import_kill_helper ROOT FEED STEP [two-renames]
// It prints "at STEP" once there. Steps: staged, importing, imported, swapping, between-renames,
// swapped; "none" runs to the end.

#include "library/LibraryImport.h"

#include <QString>

#include <atomic>
#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString feed = QString::fromLocal8Bit(argv[2]);
    const std::string wanted = argv[3];
    fb::library::ImportHooks hooks;
    hooks.noExchange = argc > 4 && std::strcmp(argv[4], "two-renames") == 0;
    hooks.at = [&](const char* step) {
        if (wanted != step) return;
        std::printf("at %s\n", step);
        std::fflush(stdout);
        for (;;) ::pause();
    };
    std::atomic<bool> cancel{false};
    const fb::library::ImportOutcome o = fb::library::importIntoLibraryWithHooks(feed, root, {}, cancel, hooks);
    std::printf("%s\n", o.message.toUtf8().constData());
    return o.ok ? 0 : 1;
}
