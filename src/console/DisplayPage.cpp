/*
 * Builds the settings page for the board's size, full screen, route captions and stop-name
 * languages. What the user does leaves the page as a signal; the show methods and setScreens bring
 * the state back in without a signal, so the two directions cannot set each other off. The widgets
 * themselves hold the state that the getters read, except the full-screen screen, whose name is
 * kept in chosen_ so that it outlasts a screen being unplugged. The groups sit in a scroll area,
 * and addGroup puts further ones below them.
 */
#include "console/DisplayPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace fb::console {

namespace {

// The dimmed colour is set for the label's own palette without naming a colour group, so it holds
// in the active, inactive and disabled states alike.
QLabel* note(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::PlaceholderText));
    l->setPalette(pal);
    return l;
}

// The code also ends the check box's object name, from which showLanguages and languages() read it
// back; it must stay plain Latin-1.
struct LanguageChoice {
    const char* code;
    const char* text;
};
// What each language's line begins with is part of its name here, so the switch says what it brings.
constexpr LanguageChoice kLanguageChoices[] = {
    {"ja", "日本語(次は)"},
    {"en", "英語(Next)"},
    {"ko", "韓国語(다음)"},
    {"zh-Hans", "中国語 簡体字(下一站)"},
    {"zh-Hant", "中国語 繁体字(下一站)"},
};

}  // namespace

QStringList DisplayPage::languageCodes() {
    QStringList out;
    for (const LanguageChoice& c : kLanguageChoices) out << QString::fromLatin1(c.code);
    return out;
}

// boardSize is the board at factor 1; a board of 612×347 gives the second size button the text
// ×2(1224×694).
DisplayPage::DisplayPage(QSize boardSize, QWidget* parent)
    : QWidget(parent), zoom_(new QButtonGroup(this)), fullScreen_(new QCheckBox(QStringLiteral("全画面 (F11)"), this)),
      screens_(new QComboBox(this)), captions_(new QButtonGroup(this)), languageSeconds_(new QSpinBox(this)),
      fontNotes_(note(QString(), this)) {
    setObjectName(QStringLiteral("DisplayPage"));

    auto* size = new QGroupBox(QStringLiteral("運賃表示器の大きさ"), this);
    auto* sizeLayout = new QVBoxLayout(size);
    for (int f = kMinZoom; f <= kMaxZoom; ++f) {
        const QString dims = QStringLiteral("%1×%2").arg(boardSize.width() * f).arg(boardSize.height() * f);
        const QString text =
            f == 1 ? QStringLiteral("等倍 ×1(%1)").arg(dims) : QStringLiteral("×%1(%2)").arg(f).arg(dims);
        auto* b = new QRadioButton(text, size);
        b->setObjectName(QStringLiteral("zoom_%1").arg(f));
        // The button's id is the factor itself, so idClicked and checkedId give it without a
        // lookup.
        zoom_->addButton(b, f);
        sizeLayout->addWidget(b);
    }
    // One button is checked from the start, so zoom() does not return the -1 of a group without a
    // choice.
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
    // The ids carry the meaning: 1 is boarding stops, 0 is ticket numbers, as boardingStops() and
    // showBoardingStops() expect.
    captions_->addButton(numbers, 0);
    captions_->addButton(stops, 1);
    numbers->setChecked(true);
    captionsLayout->addWidget(numbers);
    captionsLayout->addWidget(stops);
    captionsLayout->addWidget(
        note(QStringLiteral("路線ライブラリーの路線を設定すると、運賃の欄の上にその路線の整理券番号の"
                            "数だけ出します(使わない欄は空けます)。"),
             captions));

    auto* languages = new QGroupBox(QStringLiteral("停留所名の言語"), this);
    auto* languagesLayout = new QVBoxLayout(languages);
    auto* boxes = new QGridLayout;
    for (const LanguageChoice& c : kLanguageChoices) {
        auto* b = new QCheckBox(QString::fromUtf8(c.text), languages);
        b->setObjectName(QStringLiteral("language_%1").arg(QString::fromLatin1(c.code)));
        // The board's own language is always shown.
        if (QLatin1String(c.code) == QLatin1String("ja")) {
            b->setChecked(true);
            b->setEnabled(false);
        }
        // Three to a row: Japanese, English, Korean; then the two Chinese.
        const auto at = static_cast<int>(languageBoxes_.size());
        // The position is the count before this box is appended: the fourth box has at = 3 and
        // lands in row 1, column 0.
        boxes->addWidget(b, at / 3, at % 3);
        languageBoxes_ << b;
        // Sends the full list, Japanese included, rather than the one box that changed.
        connect(b, &QCheckBox::toggled, this, [this] { emit languagesChosen(this->languages()); });
    }
    languagesLayout->addLayout(boxes);
    auto* secondsRow = new QFormLayout;
    languageSeconds_->setObjectName(QStringLiteral("languageSeconds"));
    languageSeconds_->setRange(kMinLanguageSeconds, kMaxLanguageSeconds);
    languageSeconds_->setSuffix(QStringLiteral(" 秒"));
    // Set before the signal is connected, so building the page announces no choice.
    languageSeconds_->setValue(4);
    secondsRow->addRow(QStringLiteral("一つの言語を出す時間:"), languageSeconds_);
    languagesLayout->addLayout(secondsRow);
    languagesLayout->addWidget(
        note(QStringLiteral("次の停留所を、日本語のあと選んだ言語で順に出し、また日本語に戻ります。停留所が変わると"
                            "日本語から出し直します。長い名前は一度流れ終わってから次の言語に移ります。取り込んだ路線"
                            "でその言語の名前がない停留所では、その言語を飛ばします。"),
             languages));
    fontNotes_->setObjectName(QStringLiteral("languageFonts"));
    fontNotes_->hide();
    languagesLayout->addWidget(fontNotes_);
    connect(languageSeconds_, &QSpinBox::valueChanged, this, [this](int v) { emit languageSecondsChosen(v); });

    // The page scrolls when the console is smaller than all it holds.
    auto* content = new QWidget;
    // Kept as a member because addGroup inserts into it later; the stretch added below must stay
    // its last item.
    layout_ = new QVBoxLayout(content);
    layout_->addWidget(size);
    layout_->addWidget(full);
    layout_->addWidget(captions);
    layout_->addWidget(languages);
    layout_->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // The wheel scrolls the page over a list or a number it passes, unless that has the focus.
    for (QWidget* w : {static_cast<QWidget*>(screens_), static_cast<QWidget*>(languageSeconds_)}) {
        // StrongFocus leaves out focus by wheel. With it, turning the wheel over the widget would
        // focus it first, and the event filter would then let the value change.
        w->setFocusPolicy(Qt::StrongFocus);
        w->installEventFilter(this);
    }

    fillScreens();
    // idClicked comes from the user's clicks and not from setChecked, which is why showZoom and
    // showBoardingStops need no signal blocker.
    connect(zoom_, &QButtonGroup::idClicked, this, [this](int f) { emit zoomRequested(f); });
    connect(captions_, &QButtonGroup::idClicked, this, [this](int id) { emit boardingStopsChosen(id == 1); });
    connect(fullScreen_, &QCheckBox::toggled, this, [this](bool on) { emit fullScreenRequested(on); });
    // activated also comes only from the user, so rebuilding the list cannot overwrite chosen_.
    connect(screens_, &QComboBox::activated, this, [this](int i) {
        chosen_ = screens_->itemData(i).toString();
        emit screenChosen(chosen_);
    });
}

