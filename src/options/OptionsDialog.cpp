#include "options/OptionsDialog.h"

#include "base/Cp932.h"
#include "ticket/TicketPlugin.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "views/ApplyOptions.h"
#include "views/Backlight.h"
#include "views/BoardView.h"
#include "views/PanelView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QPainter>

namespace fb {
namespace {

#define FIELD(name) [](SettingsRecord& r) -> auto& { return r.name; }

int px(int twips) { return (twips + 7) / 15; }

template <class W>
W* place(W* w, int left, int top, int width = 0, int height = 0) {
    if (width > 0 && height > 0) {
        w->setGeometry(px(left), px(top), px(width), px(height));
    } else {
        w->adjustSize();
        w->move(px(left), px(top));
    }
    return w;
}

// Check boxes and option buttons whose long captions wrap inside their box, as the layout's tall
// boxes expect; the text itself stays as given.
template <class Base, QStyle::ControlElement Element, QStyle::SubElement Contents>
class Wrapping : public Base {
public:
    using Base::Base;

protected:
    // The style's click area is that of the caption on one line; the caption here fills the box.
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }

    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton opt;
        this->initStyleOption(&opt);
        const QString text = opt.text;
        opt.text.clear();
        p.drawControl(Element, opt);
        const QRect r = this->style()->subElementRect(Contents, &opt, this).adjusted(2, 0, 0, 0);
        p.setPen(this->palette().color(this->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(QRect(r.left(), 0, this->width() - r.left(), this->height()),
                   Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft, text);
    }
};
using WrapRadio = Wrapping<QRadioButton, QStyle::CE_RadioButton, QStyle::SE_RadioButtonContents>;
using WrapCheck = Wrapping<QCheckBox, QStyle::CE_CheckBox, QStyle::SE_CheckBoxContents>;

// A check box whose caption has runs of blanks where lists lie over it: each part after a run
// starts just right of its list, whatever the face's widths, so that no list covers a word.
class GapCheck : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    std::vector<const QWidget*> gaps;  // siblings over the runs of blanks, left to right

protected:
    // The parts after the lists lie further right than the style's click area reaches.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const QString text = opt.text;
        opt.text.clear();
        p.drawControl(QStyle::CE_CheckBox, opt);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        static const QRegularExpression blanks(QStringLiteral("[ \\x{3000}]+"));
        const QStringList parts = text.split(blanks, Qt::SkipEmptyParts);
        const QFontMetrics fm(font());
        int x = style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, this).left() + 2;
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                const size_t g = static_cast<size_t>(i - 1);
                x = g < gaps.size() ? qMax(x, gaps[g]->geometry().right() + 1 - this->x() + 4)
                                    : x + fm.horizontalAdvance(QChar(0x3000));
            }
            p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, parts[i]);
            x += fm.horizontalAdvance(parts[i]);
        }
    }
};

// A label whose words are set apart by runs of blanks, one word a line, the middle ones to the
// right: it frames a list that lies over its middle line.
class AroundLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        static const QRegularExpression blanks(QStringLiteral("[ \\x{3000}]+"));
        const QStringList words = text().split(blanks, Qt::SkipEmptyParts);
        const int lineH = height() / qMax(1, int(words.size()));
        for (int i = 0; i < words.size(); ++i) {
            const bool middle = i > 0 && i + 1 < words.size();
            p.drawText(QRect(0, i * lineH, width(), lineH),
                       (middle ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, words[i]);
        }
    }
};

template <class W>
W* named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

QString idx(const char* base, int i) { return QString::fromLatin1(base) + QLatin1Char('_') + QString::number(i); }

QLabel* label(QWidget* parent, const QString& name, const QString& text, int l, int t, int w = 0, int h = 0,
              bool wrap = false) {
    auto* lb = named(new QLabel(text, parent), name);
    lb->setWordWrap(wrap);
    return place(lb, l, t, w, h);
}

QGroupBox* frame(QWidget* parent, const QString& name, const QString& title, int l, int t, int w, int h) {
    return place(named(new QGroupBox(title, parent), name), l, t, w, h);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h) {
    return place(named(new QPushButton(text, parent), name), l, t, w, h);
}

QRadioButton* option(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h) {
    return place(named(new WrapRadio(text, parent), name), l, t, w, h);
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& text, int l, int t, int w, int h) {
    return place(named(new WrapCheck(text, parent), name), l, t, w, h);
}

QLineEdit* textBox(QWidget* parent, const QString& name, int l, int t, int w, int h) {
    return place(named(new QLineEdit(parent), name), l, t, w, h);
}

QComboBox* list(QWidget* parent, const QString& name, int l, int t, int w, int h) {
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(false);
    return place(c, l, t, w, h);
}

void fillNumbers(QComboBox* c, int count) {
    for (int n = 1; n <= count; ++n) c->addItem(QString::number(n));
    c->setCurrentIndex(0);
}

const QString kDots = QStringLiteral("...");

// Buttons that exclude each other. An explicit group, since nested frames would otherwise mix
// the groups of a frame and of the frames inside it.
void exclusive(QObject* owner, std::initializer_list<QAbstractButton*> buttons) {
    auto* g = new QButtonGroup(owner);
    g->setExclusive(true);
    for (QAbstractButton* b : buttons) g->addButton(b);
}

QString filterText(std::initializer_list<const char*> parts) {
    QString f;
    for (const char* p : parts) f += QString::fromUtf8(p) + QChar(0);
    return f + QChar(0);
}

}  // namespace

ColourButton::ColourButton(QWidget* parent) : QPushButton(parent) { setColour(0); }

void ColourButton::setColour(Colour c) {
    const bool changed = c != colour_;
    colour_ = c;
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #404040; }")
                      .arg(toQColor(c).name()));
    if (changed) emit colourChanged(c);
}

// ---------------------------------------------------------------------------------------------

