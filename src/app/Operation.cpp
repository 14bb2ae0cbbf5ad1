/*
 * Joins the control panel's widgets, the board, the route logic and the announcement tape. Clicks
 * are passed to the route controller or the tape; the route controller writes back through two
 * ports, one for the board and one for the panel, and the tape asks for a fare step through a
 * callback that ends in the same step call as the panel's buttons. The constructor's order
 * matters: the tape must exist before the panel port that refers to it, and both before the route
 * controller.
 */
#include "app/Operation.h"

#include "base/Wait.h"
#include "board/BoardWindow.h"
#include "panel/ControlPanel.h"
#include "ticket/TicketPlugin.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace fb {

// Board -------------------------------------------------------------------------------------------

void Form1RoutePort::setCellValue(int cell, const QVariant& value) {
    // Cells count from 1; a number outside 1 to kFareCells is ignored without a word.
    if (cell >= 1 && cell <= kFareCells) b_.Degit(cell)->setValue(value);
}

void Form1RoutePort::resetCell(int cell, bool lit) {
    if (cell >= 1 && cell <= kFareCells) b_.Degit(cell)->ResetDegit(lit);
}

std::int16_t Form1RoutePort::tsugiwaMode() const { return b_.ChimeiCtl()->TsugiwaMode(); }
void Form1RoutePort::setTsugiwaMode(std::int16_t mode) { b_.ChimeiCtl()->setTsugiwaMode(mode); }
void Form1RoutePort::setChimei(const QString& text) { b_.ChimeiCtl()->SetChimei(text); }

void Form1RoutePort::stopClock() {
    b_.Timer1()->stop();
    for (int i = 0; i < 2; ++i) b_.TimeDegit(i)->setValue(QString());
}

// The first of the two clock cells decides for both; if it is hidden, the timer stays as it is.
void Form1RoutePort::restartClockIfShown() {
    // The cell's own visibility, whether or not the board window is on screen at the moment.
    if (b_.TimeDegit(0)->isVisibleTo(&b_)) b_.Timer1()->start();
}

// Panel -------------------------------------------------------------------------------------------

bool FrmCtlRoutePort::lateNight() const { return p_.Check2()->isChecked(); }
std::int16_t FrmCtlRoutePort::companyIndex() const { return static_cast<std::int16_t>(p_.Combo1()->currentIndex()); }

void FrmCtlRoutePort::setSteppingEnabled() {
    p_.Command2(0)->setEnabled(true);
    p_.Command2(1)->setEnabled(true);
    p_.Check1()->setEnabled(true);
}

// Unlocking alone does not bring the tape back: its group is enabled only if tapeEnabled holds as
// well. The group is set through the tape and not on the widget, because mirrorTapeGroup() copies
// the tape's state over the widget.
void FrmCtlRoutePort::setLocked(bool locked, bool tapeEnabled) {
    p_.Frame1(0)->setEnabled(!locked);
    p_.Frame1(1)->setEnabled(!locked);
    p_.Command2(0)->setEnabled(!locked);
    p_.Command2(1)->setEnabled(!locked);
    p_.Frame6()->setEnabled(!locked);
    tape_.setGroupEnabled(!locked && tapeEnabled);
}

void FrmCtlRoutePort::clearPreview() {
    // Painting changes this local image only, so it has to be handed back to the panel at the end.
    // A null image means there is nothing to paint on.
    QImage img = p_.previewImage();
    if (img.isNull()) return;
    img.fill(Qt::white);
    p_.setPreviewImage(img);
}

// Draws onto the picture as it stands; wiping it first is left to clearPreview().
void FrmCtlRoutePort::drawPreview(const TicketDrawArgs& a) {
    QImage img = p_.previewImage();
    if (img.isNull()) return;
    qxp::QX4_DrawSeiriken(a.pluginPath, &img, a.stopName, a.dateText, a.timeText, a.routeNumber, a.ticketNumber, a.row,
                          a.companyIndex);
    p_.setPreviewImage(img);
}

