#pragma once
// The console's page for the remote control: switch the server on and off, open it to the local
// network, choose its port, renew the pairing, and show the addresses with a QR code of the
// controller's. What it sets is kept in the console's settings (RemoteSettings.h).

#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace fb::remote {

inline constexpr int kQrModulePixels = 4;

class RemotePage : public QWidget {
    Q_OBJECT
public:
    RemotePage(RemoteServer& server, RemoteStore& settings, QWidget* parent = nullptr);

    // Takes the stored settings and starts the server when it was left on.
    void restore();

signals:
    // The server was switched on or off from this page, or failed to start (message in Japanese).
    void switched(bool on);

private:
    void switchOn(bool on);
    void restartIfRunning();
    void renew();
    void save();
    void showState();

    RemoteServer& server_;
    RemoteStore& settings_;
    RemoteConfig config_;
    QString problem_;  // the last failure, shown until the next change
    QCheckBox* enabled_ = nullptr;
    QCheckBox* lan_ = nullptr;
    QSpinBox* port_ = nullptr;
    QPushButton* renew_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* urls_ = nullptr;
    QLabel* qr_ = nullptr;
};

}  // namespace fb::remote