OptionsDialog::OptionsDialog(SettingsRecord& live, BoardView& board, PanelView& panel, Backlight& backlight,
                             QWidget* parent, OptionPickers pickers)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      s_(live), board_(board), panel_(panel), backlight_(backlight), pickers_(std::move(pickers)) {
    // Filling the lists below moves their choices, and the bound record with them: keep what it held.
    const SettingsRecord initial = s_;
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("オプション"));
    setFixedSize(px(9570), px(5610));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(0x00C0C0C0));
    // Disabled captions must stay readable on the grey face.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(platform::fontFor(QString::fromUtf8(platform::kFacePGothic), 11));

    const char* selectorCaptions[6] = {"運賃データと　放送用データ", "パネルと整理券番号表示", "デジタル部品と情報用数字",
                                       "停名の設定", "サウンド", "　　整理券　　　プレビュー"};
    const char* pageCaptions[6] = {"運賃データと放送用データ", "パネルと整理券番号表示", "デジタル部品と情報用数字",
                                   "停名の設定", "サウンド（鳴らさなくてもいい項目にはファイル名を入れないで下さい）",
                                   "整理券プレビュー"};
    const int selectorTops[6] = {45, 900, 1740, 2580, 3420, 4260};
    for (int i = 0; i < 6; ++i) {
        auto* b = button(this, idx("Option1", i), QString(), 90, selectorTops[i], 1250, 833);
        // A caption that wraps inside the push button, as the page names are long.
        auto* text = new QLabel(QString::fromUtf8(selectorCaptions[i]), b);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->setGeometry(b->rect().adjusted(4, 2, -4, -2));
        b->setText(QString());
        b->setAccessibleName(QString::fromUtf8(selectorCaptions[i]));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        Option1_[static_cast<size_t>(i)] = b;
        Frame1_[static_cast<size_t>(i)] =
            frame(this, idx("Frame1", i), QString::fromUtf8(pageCaptions[i]), 1455, 75, 8000, 5000);
        connect(b, &QPushButton::clicked, this, [this, i] { showPage(i); });
    }
    exclusive(this, {Option1_[0], Option1_[1], Option1_[2], Option1_[3], Option1_[4], Option1_[5]});
    buildPage0(Frame1_[0]);
    buildPage1(Frame1_[1]);
    buildPage2(Frame1_[2]);
    buildPage3(Frame1_[3]);
    buildPage4(Frame1_[4]);
    buildPage5(Frame1_[5]);

    auto* ok = button(this, QStringLiteral("Command4"), QStringLiteral("OK"), 7995, 5145, 1380, 375);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        SetProp();
        accept();
    });

    // Load.
    M_Degit1_->setDegitSize(0);
    for (int i = 0; i < 4; ++i) fillNumbers(Combo4_[static_cast<size_t>(i)], 50);
    for (QComboBox* c : stepColumnLists_) fillNumbers(c, 150);
    Label10_->setText(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    AddComboItem();

    // The controls start from the live record; the click rules follow from the values.
    loadRows(initial, 1, SettingsRecord::kRowCount);
    updatePreviewDigit();
    Option1_[0]->setChecked(true);
    showPage(0);
    Option5_[1]->setChecked(true);
    showSoundPage(1);
}

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::reject() {}

void OptionsDialog::showEvent(QShowEvent* e) {
    // The control panel owns the dialog and is disabled while the dialog is shown; a disabled
    // parent would disable its child windows too, and then nothing could close the dialog.
    setEnabled(true);
    QDialog::showEvent(e);
}

void OptionsDialog::showPage(int i) {
    for (int k = 0; k < 6; ++k) Frame1_[static_cast<size_t>(k)]->setVisible(k == i);
    Frame1_[static_cast<size_t>(i)]->raise();
}

void OptionsDialog::showSoundPage(int i) {
    for (int k = 0; k < 2; ++k) Frame2_[static_cast<size_t>(k)]->setVisible(k == i);
    Frame2_[static_cast<size_t>(i)]->raise();
}

// --- pages -----------------------------------------------------------------------------------

void OptionsDialog::buildPage0(QWidget* p) {
    const char* captions[2] = {"運賃データ(*.hy3)のあるフォルダー：", "放送用データ(*****Tp.csv)のあるフォルダー："};
    const char* openCaptions[2] = {"上記運賃データの場所をエクスプローラで開く", "上記放送用データの場所をエクスプローラで開く"};
    const int lab[2][4] = {{270, 495, 2850, 300}, {285, 1875, 3765, 300}};
    const int txt[2][2] = {{465, 795}, {480, 2130}};
    const int pick[2][2] = {{7140, 780}, {7155, 2115}};
    const int open[2][2] = {{495, 1200}, {525, 2535}};
    for (int i = 0; i < 2; ++i) {
        label(p, idx("Label3", i), QString::fromUtf8(captions[i]), lab[i][0], lab[i][1], lab[i][2], lab[i][3]);
        auto* t = textBox(p, idx("Text2", i), txt[i][0], txt[i][1], 6645, 315);
        auto* b = button(p, idx("Command3", i), kDots, pick[i][0], pick[i][1], 735, 360);
        auto* o = button(p, idx("Command10", i), QString::fromUtf8(openCaptions[i]), open[i][0], open[i][1], 4425, 390);
        connect(b, &QPushButton::clicked, this, [this, t] {
            const QString path = GetPathString();
            if (!path.isEmpty() && fitsSettingsFile(path)) t->setText(path);
        });
        connect(o, &QPushButton::clicked, this, [this, t] {
            if (pickers_.openFolder) pickers_.openFolder(t->text());
        });
    }
    bindText(1, p->findChild<QLineEdit*>(QStringLiteral("Text2_0")), FIELD(FareDataDir));
    bindText(2, p->findChild<QLineEdit*>(QStringLiteral("Text2_1")), FIELD(AnnounceDataDir));
}

