/*
 * Shows a run and takes the user's choices for it: source, speed, day, trip, and the start, pause
 * and stop buttons. The page decides nothing about the run itself: choices leave as signals, and
 * the show functions write the state they are handed into the widgets. What is shown must not come
 * back as a choice, so these functions either block a widget's signals or rely on signals that
 * only user action sends. Stop rows count from 1 throughout, with 0 for none, while trips are
 * known by their index from 0. showStops has to come before the showStatus that is to mark a row
 * in the new list.
 */
#include "console/RunPage.h"

#include "run/SourceChoice.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fb::console {

namespace {

// Real time is a special value among the speeds and not a factor, so it is told apart before the
// number is put into the text.
QString speedText(int speed) {
    return speed == run::kRealTime ? QStringLiteral("実時刻") : QStringLiteral("×%1").arg(speed);
}

// A route without times has no clock to follow: 実時刻 runs it at ×1.
int speedRun(int speed, bool fixed) { return fixed && speed == run::kRealTime ? 1 : speed; }

// The speed named is the one the run really has: on a route without times a saved real-time choice
// reads ×1, as speedRun turns it into 1.
QString phaseText(const run::RunStatus& s, bool fixed) {
    using P = run::RunStatus::Phase;
    const QString speed = speedText(speedRun(s.speed, fixed));
    switch (s.phase) {
    case P::Idle: return QStringLiteral("停止中");
    case P::Running:
        // Waiting is not a phase of its own but a flag within Running, so Start and Pause behave
        // the same while the bus waits for its departure.
        return s.waiting ? QStringLiteral("発車待ち (%1)").arg(speed) : QStringLiteral("運行中 (%1)").arg(speed);
    case P::Paused: return QStringLiteral("一時停止中");
    case P::Held: return QStringLiteral("設定中・表示消去中のため待っています");
    case P::Ended: return QStringLiteral("終点に着きました");
    }
    return {};
}

QString nextText(run::RunStatus::Next n) {
    switch (n) {
    case run::RunStatus::Next::Departure: return QStringLiteral("次の発車まで");
    case run::RunStatus::Next::Announcement: return QStringLiteral("次の放送まで");
    case run::RunStatus::Next::Arrival: return QStringLiteral("終点到着まで");
    case run::RunStatus::Next::None: break;
    }
    return {};
}

}  // namespace

