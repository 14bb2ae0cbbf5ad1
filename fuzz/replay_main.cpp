// Replays every file of the given folders (or the given files) through the fuzz target once.

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

// Stands in for a fuzzing engine's main: the arguments become a list of paths, folders walked with
// their subfolders, and the bytes of each go to the linked target.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        QStringList paths;
        if (QFileInfo(arg).isDir()) {
            QDirIterator it(arg, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) paths << it.next();
        } else {
            paths << arg;
        }
        for (const QString& p : paths) {
            QFile f(p);
            // A path that cannot be opened is passed over and not counted.
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QByteArray b = f.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(b.constData()),
                                   static_cast<std::size_t>(b.size()));
            ++files;
        }
    }
    std::printf("replayed %d inputs\n", files);
    // Replaying nothing counts as failure, so a mistyped or empty folder does not look like a
    // pass.
    return files > 0 ? 0 : 1;
}
