#include "console/DisplayPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace fb::console {

namespace {

QLabel* note(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::PlaceholderText));
    l->setPalette(pal);
    return l;
}

}  // namespace

DisplayPage::DisplayPage(QSize boardSize, QWidget* parent)
    : QWidget(parent), zoom_(new QButtonGroup(this)), fullScreen_(new QCheckBox(QStringLiteral("全画面 (F11)"), this)),
      screens_(new QComboBox(this)), captions_(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("DisplayPage"));

    auto* size = new QGroupBox(QStringLiteral("運賃表示器の大きさ"), this);
    auto* sizeLayout = new QVBoxLayout(size);
    for (int f = kMinZoom; f <= kMaxZoom; ++f) {
        const QString dims = QStringLiteral("%1×%2").arg(boardSize.width() * f).arg(boardSize.height() * f);
        const QString text =
            f == 1 ? QStringLiteral("等倍 ×1(%1)").arg(dims) : QStringLiteral("×%1(%2)").arg(f).arg(dims);
        auto* b = new QRadioButton(text, size);
        b->setObjectName(QStringLiteral("zoom_%1").arg(f));
        zoom_->addButton(b, f);
        sizeLayout->addWidget(b);
    }
    zoom_->button(kMinZoom)->setChecked(true);
    sizeLayout->addWidget(note(QStringLiteral("運賃表示器の上で Ctrl++ を押すと大きく、Ctrl+- で小さく、Ctrl+0 で等倍に"
                                              "なります。点の一つひとつがそのまま正方形に大きくなります。"),
                               size));

    auto* full = new QGroupBox(QStringLiteral("全画面"), this);
    auto* fullLayout = new QFormLayout(full);
    fullScreen_->setObjectName(QStringLiteral("fullScreen"));
    fullLayout->addRow(fullScreen_);
    screens_->setObjectName(QStringLiteral("fullScreenScreen"));
    fullLayout->addRow(QStringLiteral("全画面にする画面:"), screens_);
    fullLayout->addRow(note(QStringLiteral("全画面では、画面に収まるいちばん大きな整数倍で、黒地の真ん中に表示します。"
                                           "運賃表示器の上で F11 を押しても全画面になり、F11 か Esc で元の大きさと"
                                           "位置に戻ります。"),
                            full));

    auto* captions = new QGroupBox(QStringLiteral("取り込んだ路線の整理券番号の欄"), this);
    auto* captionsLayout = new QVBoxLayout(captions);
    auto* numbers = new QRadioButton(QStringLiteral("整理券番号(1, 2, 3 …)"), captions);
    numbers->setObjectName(QStringLiteral("captionNumbers"));
    auto* stops = new QRadioButton(QStringLiteral("その番号の乗る停留所"), captions);
    stops->setObjectName(QStringLiteral("captionStops"));
    captions_->addButton(numbers, 0);
    captions_->addButton(stops, 1);
    numbers->setChecked(true);
    captionsLayout->addWidget(numbers);
    captionsLayout->addWidget(stops);
    captionsLayout->addWidget(
        note(QStringLiteral("路線ライブラリーの路線を設定すると、運賃の欄の上にその路線の整理券番号の"
                            "数だけ出します(使わない欄は空けます)。"),
             captions));

    layout_ = new QVBoxLayout(this);
    layout_->addWidget(size);
    layout_->addWidget(full);
    layout_->addWidget(captions);
    layout_->addStretch(1);

    fillScreens();
    connect(zoom_, &QButtonGroup::idClicked, this, [this](int f) { emit zoomRequested(f); });
    connect(captions_, &QButtonGroup::idClicked, this, [this](int id) { emit boardingStopsChosen(id == 1); });
    connect(fullScreen_, &QCheckBox::toggled, this, [this](bool on) { emit fullScreenRequested(on); });
    connect(screens_, &QComboBox::activated, this, [this](int i) {
        chosen_ = screens_->itemData(i).toString();
        emit screenChosen(chosen_);
    });
}

void DisplayPage::showZoom(int factor) {
    if (QAbstractButton* b = zoom_->button(factor)) b->setChecked(true);
}

void DisplayPage::showFullScreen(bool on) {
    const QSignalBlocker quiet(fullScreen_);
    fullScreen_->setChecked(on);
}

void DisplayPage::setScreens(const QList<Screen>& screens) {
    known_ = screens;
    fillScreens();
}

void DisplayPage::showScreen(const QString& name) {
    chosen_ = name;
    fillScreens();
}

void DisplayPage::fillScreens() {
    const QSignalBlocker quiet(screens_);
    screens_->clear();
    screens_->addItem(QStringLiteral("運賃表示器のある画面"), QString());
    bool present = chosen_.isEmpty();
    for (const Screen& s : known_) {
        screens_->addItem(QStringLiteral("%1(%2×%3、×%4 で表示)")
                              .arg(s.name)
                              .arg(s.size.width())
                              .arg(s.size.height())
                              .arg(s.fullScreenFactor),
                          s.name);
        present = present || s.name == chosen_;
    }
    if (!present) screens_->addItem(QStringLiteral("%1(いまはつながっていません)").arg(chosen_), chosen_);
    screens_->setCurrentIndex(screens_->findData(chosen_));
}

void DisplayPage::showBoardingStops(bool stops) {
    if (QAbstractButton* b = captions_->button(stops ? 1 : 0)) b->setChecked(true);
}

void DisplayPage::addGroup(QWidget* group) {
    layout_->insertWidget(layout_->count() - 1, group);
    // The notes wrap, and a layout counts them as one line each: the page asks for the height they
    // take, so that a group more does not squeeze them.
    setMinimumHeight(sizeHint().height());
}

bool DisplayPage::boardingStops() const { return captions_->checkedId() == 1; }

int DisplayPage::zoom() const { return zoom_->checkedId(); }
bool DisplayPage::fullScreen() const { return fullScreen_->isChecked(); }
QString DisplayPage::screen() const { return chosen_; }

}  // namespace fb::console