void OptionsDialog::buildPage1(QWidget* p) {
    Frame3_ = frame(p, QStringLiteral("Frame3"), QString(), 135, 300, 3495, 3885);
    Check1_ = check(p, QStringLiteral("Check1"), QStringLiteral("整理券番号自動表示機能を使用"), 285, 315, 2835, 210);
    Check1_->raise();
    QWidget* f3 = Frame3_;
    label(f3, QStringLiteral("Label15"),
          QStringLiteral("※ユーザーパネルに直接番号をデザインしている場合には上記チェックをOFFにしてください。"), 105, 300,
          3255, 570, true);
    label(f3, QStringLiteral("Label4_1"), QStringLiteral("整理券番号のバックライトカラー(文字色)"), 150, 990, 3150, 255);
    const char* states[3] = {"OFF：", "ON1：", "ON2："};
    const int labX[3][2] = {{255, 1260}, {1245, 1275}, {2310, 1275}};
    const int btnX[3] = {165, 1215, 2250};
    std::array<ColourButton*, 3> cmd5{};
    for (int i = 0; i < 3; ++i) {
        label(f3, idx("Label4", i + 2), QString::fromUtf8(states[i]), labX[i][0], labX[i][1], 480, 255);
        auto* b = place(named(new ColourButton(f3), idx("Command5", i)), btnX[i], 1455, 960, 270);
        connect(b, &QPushButton::clicked, this, [this, b] { GetBtnColor(b); });
        cmd5[static_cast<size_t>(i)] = b;
    }
    label(f3, QStringLiteral("Label4_5"), QStringLiteral("整理券番号表示設定"), 105, 1845, 1965, 225);
    Combo2_ = list(f3, QStringLiteral("Combo2"), 135, 2130, 3270, 300);
    auto* check2 = check(f3, QStringLiteral("Check2"), QStringLiteral("数字が1桁の番号は頭に0を付け足す"), 165, 2670, 3210, 210);

    auto* f4 = frame(p, QStringLiteral("Frame4"), QStringLiteral("本体パネル"), 3720, 285, 4185, 3900);
    Option3_[0] = option(f4, QStringLiteral("Option3_0"), QStringLiteral("内蔵しているパネルを自動で割り当てる"), 210, 225, 3420, 195);
    Option3_[1] = option(f4, QStringLiteral("Option3_1"), QStringLiteral("個別に設定する"), 210, 510, 1560, 195);
    const char* frameTitles[3] = {"バックライトOFF時の画像：", "ON1の画像：", "ON2の画像："};
    const int fr[3][4] = {{150, 840, 3915, 885}, {150, 1815, 3915, 945}, {150, 2880, 3930, 900}};
    // Built-in and user buttons of each state, and their places.
    const int builtinIdx[3] = {7, 3, 4}, userIdx[3] = {6, 2, 5};
    const int optPos[3][4] = {{225, 225, 1635, 225}, {240, 270, 1650, 270}, {255, 240, 1650, 225}};
    const int txt[3][4] = {{105, 480, 3225, 285}, {105, 510, 3255, 285}, {105, 480, 3240, 285}};
    const int pick[3][2] = {{3405, 465}, {3420, 495}, {3405, 480}};
    std::array<QLineEdit*, 3> panels{};
    for (int i = 0; i < 3; ++i) {
        auto* f6 = frame(f4, idx("Frame6", i), QString::fromUtf8(frameTitles[i]), fr[i][0], fr[i][1], fr[i][2], fr[i][3]);
        Frame6_[static_cast<size_t>(i)] = f6;
        Option3_[static_cast<size_t>(builtinIdx[i])] =
            option(f6, idx("Option3", builtinIdx[i]), QStringLiteral("内蔵"), optPos[i][0], optPos[i][1], 1300, 240);
        Option3_[static_cast<size_t>(userIdx[i])] =
            option(f6, idx("Option3", userIdx[i]), QStringLiteral("ユーザーパネル"), optPos[i][2], optPos[i][3], 2000, 240);
        auto* t = textBox(f6, idx("txtSelectPanel", i), txt[i][0], txt[i][1], txt[i][2], txt[i][3]);
        panels[static_cast<size_t>(i)] = t;
        auto* b = button(f6, idx("Command6", i), kDots, pick[i][0], pick[i][1], 420, 300);
        connect(b, &QPushButton::clicked, this, [this, t] {
            pickFile(t, filterText({"ビットマップ(*.bmp)", "*.bmp", "GIF画像(*.gif)", "*.gif", "JPEG画像(*.jpg)", "*.jpg"}),
                     QStringLiteral("パネル画像の選択"));
        });
    }
    exclusive(this, {Option3_[0], Option3_[1]});
    exclusive(this, {Option3_[7], Option3_[6]});
    exclusive(this, {Option3_[3], Option3_[2]});
    exclusive(this, {Option3_[4], Option3_[5]});
    for (QRadioButton* o : Option3_)
        connect(o, &QRadioButton::toggled, this, [this] { applyPanelFrames(); });

    auto* label12 = label(p, QStringLiteral("Label12"), QString(), 420, 4305, 5040, 195);
    label12->setAutoFillBackground(true);
    QPalette yp = label12->palette();
    yp.setColor(QPalette::Window, toQColor(0x0000FFFF));
    label12->setPalette(yp);
    label(p, QStringLiteral("Label5_1"),
          QStringLiteral("※ユーザーパネルには、現在の機種に対応の画像をご使用ください。大きいパネルの場合、はみ出た部分（右・下）が切り取られます。逆に小さいパネルの場合は左上から表示され、余白部分はグレーになりますのでご注意ください。"),
          270, 4320, 7470, 525, true);

    connect(Check1_, &QCheckBox::toggled, this, [this](bool on) { Frame3_->setEnabled(on); });
    Frame3_->setEnabled(false);
    for (QGroupBox* f : Frame6_) {
        f->setVisible(false);
        f->setEnabled(false);
    }

    bindCheck(3, Check1_, FIELD(AutoTicketNumbers));
    bindColour(4, cmd5[0], FIELD(TicketNumColorOff));
    bindColour(5, cmd5[1], FIELD(TicketNumColorOn1));
    bindColour(6, cmd5[2], FIELD(TicketNumColorOn2));
    bindList(7, Combo2_, FIELD(TicketNumStyle));
    bindCheck(8, check2, FIELD(TicketNumPadZero));
    bindOption(9, Option3_[0], FIELD(PanelAuto));
    bindOption(10, Option3_[1], FIELD(PanelIndividual));
    bindOption(11, Option3_[7], FIELD(PanelOffBuiltin));
    bindOption(12, Option3_[6], FIELD(PanelOffUser));
    bindOption(13, Option3_[3], FIELD(PanelOn1Builtin));
    bindOption(14, Option3_[2], FIELD(PanelOn1User));
    bindOption(15, Option3_[4], FIELD(PanelOn2Builtin));
    bindOption(16, Option3_[5], FIELD(PanelOn2User));
    bindText(17, panels[0], FIELD(PanelImageOff));
    bindText(18, panels[1], FIELD(PanelImageOn1));
    bindText(19, panels[2], FIELD(PanelImageOn2));
}

