/*
 * Keeps a connection to gpsd and hands the position fixes in its reports to onFix, without holding
 * up the UI thread. start() looks the host up on a separate thread; the answer passes through
 * resolved() and connectTo(), then writable() sends the watch request once the socket is open, and
 * readable() cuts the incoming bytes into lines. A failing step goes to fail(), which closes the
 * socket, reports through onProblem and arms the timer that calls start() again. stop() ends that
 * cycle.
 */
#include "app/GpsdFeed.h"

#include "position/GpsdReport.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fb::app {

GpsdFeed::GpsdFeed(QObject* parent) : QObject(parent), retry_(new QTimer(this)) {
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, [this] {
        // A retry goes through the whole of start(), so the host is looked up anew and may have
        // moved to another address.
        if (running_) start(host_, port_);
    });
}

GpsdFeed::~GpsdFeed() { closeSocket(); }

QString GpsdFeed::where() const { return QStringLiteral("%1:%2").arg(host_).arg(port_); }

void GpsdFeed::start(const QString& host, quint16 port) {
    closeSocket();
    host_ = host;
    port_ = port;
    running_ = true;
    // The token's identity marks the lookup. If start() is called for a second host while the
    // first is still being looked up, lookup_ holds the newer token and the late answer is
    // dropped.
    auto token = std::make_shared<int>(0);
    lookup_ = token;
    const QByteArray name = host.toUtf8();
    QPointer<GpsdFeed> self(this);
    // A name may take seconds to look up; the answer comes back on the UI thread, to a feed
    // that still waits for that lookup.
    std::thread([self, token, name, port] {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        QByteArray address;
        int family = 0;
        if (getaddrinfo(name.constData(), QByteArray::number(port).constData(), &hints, &found) == 0 && found) {
            // The bytes are copied because freeaddrinfo() releases the list. Only the first
            // address found is used.
            address =
                QByteArray(reinterpret_cast<const char*>(found->ai_addr), static_cast<qsizetype>(found->ai_addrlen));
            family = found->ai_family;
        }
        if (found) freeaddrinfo(found);
        // Posted to the application object, since the feed may be gone by now. The QPointer is
        // read only on the UI thread, where the feed is also destroyed.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, token, address, family] {
                if (self && self->lookup_ == token) self->resolved(address, family);
            },
            Qt::QueuedConnection);
    }).detach();
}

void GpsdFeed::stop() {
    running_ = false;
    // An answer still under way carries a token, which cannot equal the empty lookup_, so it is
    // ignored.
    lookup_.reset();
    retry_->stop();
    closeSocket();
}

void GpsdFeed::resolved(const QByteArray& address, int family) {
    if (!running_) return;
    if (address.isEmpty()) return fail(QStringLiteral("gpsd の場所 %1 が見つかりません。").arg(where()));
    address_ = address;
    family_ = family;
    connectTo();
}

void GpsdFeed::connectTo() {
    fd_ = ::socket(family_, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return fail(QStringLiteral("gpsd につなげません(%1)。").arg(where()));
    const int rc = ::connect(fd_, reinterpret_cast<const sockaddr*>(address_.constData()),
                             static_cast<socklen_t>(address_.size()));
    // On a non-blocking socket EINPROGRESS is the normal answer. The outcome is known when the
    // socket turns writable.
    if (rc < 0 && errno != EINPROGRESS) return fail(QStringLiteral("gpsd につなげません(%1)。").arg(where()));
    write_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    connect(write_, &QSocketNotifier::activated, this, &GpsdFeed::writable);
}

void GpsdFeed::writable() {
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
    if (write_) {
        // A connected socket is writable nearly all the time, so a notifier left on would fire
        // without pause.
        write_->setEnabled(false);
        write_->deleteLater();
        write_ = nullptr;
    }
    if (err != 0) return fail(QStringLiteral("gpsd が %1 で動いていません。").arg(where()));
    const QByteArray& watch = position::kGpsdWatch;
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE, which would end
    // the program. A request sent in part counts as failed.
    if (::send(fd_, watch.constData(), static_cast<size_t>(watch.size()), MSG_NOSIGNAL) != watch.size())
        return fail(QStringLiteral("gpsd に頼めませんでした(%1)。").arg(where()));
    connected_ = true;
    read_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(read_, &QSocketNotifier::activated, this, &GpsdFeed::readable);
    // The empty text tells the listener that the last problem is over.
    if (onProblem) onProblem({});
}

// A chunk may end in the middle of a line. From "abc\nde" the line "abc" is parsed and "de" waits
// in the buffer for the next chunk.
void GpsdFeed::readable() {
    char chunk[16384];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
        return fail(QStringLiteral("gpsd との接続が切れました(%1)。").arg(where()));
    if (n < 0) return;
    buffer_.append(chunk, n);
    qsizetype from = 0;
    for (qsizetype nl; (nl = buffer_.indexOf('\n', from)) >= 0; from = nl + 1) {
        const position::GpsdReport r = position::parseGpsdLine(buffer_.mid(from, nl - from));
        if (r.fix && onFix) onFix(*r.fix);
    }
    buffer_.remove(0, from);
    // A line longer than any report is no report: dropped, so the buffer stays bounded.
    if (buffer_.size() > kMaxBufferBytes) buffer_.clear();
}

void GpsdFeed::fail(const QString& why) {
    closeSocket();
    // Told before the timer is armed: a listener that calls stop() here clears running_, and no
    // retry follows.
    if (onProblem) onProblem(why + QStringLiteral(" %1 秒後にもう一度つなぎます。").arg(kRetryMs / 1000));
    if (running_) retry_->start(kRetryMs);
}

void GpsdFeed::closeSocket() {
    // A notifier may be the one whose signal is being handled: it goes once that is over.
    for (QSocketNotifier* n : {read_, write_})
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
    read_ = nullptr;
    write_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    // With -1 a second call closes nothing, and does not hit a descriptor number that has since
    // been reused. The buffer is emptied below so that half a line is not joined to the next
    // connection's first bytes.
    fd_ = -1;
    connected_ = false;
    buffer_.clear();
}

}  // namespace fb::app