// The route's stops as dots on a line, a window of them around the bus, the bus as a marker
// between the stop it left and the one it heads for.
class RouteStrip final : public QWidget {
public:
    explicit RouteStrip(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("runStrip"));
        setMinimumHeight(fontMetrics().lineSpacing() * 3 + 24);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Takes the row the bus is heading for, counted from 1, and how far it has come from the stop
    // before. The clamp keeps the marker between those two stops. The name hides QWidget::show()
    // for calls through this type.
    void show(const QStringList& stops, int row, double progress) {
        stops_ = stops;
        row_ = row;
        progress_ = std::clamp(progress, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int n = static_cast<int>(stops_.size());
        // Leaves before the window is worked out: with no stops there would be no first stop to
        // read.
        if (n == 0) return;
        // Up to seven stops: two behind the bus, the one ahead and those after it.
        constexpr int kShown = 7;
        // With 20 stops and row 10 the window is 8 to 14; at row 19 the upper limit of 14 holds it
        // at 14 to 20, so that the strip stays full near the end. The inner max keeps the upper
        // limit from falling below 1 on short routes, as std::clamp needs its limits in order.
        const int first = std::clamp(row_ - 2, 1, std::max(1, n - kShown + 1));
        const int last = std::min(n, first + kShown - 1);
        const int y = 14;
        const double left = 16, right = width() - 16;
        // A single stop has no neighbour to be measured against: the gap is then 0, which avoids a
        // division by zero and puts the stop at the left end. A width of 632 with seven stops
        // gives (616 - 16) / 6 = 100.
        const double gap = last > first ? (right - left) / (last - first) : 0;
        // Takes a fractional row, so that the bus can be placed between two stops with the same
        // formula as the dots.
        auto xOf = [&](double r) { return left + (r - first) * gap; };
        p.setPen(QPen(palette().color(QPalette::Mid), 3));
        p.drawLine(QPointF(left, y), QPointF(right, y));
        const QFontMetrics fm(font());
        for (int r = first; r <= last; ++r) {
            const bool next = r == row_;
            p.setPen(QPen(palette().color(QPalette::WindowText), 1.5));
            p.setBrush(next ? QColor(0xff, 0xb0, 0x00) : palette().color(QPalette::Base));
            p.drawEllipse(QPointF(xOf(r), y), 5, 5);
            // A name may take about one gap but is given some 56 pixels even when the stops stand
            // closer; the two lines leave room for that, because neighbours on one line are two
            // gaps apart.
            const QString name =
                fm.elidedText(stops_[r - 1], Qt::ElideRight, static_cast<int>(std::max(gap, 60.0)) - 4);
            // Names alternate on two lines, so that neighbours do not overlap.
            const int line = (r - first) % 2;
            QRectF box(xOf(r) - gap / 2 - 20, y + 10 + line * fm.lineSpacing(), gap + 40, fm.lineSpacing());
            // The names at the ends stay inside the strip.
            Qt::Alignment align = Qt::AlignHCenter;
            // At a gap of 100 the first stop's box would begin at 16 - 50 - 20 = -54. It is moved
            // to 0 and its text set flush left, so the name begins at the edge and is not centred
            // in the moved box.
            if (box.left() < 0) {
                box.moveLeft(0);
                align = Qt::AlignLeft;
            } else if (box.right() > width()) {
                box.moveRight(width());
                align = Qt::AlignRight;
            }
            QFont f = font();
            f.setBold(next);
            p.setFont(f);
            p.drawText(box, align | Qt::AlignTop, name);
        }
        // The bus, between the stop before the row and the row's stop.
        if (row_ >= 1) {
            // Row 5 with progress 0.25 gives 4.25, a quarter of the way from stop 4 to stop 5. At
            // row 1 there is no stop before, so the bus stands on the first dot whatever the
            // progress.
            const double at = row_ <= 1 ? xOf(1) : xOf(row_ - 1 + progress_);
            // A row beyond the listed stops would put the marker off the line; it is left out
            // then. The margin of one pixel allows for rounding at the two ends.
            if (at >= left - 1 && at <= right + 1) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0x20, 0x60, 0xd0));
                p.drawRoundedRect(QRectF(at - 9, y - 9, 18, 10), 3, 3);
            }
        }
    }

private:
    QStringList stops_;
    int row_ = 0;
    double progress_ = 0;
};