void OptionsDialog::applyPanelFrames() {
    const bool individual = !Option3_[0]->isChecked();
    for (QGroupBox* f : Frame6_) {
        f->setEnabled(individual);
        f->setVisible(individual);
    }
}

void OptionsDialog::buildPage2(QWidget* p) {
    auto* f50 = frame(p, QStringLiteral("Frame5_0"),
                      QStringLiteral("デジタル部品の背景色と文字色（時計つきの場合はこの部分も同色となります）"), 150, 285, 7710, 825);
    const char* names[3] = {"背景色：", "未発光時の文字色：", "発光時の文字色："};
    const int lab[3][2] = {{75, 450}, {1740, 465}, {4335, 465}};
    const int btn[3][2] = {{705, 390}, {3270, 375}, {5700, 405}};
    for (int i = 0; i < 3; ++i) {
        label(f50, idx("Label6", i), QString::fromUtf8(names[i]), lab[i][0], lab[i][1]);
        auto* b = place(named(new ColourButton(f50), idx("Command8", i)), btn[i][0], btn[i][1], 975, 285);
        Command8_[static_cast<size_t>(i)] = b;
        connect(b, &QPushButton::clicked, this, [this, b] {
            GetBtnColor(b);
            updatePreviewDigit();
        });
    }
    label(f50, QStringLiteral("Label6_3"), QStringLiteral("プレビュー"), 6780, 165);
    M_Degit1_ = named(new SegmentDisplay(f50), QStringLiteral("M_Degit1"));
    M_Degit1_->move(px(6795), px(390));
    M_Degit1_->setUserSet(false);
    M_Degit1_->setValue(QStringLiteral("123"));

    auto* f51 = frame(p, QStringLiteral("Frame5_1"), QStringLiteral("情報用数字の設定"), 150, 1245, 7755, 3060);
    struct C { int index; const char* text; int l, t, w, h; };
    const C checks[5] = {
        {0, "停留所の順番（区間・個数）を、　　　　　　  コマ目に表示する。", 285, 435, 5100, 285},
        {1, "整理券番号を、  　　　　　　コマ目に表示する。", 285, 915, 4410, 285},
        {2, "系統番号を、  　　　　　　コマ目に表示する。", 285, 1380, 4410, 285},
        {3, "データの　　　  　　　　　列目の値を、  　　　　　　コマ目に表示する。", 285, 1890, 5415, 285},
        {4, "0から数える", 5595, 450, 1245, 285},
    };
    // One line each: the lists lie over the blanks of these captions.
    QFont small = font();
    small.setPixelSize(10);
    std::array<GapCheck*, 5> boxes{};
    for (const C& c : checks) {
        auto* box = place(named(new GapCheck(QString::fromUtf8(c.text), f51), idx("Check3", c.index)), c.l, c.t, c.w, c.h);
        box->setFont(small);
        Check3_[static_cast<size_t>(c.index)] = box;
        boxes[static_cast<size_t>(c.index)] = box;
    }
    const int lists[5][2] = {{2865, 405}, {1695, 900}, {1530, 1380}, {3270, 1860}, {1410, 1875}};
    for (int i = 0; i < 5; ++i) {
        Combo4_[static_cast<size_t>(i)] = list(f51, idx("Combo4", i), lists[i][0], lists[i][1], 825, 300);
        Combo4_[static_cast<size_t>(i)]->raise();
        Combo4_[static_cast<size_t>(i)]->setEnabled(false);
    }
    boxes[0]->gaps = {Combo4_[0]};
    boxes[1]->gaps = {Combo4_[1]};
    boxes[2]->gaps = {Combo4_[2]};
    boxes[3]->gaps = {Combo4_[4], Combo4_[3]};
    stepColumnLists_[1] = Combo4_[4];
    Check3_[4]->setEnabled(false);
    label(f51, QStringLiteral("Label7"),
          QStringLiteral("デジタル数字の桁ずらし、ゼロ埋めの設定は各部品をダブルクリックして設定してください。また、これら情報用数字は運賃の表示よりも優先されます。"),
          270, 2505, 6825, 390, true);

    // Each dependant is enabled exactly while its box is checked.
    connect(Check3_[0], &QCheckBox::toggled, this, [this](bool on) {
        Combo4_[0]->setEnabled(on);
        Check3_[4]->setEnabled(on);
    });
    connect(Check3_[1], &QCheckBox::toggled, this, [this](bool on) { Combo4_[1]->setEnabled(on); });
    connect(Check3_[2], &QCheckBox::toggled, this, [this](bool on) { Combo4_[2]->setEnabled(on); });
    connect(Check3_[3], &QCheckBox::toggled, this, [this](bool on) {
        Combo4_[3]->setEnabled(on);
        Combo4_[4]->setEnabled(on);
    });

    bindColour(20, Command8_[0], FIELD(DigitBackColor));
    bindColour(21, Command8_[1], FIELD(DigitUnlitColor));
    bindColour(22, Command8_[2], FIELD(DigitLitColor));
    bindCheck(23, Check3_[0], FIELD(InfoStopOrderOn));
    bindList(24, Combo4_[0], FIELD(InfoStopOrderCell));
    bindCheck(25, Check3_[4], FIELD(InfoCountFromZero));
    bindCheck(26, Check3_[1], FIELD(InfoTicketNumOn));
    bindList(27, Combo4_[1], FIELD(InfoTicketNumCell));
    bindCheck(28, Check3_[2], FIELD(InfoRouteNumOn));
    bindList(29, Combo4_[2], FIELD(InfoRouteNumCell));
    bindCheck(30, Check3_[3], FIELD(InfoColumnOn));
    bindList(31, Combo4_[4], FIELD(InfoColumnIndex));
    bindList(32, Combo4_[3], FIELD(InfoColumnCell));
}

