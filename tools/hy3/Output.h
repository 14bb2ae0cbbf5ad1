#pragma once
// Output to a file descriptor (standard output) in which no failed write goes unseen: a full disk
// or a device error fails the command instead of leaving a cut file that looks whole.

#include <QByteArray>
#include <QString>

namespace fb::hy3tool {

class DescriptorOutput {
public:
    // Notes where a regular file stands before anything is written to it.
    explicit DescriptorOutput(int fd);

    // Writes all of bytes. Returns an empty string, or the reason it failed.
    QString write(const QByteArray& bytes);

    // After a failed write: cuts a regular file back to the length it had before the first write,
    // so that the part written cannot be taken for the whole. False where that cannot be done
    // (a pipe, a terminal, a device).
    bool takeBack();

private:
    int fd_;
    long long start_ = -1;  // where the output began in a regular file; -1 for anything else
};

// True when both paths name one existing file, also through a link or another spelling of the path.
bool sameFile(const QString& a, const QString& b);

}  // namespace fb::hy3tool