// Operation ---------------------------------------------------------------------------------------

class Operation::SoundAdapter final : public TapeSoundPlayer {
public:
    explicit SoundAdapter(std::function<void(const QString&, const QString&, bool)> play) : play_(std::move(play)) {}
    // The callback returns nothing, so success is reported in every case, even when no callback is
    // set.
    bool PlaySnd(const QString& path, const QString& channel, bool synchronous) override {
        if (play_) play_(path, channel, synchronous);
        return true;
    }

private:
    std::function<void(const QString&, const QString&, bool)> play_;
};

Operation::Operation(FareTable& fares, SettingsRecord& settings, board::BoardWindow& board, panel::ControlPanel& panel,
                     MessageSink& messages, OperationServices services, QObject* parent)
    : QObject(parent), fares_(fares), settings_(settings), board_(board), panel_(panel),
      services_(std::move(services)), boardPort_(board) {
    // The callback is copied, not moved, since the route's services take the same one further
    // down. The tape gets a bare pointer to the adapter, which therefore lives in a member.
    sound_ = std::make_unique<SoundAdapter>(services_.playSound);
    AnnouncementTape::Deps deps;
    deps.settings = &settings_;
    deps.sound = sound_.get();
    // The cast makes the values of TapeStep the indices of Command2: 1 steps forward, 0 back.
    // route_ does not exist yet at this point, so the tape must not call this before the
    // constructor has built it.
    deps.step = [this](TapeStep s) { Command2_Click(static_cast<int>(s)); };
    deps.createEngine = services_.createSpeech;
    tape_ = std::make_unique<AnnouncementTape>(std::move(deps));
    panelPort_ = std::make_unique<FrmCtlRoutePort>(panel_, *tape_);

    RouteServices rs;
    rs.playSound = services_.playSound;
    rs.loadTape = [this](const QString& folder, const QString& number) { tape_->LoadTapeData(folder, number); };
    rs.tapeAvailable = [this] { return tape_->TapeAvailable(); };
    // Through the gate, a close request during a wait or a flush waits for the routine to end.
    const auto gated = [gate = services_.waits](const std::function<void()>& f) {
        if (gate)
            gate->run(f);
        else
            f();
    };
    // A wait supplied by the services replaces the built-in one and does not go through the gate
    // here.
    rs.wait = services_.wait ? services_.wait : [gated](int ms) { gated([ms] { platform::waitFor(ms); }); };
    rs.flushEvents = [gated] {
        // Painting and timers run, but clicks and keys stay queued, so this flush cannot start a
        // second press in the middle of a routine.
        gated([] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    };
    route_ = std::make_unique<RouteController>(fares_, settings_, boardPort_, *panelPort_, messages, std::move(rs));

    // The signal tells only of changes from here on, so the tape's present state is copied once by
    // hand after connecting.
    connect(tape_.get(), &AnnouncementTape::groupStateChanged, this, &Operation::mirrorTapeGroup);
    connectControls();
    mirrorTapeGroup();
    // The settings button restarts the stop name through the route, which knows the first-row rule.
    panel_.hooks.showCurrentStop = [this] { route_->showCurrentStop(); };
}

Operation::~Operation() = default;

void Operation::connectControls() {
    for (int i = 0; i < 2; ++i) {
        connect(panel_.Command1(i), &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        connect(panel_.Command2(i), &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        connect(panel_.HScroll1(i), &QScrollBar::valueChanged, this, [this, i] { HScroll1_Change(i); });
        panel_.Frame1(i)->installEventFilter(this);
    }
    for (int i = 0; i < 12; ++i)
        connect(panel_.CommandButton1(i), &QPushButton::clicked, this, [this, i] { CommandButton1_Click(i); });
    for (int i = 0; i < 5; ++i)
        connect(panel_.List2(i), &QListWidget::itemClicked, this, [this] { route_->routeListClicked(); });
    for (int i = 0; i < 3; ++i)
        connect(panel_.List3(i), &QListWidget::itemClicked, this, [this] { route_->sectionListClicked(); });
    connect(panel_.Check1(), &QPushButton::clicked, this, &Operation::Check1_Click);
    connect(panel_.cmdTapeNext(), &QPushButton::clicked, this, [this] { tape_->cmdTapeNextClick(); });
    connect(panel_.cmdTapeBack(), &QPushButton::clicked, this, [this] { tape_->cmdTapeBackClick(); });
    connect(panel_.cmdTapeStop(), &QPushButton::clicked, this, [this] { tape_->cmdTapeStopClick(); });
    connect(panel_.cmdTapeSet(), &QPushButton::clicked, this, [this] { tape_->cmdTapeSetClick(&panel_); });
}

// The two frames are watched through this filter for a double click, which switches that frame's
// entry panel. The event is not swallowed: it goes on to the base class like the others.
bool Operation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 2; ++i)
            if (watched == panel_.Frame1(i)) panel_.SwitchEntryPanel(i);
    }
    return QObject::eventFilter(watched, event);
}