bool DisplayPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && watched->isWidgetType() && !static_cast<QWidget*>(watched)->hasFocus()) {
        // Handled here but not taken: the wheel goes on to the page.
        event->ignore();
        // Returning true keeps the event from the list or number box, whose value would otherwise
        // change while the page is scrolled.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DisplayPage::showZoom(int factor) {
    // A factor without a button leaves the present choice as it is.
    if (QAbstractButton* b = zoom_->button(factor)) b->setChecked(true);
}

void DisplayPage::showFullScreen(bool on) {
    // toggled also follows changes made by code, so without the blocker showing the state would
    // request full screen again.
    const QSignalBlocker quiet(fullScreen_);
    fullScreen_->setChecked(on);
}

void DisplayPage::setScreens(const QList<Screen>& screens) {
    known_ = screens;
    fillScreens();
}

// The name need not be among the known screens; fillScreens lists it as not connected until
// setScreens brings it.
void DisplayPage::showScreen(const QString& name) {
    chosen_ = name;
    fillScreens();
}

// Rebuilds the list from known_ and chosen_, in whichever order the two were set. With screens A
// and B known and C chosen, the entries are the board's own screen, A, B and C marked as not
// connected, and index 3 becomes current.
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
    // Without this entry findData would give -1 and the list would show nothing selected.
    if (!present) screens_->addItem(QStringLiteral("%1(いまはつながっていません)").arg(chosen_), chosen_);
    screens_->setCurrentIndex(screens_->findData(chosen_));
}

void DisplayPage::showBoardingStops(bool stops) {
    if (QAbstractButton* b = captions_->button(stops ? 1 : 0)) b->setChecked(true);
}

void DisplayPage::addGroup(QWidget* group) {
    // Above the stretch; the page scrolls when the console is too small for all of it.
    layout_->insertWidget(layout_->count() - 1, group);
}

void DisplayPage::showLanguages(const QStringList& languages) {
    for (QCheckBox* b : languageBoxes_) {
        const QString code = b->objectName().mid(QStringLiteral("language_").size());
        // Japanese stays checked even when the given list leaves it out.
        if (code == QLatin1String("ja")) continue;
        const QSignalBlocker quiet(b);
        b->setChecked(languages.contains(code));
    }
}

void DisplayPage::showLanguageSeconds(int seconds) {
    const QSignalBlocker quiet(languageSeconds_);
    // The spin box brings a value outside its range to the nearest limit, and with signals blocked
    // nobody is told; languageSeconds() then gives the limited value.
    languageSeconds_->setValue(seconds);
}

// Each note takes a line of its own; an empty list hides the label so that it leaves no gap.
void DisplayPage::showFontNotes(const QStringList& notes) {
    fontNotes_->setText(notes.join(QLatin1Char('\n')));
    fontNotes_->setVisible(!notes.isEmpty());
}

// The codes come in table order whatever the order of ticking: English and simplified Chinese give
// ja, en, zh-Hans.
QStringList DisplayPage::languages() const {
    QStringList out;
    for (QCheckBox* b : languageBoxes_)
        if (b->isChecked()) out << b->objectName().mid(QStringLiteral("language_").size());
    return out;
}

int DisplayPage::languageSeconds() const { return languageSeconds_->value(); }

bool DisplayPage::boardingStops() const { return captions_->checkedId() == 1; }

int DisplayPage::zoom() const { return zoom_->checkedId(); }
bool DisplayPage::fullScreen() const { return fullScreen_->isChecked(); }
// Gives the chosen name even while that screen is not connected; empty stands for the screen the
// board is on.
QString DisplayPage::screen() const { return chosen_; }

}  // namespace fb::console
