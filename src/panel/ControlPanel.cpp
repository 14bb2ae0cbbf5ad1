#include "panel/ControlPanel.h"

#include "base/Paths.h"
#include "base/Twips.h"
#include "base/Version.h"
#include "base/Wait.h"
#include "ticket/TicketPlugin.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/RoundRect.h"
#include "ui/WindowPlace.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace fb::panel {

namespace {

// The layout is kept in twips as the panel was designed.
int px(int twips) { return base::pixelsFromTwips(twips); }
QRect twipsRect(int left, int top, int width, int height) { return base::pixelRectFromTwips(left, top, width, height); }

// A scroll bar with its largest value at the left end. Qt draws such a bar reversed but leaves
// its arrows and trough clicks stepping the plain way, so the left arrow would move the thumb
// right; mouse steps are turned round here (keys and dragging already follow the drawing).
class LeftLargeScrollBar : public QScrollBar {
public:
    explicit LeftLargeScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
        setInvertedAppearance(true);
        // actionTriggered() arrives after the slider position has moved but before value()
        // follows, so value() is still the old one and the position set here wins. At value 10
        // with step 1, an Add action has put the position at 11 and this handler makes it 9;
        // setSliderPosition() keeps the result within the range.
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
            // Steps made by keys arrive with the flag down and are left as Qt made them.
            if (!mouseDown_) return;
            switch (action) {
            case SliderSingleStepAdd: setSliderPosition(value() - singleStep()); break;
            case SliderSingleStepSub: setSliderPosition(value() + singleStep()); break;
            case SliderPageStepAdd: setSliderPosition(value() - pageStep()); break;
            case SliderPageStepSub: setSliderPosition(value() + pageStep()); break;
            default: break;
            }
        });
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Raised before the base class runs, because the first step is triggered inside its press
        // handling. The repeats while the button is held also find the flag set, and it falls
        // after the base class has dealt with the release.
        mouseDown_ = true;
        QScrollBar::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QScrollBar::mouseReleaseEvent(e);
        mouseDown_ = false;
    }

private:
    bool mouseDown_ = false;
};

// A push button whose caption wraps onto more lines when the face is narrow, as graphical buttons
// of the console do.
class WrapButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // paintEvent() draws the caption itself, so its colour is taken from here and not from the
    // button's style sheet.
    QColor fore = Qt::black;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const QString caption = opt.text;
        // With the text taken out the style draws the bare face; otherwise the caption would
        // appear twice, once on a single line and once wrapped.
        opt.text.clear();
        p.drawControl(QStyle::CE_PushButton, opt);
        QColor c = fore;
        if (!isEnabled()) c = QColor(0x80, 0x80, 0x80);
        p.setPen(c);
        QRect r = rect().adjusted(2, 2, -2, -2);
        // The caption moves one pixel right and down with the sunken face, also while a checkable
        // button stays checked.
        if (isDown() || isChecked()) r.translate(1, 1);
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, caption);
    }
};

QString css(base::Colour bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF).name(); }

QFont face(const char* name, double points, bool bold = false) {
    return ui::fontFor(QString::fromUtf8(name), static_cast<int>(points * 96.0 / 72.0 + 0.5), bold);
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& r, base::Colour fore,
                  bool transparent, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    l->setAlignment(align);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(css(fore)));
    pal.setColor(QPalette::Window, Qt::black);
    l->setPalette(pal);
    l->setAutoFillBackground(!transparent);
    return l;
}

// A graphical button: a push button face in the given colours.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, const QRect& r,
                        const QString& back = QString(), const QString& fore = QString(), bool checkable = false) {
    auto* b = new WrapButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(r);
    b->setCheckable(checkable);
    b->setFocusPolicy(Qt::TabFocus);
    if (!fore.isEmpty()) b->fore = QColor(fore);
    if (!back.isEmpty() || !fore.isEmpty()) {
        const QString bg = back.isEmpty() ? QStringLiteral("#F0F0F0") : back;
        const QColor base(bg);
        b->setStyleSheet(
            QStringLiteral(
                "QPushButton#%1 { background-color: %2; color: %3; border: 2px outset %4; padding: 0px; }"
                "QPushButton#%1:pressed, QPushButton#%1:checked { border-style: inset; background-color: %5; }"
                "QPushButton#%1:disabled { color: %6; }")
                .arg(name, bg, fore.isEmpty() ? QStringLiteral("#000000") : fore, base.lighter(115).name(),
                     base.darker(112).name(), base.darker(160).name()));
    }
    return b;
}