void Operation::mirrorTapeGroup() {
    const TapeGroupState s = tape_->groupState();
    panel_.grpM_Tape()->setTitle(s.caption);
    panel_.grpM_Tape()->setEnabled(s.groupEnabled);
    for (QPushButton* b : {panel_.cmdTapeNext(), panel_.cmdTapeBack(), panel_.cmdTapeStop(), panel_.cmdTapeSet()})
        b->setEnabled(s.buttonsEnabled);
}

// Index 1 takes the texts built up on the keypad; index 0 joins the chosen items of the lists in
// order, five for the route and three for the section. Gaps close up: items 1, none, 2, none, 5
// give the route text 125, with no placeholder for the empty lists.
void Operation::Command1_Click(int index) {
    QString routeText, sectionText;
    if (index == 1) {
        routeText = panel_.Label2(0)->text();
        sectionText = panel_.Label2(2)->text();
    } else if (index == 0) {
        // A list with no chosen item contributes nothing.
        for (int i = 0; i < 5; ++i)
            if (auto* it = panel_.List2(i)->currentItem(); it && panel_.List2(i)->ListIndex() >= 0) routeText += it->text();
        for (int i = 0; i < 3; ++i)
            if (auto* it = panel_.List3(i)->currentItem(); it && panel_.List3(i)->ListIndex() >= 0) sectionText += it->text();
    } else {
        return;
    }
    route_->setRoute(routeText, sectionText);
}

// The keypad's entry is kept by the route controller; the labels are refreshed after each key
// because Command1_Click(1) reads the route and section from them.
void Operation::CommandButton1_Click(int index) {
    route_->keypadPressed(index);
    showKeypad();
}

void Operation::showKeypad() {
    panel_.Label2(0)->setText(route_->keypad().routeDisplay);
    panel_.Label2(2)->setText(route_->keypad().sectionDisplay);
}

void Operation::Command2_Click(int index) { route_->step(index); }

// A checkable button has already toggled when clicked arrives, so isChecked() gives the new state.
void Operation::Check1_Click() { route_->setDisplayClear(panel_.Check1()->isChecked()); }

// Only the moved bar's label changes, but both values go to the board each time: bar 0 as the
// speed, narrowed to 16 bits, and bar 1 as the wait before scrolling.
void Operation::HScroll1_Change(int index) {
    panel_.Label1(index)->setText(QString::number(panel_.HScroll1(index)->value()));
    board_.ChimeiCtl()->setSpeed(static_cast<qint16>(panel_.HScroll1(0)->value()));
    board_.ChimeiCtl()->setScrollStartWait(panel_.HScroll1(1)->value());
}

}  // namespace fb
