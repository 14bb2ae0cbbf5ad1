#pragma once
// The console's page for the remote control: switch the server on and off, open it to the local
// network, choose its port, renew the pairing, and show the addresses with a QR code of the
// controller's. The QR code is for a phone, so it is shown only with an address a phone can open:
// this computer's on the local network (a choice when it has several). What it sets is kept in the
// console's settings (RemoteSettings.h). A server left on that cannot open its port at start stays
// on in the settings: the page says why, and it is tried again at the next start or on a click.

#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace fb::remote {

inline constexpr int kQrModulePixels = 4;

class RemotePage : public QWidget {
    Q_OBJECT
public:
    RemotePage(RemoteServer& server, base::UserSettings& settings, QWidget* parent = nullptr);

    // Takes the stored settings and starts the server when it was left on.
    void restore();

signals:
    // The server was switched on or off from this page, or failed to start (message in Japanese).
    void switched(bool on);

private:
    void switchOn(bool on);
    // The server is wanted on: start it, and on failure say so and keep the setting.
    bool startWanted();
    void restartIfWanted();
    void chooseAddress(int index);
    void renew();
    void save();
    void showState();

    RemoteServer& server_;
    base::UserSettings& settings_;
    RemoteConfig config_;
    QString problem_;  // the last failure, shown until the next change
    QCheckBox* enabled_ = nullptr;
    QCheckBox* lan_ = nullptr;
    QSpinBox* port_ = nullptr;
    QPushButton* renew_ = nullptr;
    QPushButton* retry_ = nullptr;
    QComboBox* address_ = nullptr;
    QWidget* addressLabel_ = nullptr;
    QLabel* phone_ = nullptr;  // what a phone needs, when the QR code is not shown
    QLabel* status_ = nullptr;
    QLabel* urls_ = nullptr;
    QLabel* qr_ = nullptr;
};

}  // namespace fb::remote