QFrame* makeFrame(QWidget* parent, const QString& name, const QRect& r) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setGeometry(r);
    f->setFrameShape(QFrame::Box);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, QColor(0x70, 0x70, 0x70));
    f->setPalette(pal);
    // The fill has to be opaque: the two route entry frames lie in the same place, and the upper
    // one hides the lower one by covering it.
    f->setAutoFillBackground(true);
    return f;
}

QGroupBox* makeGroup(QWidget* parent, const QString& name, const QString& title, const QRect& r, const QString& back,
                     const QString& fore) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    g->setGeometry(r);
    g->setStyleSheet(
        QStringLiteral("QGroupBox#%1 { background-color: %2; color: %3; border: 1px solid #808080; margin-top: 6px; }"
                       "QGroupBox#%1::title { subcontrol-origin: margin; left: 6px; padding: 0px 2px; color: %3; }")
            .arg(name, back, fore));
    return g;
}

}  // namespace

// The digits are added from 0 to 9, so the row number is the digit itself. Scrolling by whole
// items lets setListIndex() bring a digit exactly to the top edge, and with both scroll bars off
// the list is turned by click, key or wheel.
ThumbwheelList::ThumbwheelList(QWidget* parent) : QListWidget(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone);
    for (int d = 0; d <= 9; ++d) addItem(QString::number(d));
}

// Shows digit i at the top of the list. An index outside the rows leaves the list without a
// choice, and Command1_Click() then takes no digit from it. No itemClicked() is emitted here, so
// setting a digit from code does not count as operator input; the key and wheel handlers emit it
// themselves.
void ThumbwheelList::setListIndex(int i) {
    if (i < 0 || i >= count()) {
        setCurrentRow(-1);
        clearSelection();
        scrollToTop();
        return;
    }
    setCurrentRow(i);
    scrollToItem(item(i), QAbstractItemView::PositionAtTop);
}

void ThumbwheelList::keyPressEvent(QKeyEvent* e) {
    // The base class decides what the key does; the row before and after tells whether the digit
    // changed. A change is passed on as itemClicked(), so connectControls() needs one connection
    // for mouse, keys and wheel.
    const int row = currentRow();
    QListWidget::keyPressEvent(e);
    const int next = currentRow();
    if (next != row && next >= 0) {
        setListIndex(next);
        emit itemClicked(item(next));
    }
}

void ThumbwheelList::wheelEvent(QWheelEvent* e) {
    const int dy = e->angleDelta().y();
    if (dy == 0 || !isEnabled()) {
        e->ignore();
        return;
    }
    const int row = currentRow();
    // Turning the wheel towards the operator gives a negative dy and the next higher digit: row 3
    // becomes 4. A list without a choice starts at 0 in either direction. The digits do not run
    // round: at 9 a further turn leaves the row alone and emits nothing, though the event is still
    // accepted.
    int next = row < 0 ? 0 : row + (dy < 0 ? 1 : -1);
    next = std::clamp(next, 0, count() - 1);
    if (next != row) {
        setListIndex(next);
        emit itemClicked(item(next));
    }
    e->accept();
}

void PreviewBox::mousePressEvent(QMouseEvent* e) {
    // The position goes out in screen coordinates, because the menu is opened with popup(), which
    // expects them.
    if (e->button() == Qt::RightButton) emit rightPressed(e->globalPosition().toPoint());
    e->accept();
}

QString versionText(const QString& modelName, int year) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("機種：") + modelName + crlf + QStringLiteral("バージョン：") +
           QStringLiteral("%1.%2.%3").arg(base::kVersionMajor).arg(base::kVersionMinor).arg(base::kVersionPatch) +
           QStringLiteral("  ServiceRelease 1") + crlf + crlf + QStringLiteral("頒布：fareboard プロジェクト") + crlf +
           QStringLiteral("開発：fareboard 開発チーム　(C) 2003-") + QString::number(year) + crlf;
}