QString countdownText(qint64 ms) {
    // Rounds up to whole seconds, so that 0:00 appears only when the time has come: 59001 ms gives
    // 60 seconds and reads 1:00, and 1 ms still reads 0:01. A moment already past is held at 0:00.
    const qint64 s = std::max<qint64>(0, (ms + 999) / 1000);
    const qint64 h = s / 3600, m = s / 60 % 60, sec = s % 60;
    // Hours appear only when there are some: 3725 seconds read 1:02:05, and 125 seconds read 2:05.
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(sec, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(sec, 2, 10, QLatin1Char('0'));
}

QString latenessText(qint64 lateMs) {
    // Rounds the size without its sign, so early and late are treated alike: 400 ms either way is
    // on time, 500 ms is one second. 75400 ms gives 75 seconds, 1分15秒, and the sign of the
    // original value then decides between 遅れ and 早い.
    const qint64 s = (std::llabs(lateMs) + 500) / 1000;
    if (s == 0) return QStringLiteral("定刻");
    const QString amount = s >= 60 ? QStringLiteral("%1分%2秒").arg(s / 60).arg(s % 60) : QStringLiteral("%1秒").arg(s);
    return amount + (lateMs > 0 ? QStringLiteral("遅れ") : QStringLiteral("早い"));
}

RunPage::RunPage(QWidget* parent)
    : QWidget(parent), route_(new QLabel(this)), date_(new QDateEdit(this)),
      today_(new QPushButton(QStringLiteral("今日"), this)), validity_(new QLabel(this)), trips_(new QTreeWidget(this)),
      speed_(new QComboBox(this)), interval_(new QSpinBox(this)),
      intervalLabel_(new QLabel(QStringLiteral("1 停留所あたり"), this)),
      start_(new QPushButton(QStringLiteral("開始 (F5)"), this)),
      pause_(new QPushButton(QStringLiteral("一時停止 (F6)"), this)),
      stop_(new QPushButton(QStringLiteral("停止 (Shift+F5)"), this)), state_(new QLabel(this)),
      countdown_(new QLabel(this)), late_(new QLabel(this)), note_(new QLabel(this)), stops_(new QTreeWidget(this)),
      problems_(new QPlainTextEdit(this)), source_(new QComboBox(this)), gpsd_(new QLineEdit(this)),
      file_(new QPushButton(QStringLiteral("記録を選ぶ..."), this)), fileName_(new QLabel(this)),
      position_(new QGroupBox(QStringLiteral("位置"), this)), positionSource_(new QLabel(position_)),
      fix_(new QLabel(position_)), toNext_(new QLabel(position_)), warning_(new QLabel(position_)),
      strip_(new RouteStrip(position_)) {
    setObjectName(QStringLiteral("RunPage"));
    route_->setObjectName(QStringLiteral("runRoute"));
    date_->setObjectName(QStringLiteral("runDate"));
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(QStringLiteral("yyyy/MM/dd (ddd)"));
    date_->setDate(QDate::currentDate());
    date_->setToolTip(QStringLiteral("この日の便が運行します。実時刻では、この日の時刻表を時計どおりに運行します"));
    today_->setObjectName(QStringLiteral("runToday"));
    today_->setToolTip(QStringLiteral("今日の便に戻します"));
    validity_->setObjectName(QStringLiteral("runValidity"));
    validity_->setWordWrap(true);
    validity_->hide();
    trips_->setObjectName(QStringLiteral("runTrips"));
    trips_->setHeaderLabels({QStringLiteral("発車"), QStringLiteral("行先"), QStringLiteral("運行日"),
                             QStringLiteral("本日"), QStringLiteral("便")});
    trips_->setRootIsDecorated(false);
    trips_->setUniformRowHeights(true);
    trips_->setAllColumnsShowFocus(true);
    trips_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    trips_->header()->setStretchLastSection(false);
    speed_->setObjectName(QStringLiteral("runSpeed"));
    // Each entry carries its speed as data. The speed is looked up by that value and not by its
    // place in the box, so the list can change without touching showSpeed.
    for (int s : run::kSpeeds) speed_->addItem(speedText(s), s);
    speed_->addItem(speedText(run::kRealTime), run::kRealTime);
    speed_->setToolTip(
        QStringLiteral("×N はすぐに便の最初の発車から、N "
                       "倍の速さで。実時刻は時計どおりに(発車を待つか、走っている便に途中から加わります)"));
    interval_->setObjectName(QStringLiteral("runInterval"));
    interval_->setRange(run::kMinIntervalSeconds, run::kMaxIntervalSeconds);
    interval_->setSuffix(QStringLiteral(" 秒"));
    start_->setObjectName(QStringLiteral("runStart"));
    pause_->setObjectName(QStringLiteral("runPause"));
    stop_->setObjectName(QStringLiteral("runStop"));
    state_->setObjectName(QStringLiteral("runState"));
    countdown_->setObjectName(QStringLiteral("runCountdown"));
    QFont big = countdown_->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    countdown_->setFont(big);
    late_->setObjectName(QStringLiteral("runLateness"));
    note_->setObjectName(QStringLiteral("runNote"));
    note_->setWordWrap(true);
    // The lines that change as the run goes keep their room, so that the lists beside and below
    // them stay where they are: a long line is cut (its whole text in the tooltip), an empty one
    // keeps its height.
    for (QLabel* l : {state_, countdown_, late_}) {
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // late_ gets two lines because showStatus can put both the lateness and the missing
        // announcements there, joined by a line break.
        l->setFixedHeight(QFontMetrics(l->font()).lineSpacing() * (l == late_ ? 2 : 1) + 2);
    }
    note_->setMinimumHeight(fontMetrics().lineSpacing() * 2);
    stops_->setObjectName(QStringLiteral("runStops"));
    stops_->setHeaderLabels(
        {QStringLiteral("#"), QStringLiteral("停留所"), QStringLiteral("着"), QStringLiteral("発")});
    stops_->setRootIsDecorated(false);
    stops_->setUniformRowHeights(true);
    stops_->setAllColumnsShowFocus(true);
    stops_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    stops_->header()->setStretchLastSection(false);
    stops_->setToolTip(QStringLiteral("クリックした停留所へ盤を動かします"));
    problems_->setObjectName(QStringLiteral("runProblems"));
    problems_->setReadOnly(true);
    problems_->setMaximumHeight(fontMetrics().lineSpacing() * 5);
    problems_->hide();

    source_->setObjectName(QStringLiteral("runSource"));
    // The data strings are what emitSource tests and what showSource looks up, so a change to one
    // of them has to be made in all three places.
    source_->addItem(QStringLiteral("時刻表"), QStringLiteral("timetable"));
    source_->addItem(QStringLiteral("GPS (gpsd)"), QStringLiteral("gpsd"));
    source_->addItem(QStringLiteral("記録 (NMEA・GPX)"), QStringLiteral("file"));
    source_->addItem(QStringLiteral("模擬走行"), QStringLiteral("simulated"));
    source_->setToolTip(
        QStringLiteral("時刻表の時刻で進めるか、バスの位置(GPS、記録した走行、時刻表から作った模擬走行)で進めるか"));
    gpsd_->setObjectName(QStringLiteral("runGpsd"));
    gpsd_->setPlaceholderText(QStringLiteral("127.0.0.1:%1").arg(run::kGpsdPort));
    gpsd_->setToolTip(QStringLiteral("gpsd の場所(ホスト:ポート)。空ならこのパソコンの gpsd"));
    file_->setObjectName(QStringLiteral("runFile"));
    fileName_->setObjectName(QStringLiteral("runFileName"));
    position_->setObjectName(QStringLiteral("runPosition"));
    positionSource_->setObjectName(QStringLiteral("runPositionSource"));
    fix_->setObjectName(QStringLiteral("runFix"));
    toNext_->setObjectName(QStringLiteral("runToNext"));
    warning_->setObjectName(QStringLiteral("runPositionWarning"));
    warning_->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold;"));
    warning_->setWordWrap(true);
    {
        auto* lines = new QHBoxLayout;
        lines->addWidget(positionSource_);
        lines->addWidget(fix_, 1);
        lines->addWidget(toNext_, 1);
        auto* box = new QVBoxLayout(position_);
        box->addLayout(lines);
        box->addWidget(strip_);
        box->addWidget(warning_);
    }
    // Stays hidden until showPosition is handed a view that is marked as shown.
    position_->hide();
    auto* sources = new QHBoxLayout;
    sources->addWidget(new QLabel(QStringLiteral("進め方"), this));
    sources->addWidget(source_);
    sources->addWidget(gpsd_);
    sources->addWidget(file_);
    sources->addWidget(fileName_, 1);
    sources->addStretch(1);
    // activated is sent when the user picks an entry and not when the index is set from code, so
    // showSource can set the box without sending the source back.
    connect(source_, &QComboBox::activated, this, [this] { emitSource(); });
    // editingFinished also comes when the field loses the focus, which can happen while another
    // source is selected; the address then only stays in the field.
    connect(gpsd_, &QLineEdit::editingFinished, this, [this] {
        if (source_->currentData().toString() == u"gpsd") emitSource();
    });
    connect(file_, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("走行の記録"), filePath_,
            QStringLiteral("走行の記録 (*.nmea *.nma *.log *.txt *.gpx);;すべてのファイル (*)"));
        if (path.isEmpty()) return;
        filePath_ = path;
        // Setting the index from code does not send activated, so the source is sent by hand.
        // filePath_ must be set before that, or emitSource would open the dialog again.
        source_->setCurrentIndex(source_->findData(QStringLiteral("file")));
        emitSource();
    });

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("速さ"), this));
    controls->addWidget(speed_);
    controls->addWidget(intervalLabel_);
    controls->addWidget(interval_);
    controls->addStretch(1);
    controls->addWidget(start_);
    controls->addWidget(pause_);
    controls->addWidget(stop_);
    auto* day = new QHBoxLayout;
    day->addWidget(new QLabel(QStringLiteral("運行日"), this));
    day->addWidget(date_);
    day->addWidget(today_);
    day->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(route_);
    left->addLayout(day);
    left->addWidget(validity_);
    left->addWidget(trips_, 1);
    left->addWidget(problems_);
    auto* right = new QVBoxLayout;
    right->addWidget(state_);
    right->addWidget(countdown_);
    right->addWidget(late_);
    right->addWidget(stops_, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sources);
    layout->addLayout(controls);
    layout->addWidget(position_);
    layout->addLayout(lists, 1);
    layout->addWidget(note_);
    // Brings the interval field, its label and the speed box into agreement from the start, as for
    // a route that has times.
    showFixedInterval(false, run::kDefaultIntervalSeconds);

    // The item is null when the list has lost its current row, and no trip is sent for that.
    connect(trips_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) emit tripChosen(item->data(0, Qt::UserRole).toInt());
    });
    connect(date_, &QDateEdit::userDateChanged, this, [this](QDate d) { emit dateChosen(d); });
    // An invalid date stands for going back to today, so the receiver works out which day that is.
    connect(today_, &QPushButton::clicked, this, [this] { emit dateChosen({}); });
    connect(speed_, &QComboBox::activated, this, [this](int i) {
        // The user's pick is remembered before it is sent, because showFixedInterval later shows
        // the box again from shownSpeed_.
        shownSpeed_ = speed_->itemData(i).toInt();
        emit speedChosen(shownSpeed_);
    });
    connect(interval_, &QSpinBox::valueChanged, this, [this](int s) { emit intervalChosen(s); });
    connect(start_, &QPushButton::clicked, this, &RunPage::startRequested);
    connect(pause_, &QPushButton::clicked, this, &RunPage::pauseRequested);
    connect(stop_, &QPushButton::clicked, this, &RunPage::stopRequested);
    // Sends the stop's row counted from 1, the same count showStatus uses for the board's row.
    connect(stops_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { emit stopClicked(stops_->indexOfTopLevelItem(item) + 1); });
    // Activation sends the same row as a click, which lets the keyboard move the board as well.
    connect(stops_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { emit stopClicked(stops_->indexOfTopLevelItem(item) + 1); });
}