void OptionsDialog::buildPage3(QWidget* p) {
    auto* f11 = frame(p, QStringLiteral("Frame11"), QStringLiteral("停名部分の設定"), 330, 360, 7470, 1800);
    label(f11, QStringLiteral("Label8_0"), QStringLiteral("背景色："), 495, 330);
    auto* back = place(named(new ColourButton(f11), QStringLiteral("Command9_0")), 1155, 270, 1275, 300);
    label(f11, QStringLiteral("Label8_1"), QStringLiteral("文字色："), 2610, 315);
    auto* fore = place(named(new ColourButton(f11), QStringLiteral("Command9_1")), 3285, 255, 1275, 300);
    label(f11, QStringLiteral("Label9"), QStringLiteral("フォントオプション："), 525, 930);
    auto* combo3 = list(f11, QStringLiteral("Combo3"), 2055, 885, 3765, 300);
    combo3->addItems({QStringLiteral("ゴシック体"), QStringLiteral("明朝体"), QStringLiteral("漢字はゴシック、それ以外は明朝"),
                      QStringLiteral("漢字は明朝、それ以外はゴシック"), QStringLiteral("英数字はゴシック、それ以外は明朝")});
    combo3->setCurrentIndex(-1);
    auto* check4 = check(f11, QStringLiteral("Check4"), QStringLiteral("太字（表示の不具合はサポート対象外）"), 2175, 1320, 3600, 210);

    auto* f12 = frame(p, QStringLiteral("Frame12"),
                      QStringLiteral("「次は」の表示設定(データの最初は「次は」は表示されません)"), 330, 2370, 7485, 2040);
    label(f12, QStringLiteral("Label17"), QStringLiteral("「次は」表示オプション："), 330, 330);
    auto* combo6 = list(f12, QStringLiteral("Combo6"), 2160, 300, 4095, 300);
    combo6->addItems({QStringLiteral("「次は」表示なし"), QStringLiteral("「次は」を表示（「は」が小さい）"),
                      QStringLiteral("「次は」を表示（同じ大きさ）")});
    combo6->setCurrentIndex(-1);
    label(f12, QStringLiteral("Label8_2"), QStringLiteral("「次は」の文字色："), 2160, 810);
    auto* nextColour = place(named(new ColourButton(f12), QStringLiteral("Command9_2")), 3570, 750, 1275, 300);
    label(f12, QStringLiteral("Label16"), QStringLiteral("フォントオプション："), 615, 1215);
    auto* combo5 = list(f12, QStringLiteral("Combo5"), 2145, 1170, 3765, 300);
    combo5->addItems({QStringLiteral("すべてゴシック体"), QStringLiteral("「は」だけ明朝体"), QStringLiteral("すべて明朝体"),
                      QStringLiteral("「は」だけゴシック体")});
    combo5->setCurrentIndex(-1);
    auto* check5 = check(f12, QStringLiteral("Check5"), QStringLiteral("太字（表示の不具合はサポート対象外）"), 2175, 1605, 3600, 210);

    for (ColourButton* b : {back, fore, nextColour})
        connect(b, &QPushButton::clicked, this, [this, b] { GetBtnColor(b); });

    bindColour(33, back, FIELD(StopNameBackColor));
    bindColour(34, fore, FIELD(StopNameForeColor));
    bindList(35, combo3, FIELD(StopNameFontMode));
    bindCheck(36, check4, FIELD(StopNameBold));
    bindList(37, combo6, FIELD(NextIsMode));
    bindColour(38, nextColour, FIELD(NextIsColor));
    bindList(39, combo5, FIELD(NextIsFontMode));
    bindCheck(40, check5, FIELD(NextIsBold));
}

