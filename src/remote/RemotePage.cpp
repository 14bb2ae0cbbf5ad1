/*
 * Settings page that switches the remote server on and off and shows how to reach it. User changes
 * go into config_; switchOn, restartIfRunning and renew then apply them to the server, save them
 * and call showState, which rebuilds the texts and the QR code from the server's current state.
 * The server's signals lead to showState too, so the page follows connections and token changes.
 * The constructor only builds the widgets: restore has to be called to load the stored settings
 * and start the server if it was enabled.
 */
#include "remote/RemotePage.h"

#include "remote/QrCode.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace fb::remote {

namespace {

QString tr8(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

RemotePage::RemotePage(RemoteServer& server, RemoteStore& settings, QWidget* parent)
    : QWidget(parent), server_(server), settings_(settings) {
    setObjectName(QStringLiteral("RemotePage"));
    enabled_ = new QCheckBox(tr8("スマートフォンやタブレットから操作する（リモート操作）"), this);
    enabled_->setObjectName(QStringLiteral("remoteEnabled"));
    lan_ = new QCheckBox(tr8("LAN に公開"), this);
    lan_->setObjectName(QStringLiteral("remoteLan"));
    lan_->setToolTip(tr8("同じネットワークの機器から開けるようにします。切ると、このパソコンの中からだけ開けます。"));
    port_ = new QSpinBox(this);
    port_->setObjectName(QStringLiteral("remotePort"));
    port_->setRange(0, 65535);
    // The special text replaces the number at the minimum of the range, so port 0 is shown as
    // automatic.
    port_->setSpecialValueText(tr8("自動"));
    // Without this, typing 8080 would report 8, 80 and 808 on the way, and a running server would
    // be restarted on each of them.
    port_->setKeyboardTracking(false);
    renew_ = new QPushButton(tr8("ペアリングを更新"), this);
    renew_->setObjectName(QStringLiteral("remoteRenew"));
    renew_->setToolTip(tr8("新しい URL を作ります。古い URL と、それで開いている画面は使えなくなります。"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("remoteStatus"));
    status_->setWordWrap(true);
    urls_ = new QLabel(this);
    urls_->setObjectName(QStringLiteral("remoteUrls"));
    urls_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    urls_->setWordWrap(true);
    qr_ = new QLabel(this);
    qr_->setObjectName(QStringLiteral("remoteQr"));
    qr_->setAlignment(Qt::AlignCenter);

    auto* form = new QFormLayout;
    form->addRow(tr8("ポート番号："), port_);
    form->addRow(QString(), lan_);
    auto* top = new QVBoxLayout(this);
    top->addWidget(enabled_);
    top->addLayout(form);
    top->addWidget(status_);
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(urls_);
    left->addWidget(renew_, 0, Qt::AlignLeft);
    left->addStretch();
    row->addLayout(left, 1);
    row->addWidget(qr_, 0, Qt::AlignTop);
    top->addLayout(row);
    top->addStretch();

    // toggled also fires when code changes the box, which is why restore and switchOn block
    // signals around setChecked.
    connect(enabled_, &QCheckBox::toggled, this, &RemotePage::switchOn);
    connect(lan_, &QCheckBox::toggled, this, [this](bool on) {
        config_.lan = on;
        restartIfRunning();
    });
    connect(port_, &QSpinBox::valueChanged, this, [this](int port) {
        config_.port = static_cast<quint16>(port);
        restartIfRunning();
    });
    connect(renew_, &QPushButton::clicked, this, &RemotePage::renew);
    connect(&server_, &RemoteServer::socketCountChanged, this, &RemotePage::showState);
    connect(&server_, &RemoteServer::runningChanged, this, &RemotePage::showState);
    connect(&server_, &RemoteServer::tokenChanged, this, &RemotePage::showState);
    showState();
}

void RemotePage::restore() {
    config_ = loadRemoteConfig(settings_);
    server_.setToken(config_.token);
    // Reading the token back makes config_ match what the server holds, whatever setToken made of
    // the stored value.
    config_.token = server_.token();
    {
        // Unblocked, these setters would run the handlers connected in the constructor, which save
        // and may start the server before all the widgets are set.
        const QSignalBlocker a(lan_), b(port_), c(enabled_);
        lan_->setChecked(config_.lan);
        port_->setValue(config_.port);
        enabled_->setChecked(config_.enabled);
    }
    // The start happens here once, with the full config_. If it fails, switchOn stores the remote
    // control as disabled.
    if (config_.enabled) switchOn(true);
    showState();
}

void RemotePage::switchOn(bool on) {
    problem_.clear();
    if (on) {
        server_.setToken(config_.token);
        if (!server_.start(config_.port, config_.lan)) {
            problem_ = server_.errorText();
            // Unblocked, unticking the box would call switchOn(false) from inside this call, which
            // would clear problem_ and emit switched twice.
            const QSignalBlocker quiet(enabled_);
            enabled_->setChecked(false);
            on = false;
        }
    } else {
        server_.stop();
    }
    // This stores the result and not the wish: after a failed start, on is already false.
    config_.enabled = on;
    save();
    showState();
    emit switched(on);
}

void RemotePage::restartIfRunning() {
    if (server_.isRunning()) {
        // start is called on the running server with the changed port or LAN setting, with no stop
        // beforehand. If it fails, the box is unticked as for a first start.
        switchOn(true);
    } else {
        save();
        showState();
    }
}

void RemotePage::renew() {
    // config_ has to take the new token, because switchOn passes config_.token to the server and
    // would otherwise bring the old one back.
    config_.token = server_.renewToken();
    save();
    showState();
}

void RemotePage::save() {
    // problem_ is left alone when saving works, so a start error set by switchOn stays visible. A
    // failed save replaces it.
    if (!saveRemoteConfig(settings_, config_))
        problem_ = tr8("設定を保存できませんでした（%1）。").arg(settings_.filePath());
}

void RemotePage::showState() {
    const bool running = server_.isRunning();
    QString status;
    if (running) {
        const int n = server_.socketCount();
        status = tr8("ポート %1 で動いています%2。").arg(server_.port()).arg(
            server_.lan() ? tr8("（LAN に公開中）") : tr8("（このパソコンの中だけ）"));
        if (n > 0) status += tr8(" %1 台がつながっています。").arg(n);
    } else {
        status = tr8("止まっています。ポートは開いていません。");
    }
    // The problem stands above the normal status and stays through later refreshes until switchOn
    // clears it.
    if (!problem_.isEmpty()) status = problem_ + u'\n' + status;
    status_->setText(status);

    if (!running) {
        // Addresses and code are removed when the server stops, so nobody scans a link that no
        // longer answers.
        urls_->setText(QString());
        qr_->clear();
        qr_->setVisible(false);
        return;
    }
    const QUrl control = server_.controlUrl();
    QString text = tr8("操作画面（スマートフォン）：\n%1\n\n表示器ミラー（タブレット・第二画面）：\n%2\n\nWebSocket API：\n%3")
                       .arg(control.toString(), server_.boardUrl().toString(), server_.socketUrl().toString());
    // mid(1) leaves out the first address and gives an empty list when there are fewer than two.
    const QList<QHostAddress> others = server_.addresses().mid(1);
    if (server_.lan() && !others.isEmpty()) {
        QStringList alt;
        for (const QHostAddress& a : others) alt << a.toString();
        text += tr8("\n\nほかのアドレス：%1").arg(alt.join(QStringLiteral("、")));
    }
    urls_->setText(text);
    const QImage qr = qrCodeImage(control.toString());
    // Enlarging by a whole factor without smoothing keeps each module a sharp square; smooth
    // scaling would blur the edges a camera has to find.
    qr_->setPixmap(QPixmap::fromImage(qr.scaled(qr.size() * kQrModulePixels, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    qr_->setToolTip(tr8("スマートフォンのカメラで読み取ると操作画面が開きます。"));
    qr_->setVisible(true);
}

}  // namespace fb::remote