void RunPage::showRoute(const QString& title) { route_->setText(title); }

void RunPage::showDate(QDate date, bool today) {
    // Without the blocker, showing a date would send dateChosen as if the user had picked it.
    const QSignalBlocker quiet(date_);
    date_->setDate(date);
    today_->setEnabled(!today);
    // The column marks the trips that run on the chosen day, so its heading follows that day: 本日
    // for today, otherwise a date such as 4/7.
    trips_->headerItem()->setText(3, today ? QStringLiteral("本日") : date.toString(QStringLiteral("M/d")));
}

QDate RunPage::date() const { return date_->date(); }

void RunPage::showValidity(const QString& text, bool problem) {
    validity_->setText(text);
    validity_->setStyleSheet(problem ? QStringLiteral("color: #b00020;") : QString());
    validity_->setVisible(!text.isEmpty());
}

void RunPage::showTrips(const std::vector<TripLine>& trips, int chosen) {
    // Clearing and filling the list changes the current item, which would otherwise go out as
    // tripChosen. The item set at the end is therefore silent too: the caller already knows it.
    const QSignalBlocker quiet(trips_);
    trips_->clear();
    for (size_t i = 0; i < trips.size(); ++i) {
        const TripLine& t = trips[i];
        auto* item = new QTreeWidgetItem(
            trips_, {t.departure, t.headsign, t.service, t.today ? QStringLiteral("●") : QString(), t.id});
        // The index in the given vector is kept with the item; tripChosen and chosenTrip hand back
        // this index and not the trip's id.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        item->setToolTip(3, t.today ? QStringLiteral("この日に運行する便") : QStringLiteral("この日は運行しない便"));
        if (t.next) {
            QFont f = item->font(0);
            f.setBold(true);
            for (int c = 0; c < trips_->columnCount(); ++c) item->setFont(c, f);
            item->setToolTip(0, QStringLiteral("いまから次に発車する便"));
        }
    }
    // Column 1 stretches into the remaining room, so its width is left to the header.
    for (int c = 0; c < trips_->columnCount(); ++c)
        if (c != 1) trips_->resizeColumnToContents(c);
    // An index outside the list, such as -1, leaves no trip current, and chosenTrip then gives -1.
    if (chosen >= 0 && chosen < trips_->topLevelItemCount()) trips_->setCurrentItem(trips_->topLevelItem(chosen));
}