void OptionsDialog::buildPage4(QWidget* p) {
    std::array<QLineEdit*, 11> sound{};
    auto soundRow = [&](QWidget* parent, int i, int tl, int tt, int tw, int bl, int bt) {
        auto* t = textBox(parent, idx("txtSelectSound", i), tl, tt, tw, 285);
        auto* b = button(parent, idx("cmdSelectSound", i), kDots, bl, bt, 420, 300);
        sound[static_cast<size_t>(i)] = t;
        connect(b, &QPushButton::clicked, this, [this, t] {
            pickFile(t, filterText({"Waveサウンド(*.wav)", "*.wav", "MIDIサウンド(*.mid)", "*.mid"}),
                     QStringLiteral("サウンドの選択"));
        });
    };
    label(p, QStringLiteral("Label1_0"), QStringLiteral("系統設定時のサウンド："), 225, 315);
    soundRow(p, 0, 2070, 285, 5385, 7500, 270);
    label(p, QStringLiteral("Label1_1"), QStringLiteral("リセット時のサウンド："), 255, 720);
    soundRow(p, 1, 2070, 675, 5385, 7500, 660);

    Option5_[1] = button(p, QStringLiteral("Option5_1"), QStringLiteral("送り・戻し時のサウンド..."), 210, 1080, 2655, 375);
    Option5_[0] = button(p, QStringLiteral("Option5_0"), QStringLiteral("放送前のサウンド..."), 2865, 1080, 2655, 375);
    for (int i = 0; i < 2; ++i) {
        Option5_[static_cast<size_t>(i)]->setCheckable(true);
        Option5_[static_cast<size_t>(i)]->setAutoExclusive(true);
        connect(Option5_[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { showSoundPage(i); });
    }

    // Sub-page 1: stepping sounds.
    auto* f21 = Frame2_[1] = frame(p, QStringLiteral("Frame2_1"), QStringLiteral("送り・戻し時のサウンド"), 180, 1530, 7725, 2925);
    auto* f8 = frame(f21, QStringLiteral("Frame8"), QStringLiteral("再生方法"), 165, 225, 7380, 660);
    auto* o60 = option(f8, QStringLiteral("Option6_0"), QStringLiteral("同期再生(サウンドが完全に再生された後で運賃切り替え)"), 180, 210, 3690, 405);
    auto* o61 = option(f8, QStringLiteral("Option6_1"), QStringLiteral("非同期再生(サウンドを再生しながら運賃切り替え)"), 4065, 210, 3120, 390);
    auto* o20 = option(f21, QStringLiteral("Option2_0"), QStringLiteral("常に右記のサウンドを鳴らす"), 165, 1020, 2520, 210);
    soundRow(f21, 7, 2625, 945, 4575, 7230, 930);
    auto* o21 = option(f21, QStringLiteral("Option2_1"),
                       QStringLiteral("運賃データ(*.hy3)の特定の列のデータから判断して、以下の指定したサウンドを鳴らす（指定した列のデータの内容が1～3以外の場合はサウンドは鳴りません）"),
                       165, 1275, 7335, 450);
    place(named(new AroundLabel(QStringLiteral("運賃データの                        　　　　　　　　　列目                     のデータが、"), f21),
                QStringLiteral("Label1_2")),
          165, 1800, 1320, 975);
    auto* combo1 = list(f21, QStringLiteral("Combo1"), 240, 2115, 840, 300);
    combo1->raise();
    stepColumnLists_[0] = combo1;
    const int ys[3] = {1770, 2145, 2520};
    for (int k = 0; k < 3; ++k) {
        label(f21, idx("Label1", 3 + k), QStringLiteral("「%1」の場合").arg(k + 1), 1605, 1815 + k * 375 - (k == 2 ? 15 : 0));
        soundRow(f21, 8 + k, 2520, ys[k], 4575, 7185, ys[k]);
    }

    // Sub-page 0: the sound before an announcement.
    auto* f20 = Frame2_[0] = frame(p, QStringLiteral("Frame2_0"),
                                   QStringLiteral("放送前のサウンド：※音声合成放送機能が有効でない場合は以下の設定は意味を持ちません。"),
                                   180, 1530, 7725, 2925);
    auto* f9 = frame(f20, QStringLiteral("Frame9"), QStringLiteral("再生方法"), 255, 240, 7290, 720);
    auto* o70 = option(f9, QStringLiteral("Option7_0"), QStringLiteral("同期再生(サウンドが完全に再生された後で放送開始)"), 195, 225, 3600, 405);
    auto* o71 = option(f9, QStringLiteral("Option7_1"), QStringLiteral("非同期再生(サウンドを再生しながら放送開始)"), 4005, 225, 3135, 420);
    auto* o22 = option(f20, QStringLiteral("Option2_2"), QStringLiteral("常に右記のサウンドを鳴らす"), 120, 1095, 2520, 210);
    soundRow(f20, 3, 2580, 1020, 4575, 7185, 1005);
    auto* o23 = option(f20, QStringLiteral("Option2_3"),
                       QStringLiteral("放送データ(*.Tp.csv)内のフラグから判断して、以下の指定したサウンドを鳴らす（フラグの内容が1～3以外の場合はサウンドは鳴りません）"),
                       120, 1395, 7410, 375);
    const int ys0[3] = {1845, 2175, 2520};
    const int ly0[3] = {1905, 2235, 2565};
    for (int k = 0; k < 3; ++k) {
        label(f20, idx("Label1", 9 + k), QStringLiteral("「%1」の場合").arg(k + 1), 105, ly0[k]);
        soundRow(f20, 4 + k, 1005, ys0[k], 6135, 7185, ys0[k]);
    }
    label(p, QStringLiteral("Label1_7"),
          QStringLiteral("「放送前のサウンド」再生時は、停名のスクロールが停止することがありますので、あらかじめご了承ください。"),
          255, 4500, 6240, 450, true);

    exclusive(this, {Option5_[0], Option5_[1]});
    exclusive(this, {o60, o61});
    exclusive(this, {o20, o21});
    exclusive(this, {o70, o71});
    exclusive(this, {o22, o23});

    bindText(41, sound[0], FIELD(RouteSetSound));
    bindText(42, sound[1], FIELD(ResetSound));
    bindOption(43, o20, FIELD(StepSoundAlways));
    bindOption(44, o21, FIELD(StepSoundByColumn));
    bindOption(45, o60, FIELD(StepSoundSync));
    bindOption(46, o61, FIELD(StepSoundAsync));
    bindText(47, sound[7], FIELD(StepSound));
    bindList(48, combo1, FIELD(StepSoundColumn));
    bindText(49, sound[8], FIELD(StepSound1));
    bindText(50, sound[9], FIELD(StepSound2));
    bindText(51, sound[10], FIELD(StepSound3));
    bindOption(52, o22, FIELD(PreAnnounceAlways));
    bindOption(53, o23, FIELD(PreAnnounceByFlag));
    bindOption(54, o70, FIELD(PreAnnounceSync));
    bindOption(55, o71, FIELD(PreAnnounceAsync));
    bindText(56, sound[3], FIELD(PreAnnounceSound));
    bindText(57, sound[4], FIELD(PreAnnounceSound1));
    bindText(58, sound[5], FIELD(PreAnnounceSound2));
    bindText(59, sound[6], FIELD(PreAnnounceSound3));
}

void OptionsDialog::buildPage5(QWidget* p) {
    chkUseSeiriPrev_ = check(p, QStringLiteral("chkUseSeiriPrev"), QStringLiteral("整理券プレビュー機能を使用する"), 330, 225, 3210, 285);
    Frame10_ = frame(p, QStringLiteral("Frame10"), QStringLiteral("整理券プラグイン設定"), 150, 540, 7740, 2640);
    label(Frame10_, QStringLiteral("Label2"),
          QStringLiteral("整理券プラグイン（整理券プレビューを使用しない場合は、何も入れないでください）："), 210, 270, 6345, 210);
    txtSeiriPlgDir_ = textBox(Frame10_, QStringLiteral("txtSeiriPlgDir"), 225, 465, 6225, 300);
    auto* choose = button(Frame10_, QStringLiteral("Command1"), kDots, 6465, 465, 525, 300);
    // The clear button shows a cross.
    auto* clear = button(Frame10_, QStringLiteral("Command11"), QStringLiteral("×"), 7035, 465, 525, 300);
    label(Frame10_, QStringLiteral("Label11"), QStringLiteral("上記プラグインのプロパティ："), 195, 810, 2730, 210);
    List1_ = place(named(new QListWidget(Frame10_), QStringLiteral("List1")), 90, 1020, 4515, 1500);
    label(Frame10_, QStringLiteral("Label13"), QStringLiteral("上記プラグインの特記事項："), 4665, 810, 2820, 210);
    txtPlginComment_ = place(named(new QPlainTextEdit(Frame10_), QStringLiteral("txtPlginComment")), 4665, 1005, 2955, 1515);
    txtPlginComment_->setReadOnly(true);
    txtPlginComment_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette gp = txtPlginComment_->palette();
    gp.setColor(QPalette::Base, toQColor(0x00C0C0C0));
    txtPlginComment_->setPalette(gp);

    Frame7_ = frame(p, QStringLiteral("Frame7"),
                    QStringLiteral("日付の設定（整理券プラグインが日付の印字をサポートしているときに有効）"), 150, 3285, 7740, 1635);
    auto* d0 = option(Frame7_, QStringLiteral("Option4_0"),
                      QStringLiteral("システムの日付を使用（整理券印字と同時に日付を更新、デフォルト）"), 240, 240, 5850, 240);
    auto* d1 = option(Frame7_, QStringLiteral("Option4_1"),
                      QStringLiteral("システムの日付を使用（系統設定した時点の日付を保持）"), 240, 555, 5655, 240);
    label(Frame7_, QStringLiteral("Label14"),
          QStringLiteral("系統設定した際の日付が保持され、日付が途中で変わっても次回系統設定するまで整理券の日付変更を行いません。"),
          540, 810, 6945, 375, true);
    auto* d2 = option(Frame7_, QStringLiteral("Option4_2"), QStringLiteral("右記の日付に固定"), 240, 1275, 1995, 240);
    Label10_ = label(Frame7_, QStringLiteral("Label10"), QString(), 2235, 1260, 1335, 285);
    Label10_->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label10_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* pickDate = button(Frame7_, QStringLiteral("Command7"), QStringLiteral("日付選択..."), 3630, 1245, 1170, 315);

    for (QGroupBox* f : {Frame10_, Frame7_}) {
        f->setVisible(false);
        f->setEnabled(false);
    }
    connect(chkUseSeiriPrev_, &QCheckBox::toggled, this, [this] { applyPreviewFrames(); });
    connect(choose, &QPushButton::clicked, this, [this] { choosePlugin(); });
    // The company list and the preview size stay: the panel keeps drawing with what it has.
    connect(clear, &QPushButton::clicked, this, [this] {
        txtSeiriPlgDir_->clear();
        List1_->clear();
        txtPlginComment_->clear();
    });
    connect(pickDate, &QPushButton::clicked, this, [this] {
        int y = 0, m = 0, d = 0;
        if (!pickers_.chooseDate || !pickers_.chooseDate(this, y, m, d)) return;
        Label10_->setText(QStringLiteral("%1/%2/%3").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0')));
        s_.TicketFixedDate = Label10_->text();
    });

    exclusive(this, {d0, d1, d2});

    bindCheck(60, chkUseSeiriPrev_, FIELD(UseTicketPreview));
    bindText(61, txtSeiriPlgDir_, FIELD(TicketPluginPath));
    bindOption(62, d0, FIELD(TicketDateMode[0]));
    bindOption(63, d1, FIELD(TicketDateMode[1]));
    bindOption(64, d2, FIELD(TicketDateMode[2]));
    bindLabel(65, Label10_, FIELD(TicketFixedDate));
}

void OptionsDialog::applyPreviewFrames() {
    const bool on = chkUseSeiriPrev_->isChecked();
    Frame10_->setVisible(on);
    Frame10_->setEnabled(on);
    Frame7_->setVisible(on);
    Frame7_->setEnabled(on);
}

int OptionsDialog::loadPlugin(const QString& path) {
    if (path.isEmpty()) return 0;
    qxp::TicketPluginInfo info{};
    if (qxp::QX4_GetPlgInfo(path, info) == 0) return 0;
    qxp::QX4_SetPlgComment(path, txtPlginComment_);
    List1_->clear();
    List1_->addItems(qxp::capabilityLines(info));
    panel_.setPreviewSize(info.PreviewWidth, info.PreviewHeight);
    if (info.CompanyCount > 0) panel_.addCompanies(path);
    return 2;
}

void OptionsDialog::choosePlugin() {
    if (!pickers_.fileDlg) return;
    const QString path =
        pickers_.fileDlg(this, filterText({"整理券プラグイン(*.4SP)", "*.4SP"}), QStringLiteral("プラグインの選択"));
    if (path.isEmpty() || !fitsSettingsFile(path)) return;
    // Only a file that reads as a plug-in replaces the company list: after a wrong file the plug-in
    // still named on the page keeps its names.
    qxp::TicketPluginInfo probe{};
    const bool usable = qxp::QX4_GetPlgInfo(path, probe) != 0;
    if (usable) {
        panel_.clearCompanies();
    }
    if (!usable || SetPlgin(path) != 2) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("プラグインロードエラー"),
                        QStringLiteral("指定したファイルはプラグインでないか、内容が不正です"), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("msgPluginLoadError"));
        qxp::runDialog(box);
        return;
    }
    txtSeiriPlgDir_->setText(path);
}

