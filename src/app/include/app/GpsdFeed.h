#pragma once
// Fixes from gpsd, the Linux GPS daemon, over its JSON protocol on a TCP socket: the feed asks
// for reports (?WATCH), reads them a line at a time (position/GpsdReport.h) and hands on each TPV
// as a fix. It speaks the socket itself on Qt Core's notifiers (no network library loaded for it),
// never blocks the UI thread (a host name is looked up on a thread of its own), and tries again
// every kRetryMs when the daemon is not there or goes away, saying so through onProblem.

#include "position/Fix.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace fb::app {

class GpsdFeed : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryMs = 5000;
    static constexpr int kMaxBufferBytes = 256 * 1024;

    explicit GpsdFeed(QObject* parent = nullptr);
    ~GpsdFeed() override;

    void start(const QString& host, quint16 port);
    void stop();
    bool connected() const { return connected_; }

    std::function<void(const position::Fix&)> onFix;
    // Why no fixes come (empty once connected).
    std::function<void(const QString&)> onProblem;

private:
    void resolved(const QByteArray& address, int family);
    void connectTo();
    void readable();
    void writable();
    void fail(const QString& why);
    void closeSocket();
    QString where() const;

    QString host_;
    quint16 port_ = 0;
    QByteArray address_;  // the resolved address, as sockaddr bytes
    int family_ = 0;
    int fd_ = -1;
    bool connected_ = false;
    bool running_ = false;
    QByteArray buffer_;
    QSocketNotifier* read_ = nullptr;
    QSocketNotifier* write_ = nullptr;
    QTimer* retry_ = nullptr;
    std::shared_ptr<int> lookup_;  // the lookup under way; replaced when a new one starts
};

}  // namespace fb::app