void RunPage::showFixedInterval(bool fixed, int seconds) {
    const QSignalBlocker quiet(interval_);
    // The blocker above keeps this from being sent as intervalChosen. The spin box holds a value
    // outside its range at the nearest limit.
    interval_->setValue(seconds);
    interval_->setVisible(fixed);
    intervalLabel_->setVisible(fixed);
    // Has to be set before showSpeed at the end, which reads it to decide whether real time is
    // shown as ×1.
    fixed_ = fixed;
    // Without times there is no clock to follow: 実時刻 cannot be chosen and a saved one runs at ×1.
    const int real = speed_->findData(run::kRealTime);
    if (auto* items = qobject_cast<QStandardItemModel*>(speed_->model()))
        if (QStandardItem* item = items->item(real)) item->setEnabled(!fixed);
    speed_->setItemData(
        real, fixed ? QStringLiteral("時刻のない系統は実時刻では走らせられません(×1 で走ります)") : QVariant(),
        Qt::ToolTipRole);
    // Shows the remembered speed again under the new rule. If real time was chosen, the box goes
    // to ×1 on a route without times and back to real time on the next route that has them.
    showSpeed(shownSpeed_);
}

void RunPage::showStops(const std::vector<StopLine>& stops) {
    // Deletes the items, and the highlight goes with them.
    stops_->clear();
    for (size_t i = 0; i < stops.size(); ++i)
        new QTreeWidgetItem(stops_, {QString::number(i + 1), stops[i].name, stops[i].arrival, stops[i].departure});
    // Wide enough for the highlighted row's bold times.
    QFont bold = stops_->font();
    bold.setBold(true);
    // Columns are fitted to the plain font, but the current row is bold and wider, so the time
    // columns get at least the width of a full bold time and a small margin.
    const int time = QFontMetrics(bold).horizontalAdvance(QStringLiteral("00:00:00")) + 12;
    for (int c = 0; c < stops_->columnCount(); ++c)
        if (c != 1) stops_->resizeColumnToContents(c);
    for (int c : {2, 3}) stops_->setColumnWidth(c, std::max(stops_->columnWidth(c), time));
    // None of the new items is marked. Keeping the old row here would make showStatus think that
    // the row is already highlighted, and it would skip it.
    highlighted_ = 0;
}