void OptionsDialog::AddComboItem() {
    const char* entries[12] = {"1,2,3... 50 （既定の表示）", "0,1,2... 49", "「なし」、1,2... 49", "「なし」、2,3... 50",
                               "「無券」、1,2... 49", "「無券」、2,3... 50", "「券なし」、1,2... 49", "「券なし」、2,3... 50",
                               "「券無し」、1,2... 49", "「券無し」、2,3... 50", "(無地)、1,2... 49", "(無地)、2,3... 50"};
    Combo2_->clear();
    for (const char* e : entries) Combo2_->addItem(QString::fromUtf8(e));
    Combo2_->setCurrentIndex(0);
}

// --- bindings --------------------------------------------------------------------------------

void OptionsDialog::bindText(int row, QLineEdit* e, QString& (*field)(SettingsRecord&)) {
    rows_[static_cast<size_t>(row)] = {
        [this, field](const SettingsRecord& from) { field(s_) = field(const_cast<SettingsRecord&>(from)); },
        [this, e, field] { e->setText(field(s_)); },
        [this, e, field] { field(s_) = e->text(); }};
    connect(e, &QLineEdit::textChanged, this, [this, e, field] { field(s_) = e->text(); });
}

void OptionsDialog::bindLabel(int row, QLabel* l, QString& (*field)(SettingsRecord&)) {
    rows_[static_cast<size_t>(row)] = {
        [this, field](const SettingsRecord& from) { field(s_) = field(const_cast<SettingsRecord&>(from)); },
        [this, l, field] { l->setText(field(s_)); },
        [this, l, field] { field(s_) = l->text(); }};
}

