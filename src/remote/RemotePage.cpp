/*
 * Lets the user switch the remote server on and off, choose its port, network and address, and
 * read the URLs and QR code that open it. config_ holds what the user wants and is what gets
 * saved, while server_ holds what really runs; the two differ when a wanted port could not be
 * opened. A change in a widget goes into config_, then to the server and save(), and showState()
 * redraws the page from both. The constructor leaves the widgets at their defaults, so restore()
 * has to be called to bring in the stored settings.
 */
#include "remote/RemotePage.h"

#include "remote/QrCode.h"

#include <QCheckBox>
#include <QComboBox>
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

RemotePage::RemotePage(RemoteServer& server, base::UserSettings& settings, QWidget* parent)
    : QWidget(parent), server_(server), settings_(settings) {
    setObjectName(QStringLiteral("RemotePage"));
    enabled_ = new QCheckBox(tr8("スマートフォンやタブレットから操作する（リモート操作）"), this);
    enabled_->setObjectName(QStringLiteral("remoteEnabled"));
    lan_ = new QCheckBox(tr8("LAN に公開"), this);
    lan_->setObjectName(QStringLiteral("remoteLan"));
    lan_->setToolTip(tr8("同じネットワークの機器から開けるようにします。切ると、このパソコンの中からだけ開けます。"));
    port_ = new QSpinBox(this);
    port_->setObjectName(QStringLiteral("remotePort"));
    // Port 0 asks the system for a free port. Being the lowest value, it is shown as the special
    // text instead of a number.
    port_->setRange(0, 65535);
    port_->setSpecialValueText(tr8("自動"));
    // valueChanged then comes when the entry is finished. With tracking on, typing 8080 would
    // restart the server on 8, 80 and 808 first.
    port_->setKeyboardTracking(false);
    renew_ = new QPushButton(tr8("ペアリングを更新"), this);
    renew_->setObjectName(QStringLiteral("remoteRenew"));
    renew_->setToolTip(tr8("新しい URL を作ります。古い URL と、それで開いている画面は使えなくなります。"));
    retry_ = new QPushButton(tr8("もう一度試す"), this);
    retry_->setObjectName(QStringLiteral("remoteRetry"));
    retry_->setVisible(false);
    address_ = new QComboBox(this);
    address_->setObjectName(QStringLiteral("remoteAddress"));
    address_->setToolTip(
        tr8("このパソコンのアドレスがいくつもあるときに、スマートフォンと同じネットワークのものを選びます。"));
    phone_ = new QLabel(this);
    phone_->setObjectName(QStringLiteral("remotePhone"));
    phone_->setWordWrap(true);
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
    form->addRow(tr8("アドレス："), address_);
    // Kept so that showState() can hide the label together with its box.
    addressLabel_ = form->labelForField(address_);
    auto* top = new QVBoxLayout(this);
    top->addWidget(enabled_);
    top->addLayout(form);
    top->addWidget(status_);
    top->addWidget(retry_, 0, Qt::AlignLeft);
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(phone_);
    left->addWidget(urls_);
    left->addWidget(renew_, 0, Qt::AlignLeft);
    left->addStretch();
    row->addLayout(left, 1);
    row->addWidget(qr_, 0, Qt::AlignTop);
    top->addLayout(row);
    top->addStretch();

    connect(enabled_, &QCheckBox::toggled, this, &RemotePage::switchOn);
    connect(lan_, &QCheckBox::toggled, this, [this](bool on) {
        config_.lan = on;
        restartIfWanted();
    });
    connect(port_, &QSpinBox::valueChanged, this, [this](int port) {
        config_.port = static_cast<quint16>(port);
        restartIfWanted();
    });
    connect(retry_, &QPushButton::clicked, this, &RemotePage::startWanted);
    // activated comes from a choice by the user, not from code, so refilling the box in
    // showState() does not store an address.
    connect(address_, &QComboBox::activated, this, &RemotePage::chooseAddress);
    connect(renew_, &QPushButton::clicked, this, &RemotePage::renew);
    // The server may change without a click here, for instance when a client leaves. showState()
    // reads everything afresh, so being called several times in a row does no harm.
    connect(&server_, &RemoteServer::socketCountChanged, this, &RemotePage::showState);
    connect(&server_, &RemoteServer::runningChanged, this, &RemotePage::showState);
    connect(&server_, &RemoteServer::tokenChanged, this, &RemotePage::showState);
    showState();
}

void RemotePage::restore() {
    config_ = loadRemoteConfig(settings_);
    server_.setPreferredAddress(QHostAddress(config_.address));
    // The server replaces an ill-formed token with a new one. Reading it back keeps config_ in
    // step; otherwise the setToken() in startWanted() would make yet another one and change the
    // URLs again.
    server_.setToken(config_.token);
    config_.token = server_.token();
    {
        // Without the blockers a setter that changes its widget would act like the user: it would
        // start the server and save before all three widgets are set.
        const QSignalBlocker a(lan_), b(port_), c(enabled_);
        lan_->setChecked(config_.lan);
        port_->setValue(config_.port);
        enabled_->setChecked(config_.enabled);
    }
    if (config_.enabled) startWanted();
    showState();
}

// Tries to open the server without touching config_.enabled, so a port that is taken now does not
// switch the feature off for the next start. In switchOn() a failure does switch it off.
bool RemotePage::startWanted() {
    problem_.clear();
    server_.setToken(config_.token);
    const bool on = server_.start(config_.port, config_.lan);
    if (!on)
        problem_ = server_.errorText() +
                   tr8("\n「リモート操作」は入れたままです。次の起動のときか「もう一度試す」で、もう一度開きます。");
    showState();
    emit switched(on);
    return on;
}