void RunPage::showSpeed(int speed) {
    // Keeps the speed as it was asked for, not the one it is replaced by on a route without times,
    // so that the choice can come back later.
    shownSpeed_ = speed;
    const int i = speed_->findData(speedRun(speed, fixed_));
    // A speed the box does not offer leaves the selection as it is.
    if (i >= 0) speed_->setCurrentIndex(i);
}

void RunPage::showStatus(const run::RunStatus& s, qint64 nowMs) {
    using P = run::RunStatus::Phase;
    state_->setText(phaseText(s, fixed_));
    state_->setToolTip(state_->text());
    // While the run is held, Start is disabled and Pause enabled, just as when it is running,
    // because the run goes on in principle and only waits.
    start_->setEnabled(s.phase != P::Running && s.phase != P::Held);
    pause_->setEnabled(s.phase == P::Running || s.phase == P::Held);
    stop_->setEnabled(s.phase != P::Idle);
    // A negative nextAtMs means that no moment is known. The countdown is also emptied in the
    // other phases, so a paused run does not show a time that stands still.
    if (s.phase == P::Running && s.nextAtMs >= 0)
        countdown_->setText(nextText(s.next) + QLatin1Char(' ') + countdownText(s.nextAtMs - nowMs));
    else
        countdown_->clear();
    QStringList extra;
    // The lateness is left out while the bus waits for its departure, even if a value is known.
    if (s.lateKnown && !s.waiting) extra << QStringLiteral("時刻表より ") + latenessText(s.lateMs);
    if (s.phase != P::Idle && s.phase != P::Ended && !s.announcing)
        extra << QStringLiteral("放送なし(放送の位置が盤と合っていません)");
    late_->setText(extra.join(QLatin1Char('\n')));
    late_->setToolTip(late_->text());
    note_->setText(s.note);
    // The board's row in the list.
    const int row = s.row;
    // The list is touched only when the row changes, so frequent status calls do not scroll it
    // back while the user looks elsewhere in it.
    if (row != highlighted_) {
        // The list counts from 0 and the rows from 1. With nothing highlighted this asks for item
        // -1, for which Qt gives null, so the first marking needs no case of its own.
        if (QTreeWidgetItem* old = stops_->topLevelItem(highlighted_ - 1))
            for (int c = 0; c < stops_->columnCount(); ++c) {
                old->setBackground(c, {});
                QFont f = old->font(c);
                f.setBold(false);
                old->setFont(c, f);
            }
        // Row 0 or a row past the end finds no item: the old mark is gone then and no new one is
        // set.
        if (QTreeWidgetItem* now = stops_->topLevelItem(row - 1)) {
            for (int c = 0; c < stops_->columnCount(); ++c) {
                now->setBackground(c, QColor(0xff, 0xe0, 0x80));
                QFont f = now->font(c);
                f.setBold(true);
                now->setFont(c, f);
            }
            stops_->scrollToItem(now);
        }
        highlighted_ = row;
    }
}