ControlPanel::ControlPanel(base::WaitGate& waits, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      waits_(waits) {
    setObjectName(QStringLiteral("frmCtl"));
    setWindowTitle(QStringLiteral("集中操作盤"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(face(ui::kFacePGothic, 9));
    build();
    connectControls();
    setOuterWidthTwips(settings::kPanelClosedWidthTwips);
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::build() {
    const QFont listFont = face(ui::kFaceGothic, 12.75);

    // Route entry by digit lists.
    QFrame* f0 = makeFrame(this, QStringLiteral("Frame1_0"), twipsRect(30, -60, 1995, 2625));
    frame1_[0] = f0;
    makeLabel(f0, QStringLiteral("Label5"), QStringLiteral("系統設定"), twipsRect(225, 255, 1530, 375), 0xFFFFFF, true,
              Qt::AlignHCenter | Qt::AlignTop)
        ->setFont(face(ui::kFacePGothic, 14.25));
    makeLabel(f0, QStringLiteral("Label6"), QStringLiteral("系　統"), twipsRect(240, 705, 705, 240), 0xFFFFFF, false);
    makeLabel(f0, QStringLiteral("Label7"), QStringLiteral("区間"), twipsRect(1425, 705, 360, 240), 0xFFFFFF, false);
    const int routeLeft[5] = {90, 285, 480, 675, 870};
    for (int i = 0; i < 5; ++i) {
        auto* l = new ThumbwheelList(f0);
        l->setObjectName(controlName(*routeDigit(i)));
        l->setFont(listFont);
        l->setGeometry(twipsRect(routeLeft[i], 915, 465, 315));
        list2_[i] = l;
    }
    const int sectionLeft[3] = {1230, 1470, 1710};
    for (int i = 0; i < 3; ++i) {
        auto* l = new ThumbwheelList(f0);
        l->setObjectName(controlName(*sectionDigit(i)));
        l->setFont(listFont);
        l->setGeometry(twipsRect(sectionLeft[i], 915, 225, 315));
        list3_[i] = l;
    }
    auto* bar = new QLabel(f0);
    bar->setObjectName(QStringLiteral("Picture1"));
    bar->setGeometry(px(1065), px(825), 11, 31);
    bar->setStyleSheet(QStringLiteral("QLabel#Picture1 { background-color: #000000; border: 1px solid #606060; }"));
    command1_[0] = makeButton(f0, controlName(PanelControl::ListsReset), QStringLiteral("リセット"),
                              twipsRect(105, 1455, 1845, 315));

    // Route entry by keypad, in the same place.
    QFrame* f1 = makeFrame(this, QStringLiteral("Frame1_1"), twipsRect(30, -60, 1995, 2625));
    frame1_[1] = f1;
    auto* entry = new QLabel(f1);
    entry->setObjectName(QStringLiteral("Label9"));
    entry->setGeometry(px(255), px(180) - 1, px(1545), px(330));
    entry->setStyleSheet(QStringLiteral("QLabel#Label9 { border: 1px solid #C0C0C0; background: transparent; }"));
    const QFont entryFont = face(ui::kFaceGothic, 14.25);
    label2_[0] = makeLabel(f1, QStringLiteral("Label2_0"), QString(), twipsRect(225, 180, 810, 315), 0x000080FF, true,
                           Qt::AlignRight | Qt::AlignVCenter);
    label2_[1] = makeLabel(f1, QStringLiteral("Label2_1"), QStringLiteral("-"), twipsRect(1125, 180, 150, 150),
                           0x000080FF, false, Qt::AlignRight | Qt::AlignVCenter);
    label2_[2] = makeLabel(f1, QStringLiteral("Label2_2"), QString(), twipsRect(1290, 180, 465, 270), 0x000080FF, true,
                           Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* l : label2_) l->setFont(entryFont);
    const int keyLeft[3] = {330, 810, 1290};
    const int keyTop[4] = {570, 975, 1395, 1815};
    const int keyAt[12][2] = {{3, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 0}, {1, 1},
                              {1, 2}, {0, 0}, {0, 1}, {0, 2}, {3, 1}, {3, 2}};
    for (int i = 0; i < 12; ++i) {
        const bool digit = i < 10;
        const QString caption =
            digit ? QString::number(i) : (i == 10 ? QStringLiteral("系統") : QStringLiteral("区間"));
        const QRect r = twipsRect(keyLeft[keyAt[i][1]], keyTop[keyAt[i][0]], 450, i == 0 ? 405 : 390);
        QPushButton* k = makeButton(f1, controlName(*keypadKey(i)), caption, r, css(digit ? 0x00E0E0E0 : 0x0000FFFF),
                                    QStringLiteral("#000000"));
        k->setFont(face(ui::kFacePGothic, digit ? 15.75 : 8.25, true));
        keypad_[i] = k;
    }
    command1_[1] = makeButton(f1, controlName(PanelControl::KeypadReset), QStringLiteral("リセット"),
                              twipsRect(330, 2250, 1380, 315));
    f1->raise();  // the keypad lies on top until a panel is sent behind

    // Stepping and display clear.
    const QString yellow = css(0x0000FFFF);
    command2_[0] = makeButton(this, controlName(PanelControl::StepBack), QStringLiteral("データ戻し"),
                              twipsRect(2070, 495, 645, 750), yellow, QStringLiteral("#000000"));
    command2_[1] = makeButton(this, controlName(PanelControl::StepForward), QStringLiteral("データ送り"),
                              twipsRect(2730, 495, 690, 750), yellow, QStringLiteral("#000000"));
    for (QPushButton* b : command2_) b->setEnabled(false);
    check1_ = makeButton(this, controlName(PanelControl::DisplayClear), QStringLiteral("表示消去"),
                         twipsRect(2130, 75, 1275, 375), QStringLiteral("#F0F0F0"), QStringLiteral("#000000"), true);
    check1_->setEnabled(false);

    // Announcement tape.
    grpTape_ = makeGroup(this, QStringLiteral("grpM_Tape"), QStringLiteral("音合使用不可"),
                         twipsRect(2085, 1260, 1290, 1275), css(0x00969696), yellow);
    const QString green = css(0x0000C000);
    tapeBack_ = makeButton(grpTape_, controlName(PanelControl::TapeBack), QStringLiteral("戻し"),
                           twipsRect(75, 225, 585, 690), green, QStringLiteral("#000000"));
    tapeNext_ = makeButton(grpTape_, controlName(PanelControl::TapeNext), QStringLiteral("送り"),
                           twipsRect(660, 225, 570, 690), green, QStringLiteral("#000000"));
    tapeStop_ =
        makeButton(grpTape_, controlName(PanelControl::TapeStop), QStringLiteral("■"), twipsRect(75, 930, 585, 300));
    tapeSet_ = makeButton(grpTape_, controlName(PanelControl::TapeAdjust), QStringLiteral("調整"),
                          twipsRect(660, 930, 570, 300));
    for (QPushButton* b : {tapeBack_, tapeNext_, tapeStop_, tapeSet_}) b->setEnabled(false);
    grpTape_->setEnabled(false);

    // Backlight.
    frame2_ = makeGroup(this, QStringLiteral("Frame2"), QStringLiteral("バックライト"), twipsRect(3465, 60, 1695, 720),
                        QStringLiteral("#000000"), QStringLiteral("#FFFFFF"));
    option4Group_ = new QButtonGroup(this);
    option4Group_->setExclusive(true);
    const int optLeft[3] = {75, 615, 1140};
    const char* optText[3] = {"OFF", "ON1", "ON2"};
    const base::Colour optFore[3] = {0x00000000, 0x000000FF, 0x00FF0000};
    for (int i = 0; i < 3; ++i) {
        QPushButton* o =
            makeButton(frame2_, controlName(*backlight(i)), QString::fromLatin1(optText[i]),
                       twipsRect(optLeft[i], 330, 510, 330), QStringLiteral("#F0F0F0"), css(optFore[i]), true);
        option4Group_->addButton(o, i);
        option4_[i] = o;
    }
    option4_[0]->setChecked(true);

    // Scroll speed and pause, and the late-night switch.
    frame6_ = makeFrame(this, QStringLiteral("Frame6"), twipsRect(3450, 780, 1725, 1410));
    makeLabel(frame6_, QStringLiteral("Label3_0"), QStringLiteral("ｽｸﾛｰﾙ速度"), twipsRect(60, 150, 975, 210), 0xFFFFFF,
              true, Qt::AlignHCenter | Qt::AlignTop);
    makeLabel(frame6_, QStringLiteral("Label3_1"), QStringLiteral("ｽｸﾛｰﾙ間隔"), twipsRect(60, 645, 960, 210), 0xFFFFFF,
              true, Qt::AlignHCenter | Qt::AlignTop);
    const QRect barRect[2] = {twipsRect(120, 405, 1440, 180), twipsRect(135, 900, 1410, 180)};
    const int barMax[2] = {2000, 3000};
    const int barMin[2] = {1, 0};
    for (int i = 0; i < 2; ++i) {
        auto* s = new LeftLargeScrollBar(frame6_);
        s->setObjectName(QStringLiteral("HScroll1_%1").arg(i));
        s->setGeometry(barRect[i]);
        s->setRange(barMin[i], barMax[i]);
        s->setSingleStep(1);
        s->setPageStep(1);
        s->setValue(barMin[i]);
        hscroll_[i] = s;
        QLabel* v = makeLabel(frame6_, QStringLiteral("Label1_%1").arg(i), QString::number(barMin[i]),
                              twipsRect(1050, i == 0 ? 135 : 615, 570, 240), 0x0080C0FF, false,
                              Qt::AlignRight | Qt::AlignVCenter);
        v->setFrameShape(QFrame::Box);
        label1_[i] = v;
    }
    check2_ = new QCheckBox(QStringLiteral("深夜料金"), frame6_);
    check2_->setObjectName(controlName(PanelControl::LateNight));
    check2_->setGeometry(twipsRect(105, 1125, 1515, 270));
    QPalette c2 = check2_->palette();
    c2.setColor(QPalette::Window, QColor(css(0x00800000)));
    c2.setColor(QPalette::WindowText, QColor(css(0x00C0FFFF)));
    check2_->setPalette(c2);
    check2_->setBackgroundRole(QPalette::Window);
    check2_->setAutoFillBackground(true);

    // Settings, version, preview pane.
    command4_ = makeButton(this, controlName(PanelControl::Options), QStringLiteral("設定..."),
                           twipsRect(3450, 2250, 840, 300));
    command8_ = makeButton(this, controlName(PanelControl::Version), QStringLiteral("ﾊﾞｰｼﾞｮﾝ"),
                           twipsRect(4290, 2250, 870, 300));
    check4_ = makeButton(this, controlName(PanelControl::PreviewPane), QStringLiteral(">>"),
                         twipsRect(4935, 45, 330, 300), QStringLiteral("#F0F0F0"), QStringLiteral("#000000"), true);
    check4_->setToolTip(QStringLiteral("整理券プレビューを開きます"));
    check4_->raise();

    makeLabel(this, QStringLiteral("Label4"), QStringLiteral("整理券プレビュー"), twipsRect(5370, 135, 1350, 225),
              0xFFFFFF, true);
    preview_box_ = new PreviewBox(this);
    preview_box_->setObjectName(QStringLiteral("picSeirikenPrev"));
    preview_box_->move(px(5415), px(390));
    preview_box_->setStyleSheet(QStringLiteral("QLabel#picSeirikenPrev { background-color: #FFFFFF; border: none; }"));
    QImage blank(px(3300), px(1395), QImage::Format_RGB32);
    blank.fill(Qt::white);
    setPreviewImage(blank);
    combo1_ = new QComboBox(this);
    combo1_->setObjectName(QStringLiteral("Combo1"));
    combo1_->setGeometry(twipsRect(5430, 2160, 3000, 300));

    mnuHide_ = new QMenu(QStringLiteral("MnuHide"), this);
    mnuHide_->setObjectName(QStringLiteral("MnuHide"));
    mnuHideCopy_ = mnuHide_->addAction(QStringLiteral("コピー(&C)"));
    mnuHideCopy_->setObjectName(QStringLiteral("MnuHideCopy"));

    // A styled group passes no font on to its controls: they would fall back to the
    // application's face instead of the panel's.
    for (QGroupBox* g : {grpTape_, frame2_}) {
        for (QWidget* w : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setFont(font());
    }
}

void ControlPanel::setOuterWidthTwips(int twips) {
    const int border = settings::kPanelClosedWidthTwips - settings::kPanelClientWidthTwips;
    setFixedSize(px(twips - border), px(settings::kPanelClientHeightTwips));
}

// Changes to the ticket picture go through here, so that preview_, the pixmap shown and the size
// of the box stay the same. preview_ is what the copy command puts on the clipboard.
void ControlPanel::setPreviewImage(const QImage& img) {
    preview_ = img;
    preview_box_->setPixmap(QPixmap::fromImage(img));
    preview_box_->resize(img.size());
}

void ControlPanel::tellPressed(const QWidget* control) {
    const QString name = control->objectName();
    if (const std::optional<PanelControl> c = controlNamed(name)) emit pressed(*c);
    emit operatorPressed(name);
}

bool ControlPanel::isOn(PanelControl control) const {
    switch (control) {
    case PanelControl::DisplayClear: return check1_->isChecked();
    case PanelControl::LateNight: return check2_->isChecked();
    default: return false;
    }
}

template <typename F>
void ControlPanel::onClick(QAbstractButton* b, F&& does) {
    connect(b, &QAbstractButton::clicked, this, [this, b, does = std::forward<F>(does)](bool checked) {
        tellPressed(b);
        does(checked);
    });
}

void ControlPanel::connectControls() {
    for (int i = 0; i < 2; ++i) {
        onClick(command1_[i], [this, i](bool) { Command1_Click(i); });
        onClick(command2_[i], [this, i](bool) { emit stepPressed(i); });
        connect(hscroll_[i], &QScrollBar::valueChanged, this, [this, i] { HScroll1_Change(i); });
        frame1_[i]->installEventFilter(this);
    }
    for (int i = 0; i < 12; ++i) onClick(keypad_[i], [this, i](bool) { emit keypadKeyPressed(i); });
    for (ThumbwheelList* l : list2_) {
        connect(l, &QListWidget::itemClicked, this, [this, l] {
            tellPressed(l);
            emit routeDigitTurned();
        });
    }
    for (ThumbwheelList* l : list3_) {
        connect(l, &QListWidget::itemClicked, this, [this, l] {
            tellPressed(l);
            emit sectionDigitTurned();
        });
    }
    onClick(check1_, [this](bool set) { emit displayClearPressed(set); });
    onClick(check2_, [this](bool set) { emit lateNightPressed(set); });
    onClick(tapeNext_, [this](bool) { emit tapeNextPressed(); });
    onClick(tapeBack_, [this](bool) { emit tapeBackPressed(); });
    onClick(tapeStop_, [this](bool) { emit tapeStopPressed(); });
    onClick(tapeSet_, [this](bool) { emit tapeAdjustPressed(); });
    for (int i = 0; i < 3; ++i) onClick(option4_[i], [this, i](bool) { emit backlightPressed(i); });
    onClick(command4_, [this](bool) { emit optionsRequested(); });
    onClick(command8_, [this](bool) { emit versionRequested(); });
    onClick(check4_, [this](bool) { Check4_Click(); });
    connect(mnuHideCopy_, &QAction::triggered, this, &ControlPanel::MnuHideCopy_Click);
    connect(preview_box_, &PreviewBox::rightPressed, this, [this](const QPoint& at) { mnuHide_->popup(at); });
}

bool ControlPanel::eventFilter(QObject* watched, QEvent* event) {
    // A double-click on an entry frame sends that frame behind, which brings the other one into
    // view. The event is not consumed; the base class's answer is returned.
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 2; ++i)
            if (watched == frame1_[i]) SwitchEntryPanel(i);
    }
    return QWidget::eventFilter(watched, event);
}

void ControlPanel::shapeKeypad() {
    const QRegion outline = ui::roundRectRegion(2, 2, 28, 25, 2, 2);
    for (QPushButton* k : keypad_) k->setMask(outline);
}

// Collects the route and section as text and emits them without checking them. Index 1 reads the
// keypad's labels; index 0 joins the digits of the lists from left to right. Zeros are kept and an
// empty list closes up: 0, none, 1, 2, none gives "012". With nothing chosen both texts are empty.
void ControlPanel::Command1_Click(int index) {
    QString routeText, sectionText;
    if (index == 1) {
        routeText = label2_[0]->text();
        sectionText = label2_[2]->text();
    } else {
        // A list with no chosen item contributes nothing.
        for (ThumbwheelList* l : list2_)
            if (auto* it = l->currentItem(); it && l->ListIndex() >= 0) routeText += it->text();
        for (ThumbwheelList* l : list3_)
            if (auto* it = l->currentItem(); it && l->ListIndex() >= 0) sectionText += it->text();
    }
    emit routeEntered(routeText, sectionText);
}

void ControlPanel::HScroll1_Change(int index) {
    label1_[index]->setText(QString::number(hscroll_[index]->value()));
    // Both values go out whichever bar moved, so a listener needs no memory of the other. The
    // speed ends at 2000 and fits 16 bits.
    emit scrollChanged(static_cast<qint16>(hscroll_[0]->value()), hscroll_[1]->value());
}

// PanelView ----------------------------------------------------------------------------------------

bool ControlPanel::lateNight() const { return check2_->isChecked(); }
// QComboBox reports -1 when no company is selected, as with an empty list, and that value is
// passed on.
std::int16_t ControlPanel::companyIndex() const { return static_cast<std::int16_t>(combo1_->currentIndex()); }

// The labels are more than a display: Command1_Click(1) reads the route and section back from
// them. The dash between them is left alone.
void ControlPanel::showKeypadEntry(const QString& route, const QString& section) {
    label2_[0]->setText(route);
    label2_[2]->setText(section);
}

void ControlPanel::enableStepping() {
    for (QPushButton* b : command2_) b->setEnabled(true);
    check1_->setEnabled(true);
}

// check1_ is left out, so the button that clears the display can still be pressed to bring it
// back. Unlocking enables the stepping buttons outright, whatever their state was before the lock.
// frame6_ takes the scroll bars and the late-night switch with it.
void ControlPanel::lockForDisplayClear(bool locked) {
    for (QFrame* f : frame1_) f->setEnabled(!locked);
    for (QPushButton* b : command2_) b->setEnabled(!locked);
    frame6_->setEnabled(!locked);
}

void ControlPanel::clearPreview() {
    if (preview_.isNull()) return;
    // Filling the copy keeps the size that the plug-in's ticket was given.
    QImage img = preview_;
    img.fill(Qt::white);
    setPreviewImage(img);
}

void ControlPanel::drawPreview(const views::TicketDrawArgs& a) {
    if (preview_.isNull()) return;
    QImage img = preview_;
    ticket::QX4_DrawSeiriken(a.pluginPath, &img, a.stopName, a.dateText, a.timeText, a.routeNumber, a.ticketNumber,
                             a.row, a.companyIndex);
    setPreviewImage(img);
}

// A width or height of zero makes a null picture; drawPreview() and clearPreview() then return at
// once until a usable size is set.
void ControlPanel::setPreviewSize(int width, int height) {
    // The box sizes itself to its picture: a blank ticket of the plug-in's size.
    QImage blank(width, height, QImage::Format_RGB32);
    blank.fill(Qt::white);
    setPreviewImage(blank);
}

void ControlPanel::clearCompanies() { combo1_->clear(); }

void ControlPanel::addCompanies(const QString& pluginPath) { ticket::QX4_SetCorpAddList(pluginPath, combo1_); }

int ControlPanel::backlightIndex() const { return option4Group_->checkedId(); }

void ControlPanel::showTapeGroup(const QString& caption, bool groupEnabled, bool buttonsEnabled) {
    // A tape button responds when both flags are true, since a disabled group also disables what
    // is in it.
    grpTape_->setTitle(caption);
    grpTape_->setEnabled(groupEnabled);
    for (QPushButton* b : {tapeNext_, tapeBack_, tapeStop_, tapeSet_}) b->setEnabled(buttonsEnabled);
}

void ControlPanel::Check4_Click() {
    const bool open = check4_->isChecked();
    // The panel sits in the screen's bottom-right corner, so the widened pane would open off
    // screen; it moves left as far as needed and goes back when the pane closes.
    const QPoint home = homePlace();
    shapeForPane(open);
    placeHome(home);
}

void ControlPanel::shapeForPane(bool open) {
    setOuterWidthTwips(open ? settings::kPanelOpenWidthTwips : settings::kPanelClosedWidthTwips);
    check4_->setText(open ? QStringLiteral("<<") : QStringLiteral(">>"));
    check4_->setToolTip(open ? QStringLiteral("整理券プレビューを隠します")
                             : QStringLiteral("整理券プレビューを開きます"));
}

QMargins ControlPanel::frameMargins() const {
    const QRect g = geometry();
    const QRect f = frameGeometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

int ControlPanel::paneShift(QPoint home) const {
    if (!check4_->isChecked()) return 0;
    const QScreen* sc = screen();
    if (!sc) return 0;
    const QRect avail = sc->availableGeometry();
    const QRect frame = QRect(home, size()).marginsAdded(frameMargins());
    return std::max(0, std::min(frame.right() - avail.right(), frame.left() - avail.left()));
}

QPoint ControlPanel::homePlace() const {
    const QPoint at = ui::windowPlace(*this);
    if (settling_ || at == placedCorner() || askedWhileSettling_.contains(at)) return home_;
    return at + QPoint(previewShift_, 0);
}

void ControlPanel::placeHome(QPoint home) {
    home_ = home;
    previewShift_ = paneShift(home);
    const QPoint placed = placedCorner();
    if (settling_ && !askedWhileSettling_.contains(placed)) askedWhileSettling_ << placed;
    ui::placeWindow(*this, placed);
}

void ControlPanel::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // What the window system reports may lag behind; a move by code is meant where it says.
    if (e->spontaneous() || ui::windowPlace(*this) == placedCorner()) return;
    home_ = ui::windowPlace(*this) + QPoint(previewShift_, 0);
}

QRect ControlPanel::placedFrame() const { return QRect(placedCorner(), size()).marginsAdded(frameMargins()); }

// The index names the frame that goes behind, not the one that shows: 0 leaves the keypad in view
// and 1 the digit lists. The check guards the array access, as the number may come from a stored
// record; other values leave the order of the frames as it is.
void ControlPanel::SwitchEntryPanel(int index) {
    if (index != 0 && index != 1) return;
    entryPanel_ = static_cast<std::int16_t>(index);
    frame1_[index]->lower();
}

settings::CtrlDataRecord ControlPanel::GetCtrlDataInfo() const {
    settings::CtrlDataRecord d;
    d.EntryPanel = entryPanel_;
    d.ScrollSpeed = hscroll_[0]->value();
    d.ScrollInterval = hscroll_[1]->value();
    d.LateNightFare = check2_->isChecked() ? 1 : 0;
    d.PreviewOpen = check4_->isChecked() ? 1 : 0;
    // Where the narrow panel stands: the shift that makes room for the opened pane is the pane's
    // own and is made again when it opens at the next start.
    const QPoint home = homePlace();
    d.PanelLeft = home.x() * base::kTwipsPerPixel;
    d.PanelTop = home.y() * base::kTwipsPerPixel;
    return d;
}

void ControlPanel::SetCtrlDataInfo(const settings::CtrlDataRecord& d) {
    // Setting a value runs the scroll bars' own change behaviour.
    hscroll_[0]->setValue(d.ScrollSpeed);
    hscroll_[1]->setValue(d.ScrollInterval);
    entryPanel_ = d.EntryPanel;
    const bool open = d.PreviewOpen != 0;
    if (open != check4_->isChecked()) {
        check4_->setChecked(open);
        shapeForPane(open);
    }
    placeHome(QPoint(base::pixelsFromTwips(d.PanelLeft), base::pixelsFromTwips(d.PanelTop)));
    check2_->setChecked(d.LateNightFare != 0);
    SwitchEntryPanel(entryPanel_);
}

void ControlPanel::MnuHideCopy_Click() {
    QClipboard* clip = QGuiApplication::clipboard();
    clip->clear();
    clip->setImage(preview_);
}

bool ControlPanel::QueryUnload() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("ルクシアの終了確認"),
                    QStringLiteral("ルクシアを終了しますか？"), QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("msgExitQuestion"));
    if (ui::runDialog(box) != QMessageBox::Yes) return false;
    closing_ = true;
    emit exitConfirmed();
    return true;
}

void ControlPanel::closeEvent(QCloseEvent* e) {
    // A close request during a wait is operator input like any other: it waits its turn, once.
    if (!closing_ && !closeHeld_ && waits_.busy()) {
        // Marks that a close is already waiting, so further requests during the same wait are
        // ignored and do not queue a second question.
        closeHeld_ = true;
        waits_.whenIdle([this] {
            // Cleared before close(), because the close event this causes would otherwise be
            // ignored as one still being held.
            closeHeld_ = false;
            close();
        });
    }
    if (!closing_ && closeHeld_) {
        e->ignore();
        return;
    }
    // Once the exit is confirmed the question is skipped; otherwise the operator's answer decides
    // whether the window closes.
    if (closing_ || QueryUnload()) {
        e->accept();
    } else {
        e->ignore();
    }
}

}  // namespace fb::panel