void RemotePage::chooseAddress(int index) {
    config_.address = address_->itemData(index).toString();
    // No restart is needed: the server listens on all addresses when open to the LAN, and the
    // choice only decides which one the URLs and the QR code name.
    server_.setPreferredAddress(QHostAddress(config_.address));
    save();
    showState();
}

void RemotePage::switchOn(bool on) {
    problem_.clear();
    if (on) {
        server_.setToken(config_.token);
        if (!server_.start(config_.port, config_.lan)) {
            problem_ = server_.errorText();
            // The box goes back silently. A second toggled would run switchOn(false) inside this
            // call and wipe problem_ before it is shown.
            const QSignalBlocker quiet(enabled_);
            enabled_->setChecked(false);
            on = false;
        }
    } else {
        server_.stop();
    }
    // The outcome is stored, not the wish: after a failed start the feature is saved as off.
    config_.enabled = on;
    save();
    showState();
    emit switched(on);
}

void RemotePage::restartIfWanted() {
    // start() stops the running server before it tries the new port, so a port that cannot be
    // opened leaves the server stopped and the box cleared.
    if (server_.isRunning()) {
        switchOn(true);
    } else if (config_.enabled) {
        // Left on but not running (its port was taken at start): the new port or network is tried.
        startWanted();
        // startWanted() has drawn the page already, but save() may set problem_, so it is drawn
        // once more.
        save();
        showState();
    } else {
        save();
        showState();
    }
}

void RemotePage::renew() {
    // config_ must take the new token, or the next start would hand the old one back to the
    // server.
    config_.token = server_.renewToken();
    save();
    showState();
}

void RemotePage::save() {
    // A failed write is reported through problem_, so callers redraw after this call, not before
    // it.
    if (!saveRemoteConfig(settings_, config_))
        problem_ = tr8("設定を保存できませんでした（%1）。").arg(settings_.filePath());
}

void RemotePage::showState() {
    const bool running = server_.isRunning();
    QString status;
    if (running) {
        const int n = server_.socketCount();
        status = tr8("ポート %1 で動いています%2。")
                     .arg(server_.port())
                     .arg(server_.lan() ? tr8("（LAN に公開中）") : tr8("（このパソコンの中だけ）"));
        if (n > 0) status += tr8(" %1 台がつながっています。").arg(n);
    } else {
        status = tr8("止まっています。ポートは開いていません。");
    }
    if (!problem_.isEmpty()) status = problem_ + u'\n' + status;
    status_->setText(status);

    retry_->setVisible(!running && config_.enabled);

    const QList<QHostAddress> all = server_.addresses();
    // Open to the LAN, the server's list ends with the loopback address, which is dropped here: A,
    // B, loopback becomes A, B.
    const QList<QHostAddress> lanOnes = running && server_.lan() ? all.mid(0, all.size() - 1) : QList<QHostAddress>();
    {
        // The choice of address, in the system's order, when there is one to make.
        const QSignalBlocker quiet(address_);
        QStringList items;
        // The box keeps the system's order, while lanOnes has the chosen address first. Choosing B
        // from A, B therefore moves the selection and not the entries.
        for (const QHostAddress& a : lanOnes.isEmpty() ? lanOnes : server_.networkAddresses()) items << a.toString();
        QStringList shown;
        for (int i = 0; i < address_->count(); ++i) shown << address_->itemText(i);
        if (items != shown) {  // left alone otherwise, so that an open list stays open
            address_->clear();
            for (const QString& a : items) address_->addItem(a, a);
        }
        if (!lanOnes.isEmpty()) address_->setCurrentIndex(address_->findData(lanOnes.constFirst().toString()));
    }
    const bool choice = lanOnes.size() > 1;
    address_->setVisible(choice);
    if (addressLabel_) addressLabel_->setVisible(choice);

    if (!running) {
        urls_->setText(QString());
        phone_->setText(QString());
        phone_->setVisible(false);
        qr_->clear();
        qr_->setVisible(false);
        return;
    }
    const QUrl control = server_.controlUrl();
    QString text =
        tr8("操作画面（スマートフォン）：\n%1\n\n表示器ミラー（タブレット・第二画面）：\n%2\n\nWebSocket API：\n%3")
            .arg(control.toString(), server_.boardUrl().toString(), server_.socketUrl().toString());
    if (lanOnes.size() > 1) {
        QStringList alt;
        // The first address already stands in the URLs above, so the list starts at the second.
        for (const QHostAddress& a : lanOnes.mid(1)) alt << a.toString();
        text += tr8("\n\nほかのアドレス：%1").arg(alt.join(QStringLiteral("、")));
    }
    urls_->setText(text);

    // 127.0.0.1 on a phone is the phone itself: no QR code for it.
    QString phone;
    if (!server_.lan())
        phone =
            tr8("スマートフォンやタブレットから開くには「LAN に公開」を入れてください。"
                "いまの URL はこのパソコンの中でだけ開けます。");
    else if (lanOnes.isEmpty())
        phone =
            tr8("このパソコンに LAN のアドレスが見つかりません。スマートフォンと同じネットワーク（Wi-Fi など）に"
                "つないでから、このページを開き直してください。");
    phone_->setText(phone);
    phone_->setVisible(!phone.isEmpty());
    if (!phone.isEmpty()) {
        qr_->clear();
        qr_->setVisible(false);
        return;
    }
    const QImage qr = qrCodeImage(control.toString());
    // FastTransformation does not blend neighbouring pixels, so the edges of the modules stay
    // sharp for a camera.
    qr_->setPixmap(
        QPixmap::fromImage(qr.scaled(qr.size() * kQrModulePixels, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    qr_->setToolTip(tr8("スマートフォンのカメラで読み取ると操作画面が開きます。"));
    qr_->setVisible(true);
}

}  // namespace fb::remote