void RunPage::showProblems(const QStringList& problems) {
    problems_->setPlainText(problems.join(QLatin1Char('\n')));
    problems_->setVisible(!problems.isEmpty());
}

// Builds the text that showSource can read back: the kind alone, or the kind with a place or path
// after it. The host buspc becomes gpsd:buspc:2947, buspc:3000 is kept as typed, and an empty
// field sends just gpsd.
void RunPage::emitSource() {
    const QString kind = source_->currentData().toString();
    QString text = kind;
    if (kind == u"gpsd") {
        const QString where = gpsd_->text().trimmed();
        if (!where.isEmpty())
            text = QStringLiteral("gpsd:") + (where.contains(u':') ? where : where + QStringLiteral(":2947"));
    } else if (kind == u"file") {
        // With no recording chosen yet the button's dialog is opened instead. Its handler stores
        // the path and calls this function again, so the source is sent once from there, and
        // nothing is sent from here.
        if (filePath_.isEmpty()) return file_->click();
        text = QStringLiteral("file:") + filePath_;
    }
    gpsd_->setVisible(kind == u"gpsd");
    file_->setVisible(kind == u"file");
    fileName_->setVisible(kind == u"file");
    emit sourceChosen(text);
}

void RunPage::showSource(const QString& text) {
    const std::optional<run::SourceChoice> c = run::parseSource(text);
    // A text that cannot be parsed is treated as a default-made choice, so the page always has a
    // source to show.
    const run::SourceChoice choice = c.value_or(run::SourceChoice{});
    using K = run::SourceChoice::Kind;
    const char* kind = choice.kind == K::Gpsd        ? "gpsd"
                       : choice.kind == K::File      ? "file"
                       : choice.kind == K::Simulated ? "simulated"
                                                     : "timetable";
    // The chain above names one of the data strings set in the constructor, so the entry is found
    // whatever its place in the box.
    source_->setCurrentIndex(source_->findData(QString::fromLatin1(kind)));
    // The usual place, this computer at the standard port, is shown as an empty field, which
    // leaves the placeholder visible; emitSource turns the empty field back into plain gpsd.
    if (choice.kind == K::Gpsd)
        gpsd_->setText(choice.host == u"127.0.0.1" && choice.port == run::kGpsdPort
                           ? QString()
                           : QStringLiteral("%1:%2").arg(choice.host).arg(choice.port));
    if (choice.kind == K::File) {
        // The path is replaced only by another recording. After a change to a different source it
        // is still there, so going back to recordings needs no new dialog.
        filePath_ = choice.path;
        fileName_->setText(QFileInfo(choice.path).fileName());
        fileName_->setToolTip(choice.path);
    }
    gpsd_->setVisible(choice.kind == K::Gpsd);
    file_->setVisible(choice.kind == K::File);
    fileName_->setVisible(choice.kind == K::File);
}

void RunPage::showPosition(const PositionView& v) {
    position_->setVisible(v.shown);
    // A hidden view leaves the old texts in place; they are written anew before the box is seen
    // again, since all of them are set whenever it is shown.
    if (!v.shown) return;
    positionSource_->setText(v.source);
    fix_->setText(v.fix);
    toNext_->setText(v.toNext);
    warning_->setText(v.warning);
    warning_->setVisible(!v.warning.isEmpty());
    strip_->show(v.stops, v.row, v.progress);
}

int RunPage::chosenTrip() const {
    const QTreeWidgetItem* item = trips_->currentItem();
    // Gives the index stored by showTrips, which counts in the vector last handed to it, or -1
    // when no trip is current.
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

}  // namespace fb::console