void OptionsDialog::bindCheck(int row, QCheckBox* c, std::int16_t& (*field)(SettingsRecord&)) {
    rows_[static_cast<size_t>(row)] = {
        [this, field](const SettingsRecord& from) { field(s_) = field(const_cast<SettingsRecord&>(from)); },
        [this, c, field] { c->setChecked(field(s_) != 0); },
        [this, c, field] { field(s_) = c->isChecked() ? 1 : 0; }};
    connect(c, &QCheckBox::toggled, this, [this, field](bool on) { field(s_) = on ? 1 : 0; });
}

void OptionsDialog::bindOption(int row, QRadioButton* o, std::int16_t& (*field)(SettingsRecord&)) {
    rows_[static_cast<size_t>(row)] = {
        [this, field](const SettingsRecord& from) { field(s_) = field(const_cast<SettingsRecord&>(from)); },
        // Only a -1 moves the selection: a group never ends with none selected.
        [this, o, field] {
            if (field(s_) != 0) o->setChecked(true);
        },
        [this, o, field] { field(s_) = o->isChecked() ? -1 : 0; }};
    connect(o, &QRadioButton::toggled, this, [this, field](bool on) { field(s_) = on ? -1 : 0; });
}

void OptionsDialog::bindList(int row, QComboBox* c, std::int16_t& (*field)(SettingsRecord&)) {
    rows_[static_cast<size_t>(row)] = {
        [this, field](const SettingsRecord& from) { field(s_) = field(const_cast<SettingsRecord&>(from)); },
        [this, c, field] {
            const int i = field(s_);
            c->setCurrentIndex(i >= 0 && i < c->count() ? i : -1);
        },
        [this, c, field] { field(s_) = static_cast<std::int16_t>(c->currentIndex()); }};
    connect(c, &QComboBox::currentIndexChanged, this,
            [this, field](int i) { field(s_) = static_cast<std::int16_t>(i); });
}

void OptionsDialog::bindColour(int row, ColourButton* b, Colour& (*field)(SettingsRecord&)) {
    rows_[static_cast<size_t>(row)] = {
        [this, field](const SettingsRecord& from) { field(s_) = field(const_cast<SettingsRecord&>(from)); },
        [this, b, field] { b->setColour(field(s_)); },
        [this, b, field] { field(s_) = b->colour(); }};
    connect(b, &ColourButton::colourChanged, this, [this, field](Colour c) { field(s_) = c; });
}

void OptionsDialog::loadRows(const SettingsRecord& from, int first, int last) {
    // Copy the whole block first: the controls' own change handlers write back into the record.
    const SettingsRecord source = from;
    for (int r = first; r <= last; ++r) rows_[static_cast<size_t>(r)].copyIn(source);
    for (int r = first; r <= last; ++r) rows_[static_cast<size_t>(r)].toControl();
    // What the controls took is what the record holds (a group never ends with no selection).
    for (int r = first; r <= last; ++r) rows_[static_cast<size_t>(r)].fromControl();
}

// --- methods ---------------------------------------------------------------------------------

SettingsRecord OptionsDialog::GetOptionInfo() {
    for (int r = 1; r <= SettingsRecord::kRowCount; ++r) rows_[static_cast<size_t>(r)].fromControl();
    return s_;
}

void OptionsDialog::SetOptionInfo(const SettingsRecord& in) {
    const SettingsRecord s = in;  // in may be the live record itself
    loadRows(s, 1, 19);
    backlight_.applyPressed();
    loadRows(s, 20, 32);
    updatePreviewDigit();
    loadRows(s, 33, 40);
    loadRows(s, 41, 59);
    loadRows(s, 60, 65);
    if (SetPlgin) SetPlgin(s_.TicketPluginPath);
}

void OptionsDialog::SetProp() { fb::SetProp(s_, board_, backlight_); }

QString OptionsDialog::GetPathString() {
    return pickers_.folderDlg ? pickers_.folderDlg(this, QStringLiteral("フォルダーを選択してください")) : QString();
}

void OptionsDialog::GetBtnColor(ColourButton* button) {
    Colour c = button->colour();
    CustomColorTable custom = customColors_;
    if (!pickers_.chooseColor || !pickers_.chooseColor(this, c, custom)) return;
    customColors_ = custom;
    button->setColour(c);
}

void OptionsDialog::pickFile(QLineEdit* target, const QString& filter, const QString& title) {
    if (!pickers_.fileDlg) return;
    const QString path = pickers_.fileDlg(this, filter, title);
    if (!path.isEmpty() && fitsSettingsFile(path)) target->setText(path);
}

bool OptionsDialog::fitsSettingsFile(const QString& path) {
    // The settings file holds CP932 only: such a name would come back as "?" at the next start.
    const cp932::Encoded e = cp932::encode(path);
    if (e.badIndex < 0) return true;
    if (pickers_.tell)
        pickers_.tell(this, QStringLiteral("「%1」の文字を含む名前は設定ファイルに保存できません。別の場所を選んでください。")
                                .arg(e.badChar));
    return false;
}

void OptionsDialog::updatePreviewDigit() {
    M_Degit1_->setBackColor(Command8_[0]->colour());
    M_Degit1_->setBaseForeColor(Command8_[1]->colour());
    M_Degit1_->setDegitForeColor(Command8_[2]->colour());
}

}  // namespace fb

#undef FIELD
