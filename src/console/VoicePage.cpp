/*
 * Builds a page that lists voices and turns clicks into signals; it switches no voice and plays no
 * sound itself. The owner answers through the show methods, which redraw the page from what they
 * are given. The path stored on a row is the identity of its voice: the signals carry it, and
 * comparing it with reading_ tells which voice is in use. Which buttons are usable depends on the
 * highlighted row, reading_ and auditioning_, so showVoices() and showAudition(), which change
 * these, end in updateButtons().
 */
#include "console/VoicePage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fb::console {

namespace {

// Both roles are stored on column 0 of a row in voices_, so they must be read from column 0
// whichever column was clicked.
constexpr int kPathRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

// The text can be selected with the mouse, so a path or message shown here can be copied. The
// parent owns the label.
QLabel* note(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

}  // namespace

VoicePage::VoicePage(QWidget* parent)
    : QWidget(parent), voices_(new QTreeWidget(this)), engine_(note(this)), note_(note(this)), userFolder_(note(this)),
      audition_(note(this)), choose_(new QPushButton(QStringLiteral("この声で読む"), this)),
      listen_(new QPushButton(QStringLiteral("試聴"), this)), stop_(new QPushButton(QStringLiteral("止める"), this)),
      leftOut_(new QTreeWidget(this)), leftOutTitle_(new QLabel(this)) {
    setObjectName(QStringLiteral("VoicePage"));
    voices_->setObjectName(QStringLiteral("voices"));
    voices_->setHeaderLabels(
        {QStringLiteral("声"), QStringLiteral("フォルダー"), QStringLiteral("大きさ"), QStringLiteral("置き場所")});
    voices_->setRootIsDecorated(false);
    voices_->setAllColumnsShowFocus(true);
    // The end of a path tells voices apart; its start is the same for all.
    voices_->setTextElideMode(Qt::ElideMiddle);
    voices_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    engine_->setObjectName(QStringLiteral("engine"));
    note_->setObjectName(QStringLiteral("engineNote"));
    userFolder_->setObjectName(QStringLiteral("userFolder"));
    audition_->setObjectName(QStringLiteral("audition"));
    choose_->setObjectName(QStringLiteral("chooseVoice"));
    listen_->setObjectName(QStringLiteral("listen"));
    stop_->setObjectName(QStringLiteral("stopListening"));
    auto* rescan = new QPushButton(QStringLiteral("探し直す"), this);
    rescan->setObjectName(QStringLiteral("rescan"));
    leftOut_->setObjectName(QStringLiteral("leftOut"));
    leftOut_->setHeaderLabels({QStringLiteral("ファイル"), QStringLiteral("使えないわけ")});
    leftOut_->setRootIsDecorated(false);
    leftOut_->setTextElideMode(Qt::ElideMiddle);
    leftOut_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    leftOut_->setMaximumHeight(120);
    QPalette pal = note_->palette();
    pal.setColor(QPalette::WindowText, QColor(0xb0, 0x40, 0x00));
    note_->setPalette(pal);

    auto* now = new QGroupBox(QStringLiteral("日本語を読む声"), this);
    auto* nowLayout = new QVBoxLayout(now);
    nowLayout->addWidget(engine_);
    nowLayout->addWidget(note_);

    auto* list = new QGroupBox(QStringLiteral("Open JTalk の声"), this);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->addWidget(voices_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(choose_);
    buttons->addWidget(listen_);
    buttons->addWidget(stop_);
    buttons->addStretch(1);
    buttons->addWidget(rescan);
    listLayout->addLayout(buttons);
    listLayout->addWidget(audition_);
    listLayout->addWidget(userFolder_);
    listLayout->addWidget(leftOutTitle_);
    listLayout->addWidget(leftOut_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(now);
    layout->addWidget(list, 1);

    note_->hide();
    audition_->hide();
    leftOutTitle_->hide();
    leftOut_->hide();
    // Called by hand because the signals are not connected yet; with no row highlighted, choosing
    // and listening start out disabled.
    updateButtons();

    connect(voices_, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    // A double click asks for the voice even when it is the one already reading, a case in which
    // the choose button is disabled.
    connect(voices_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item) emit voiceChosen(item->data(0, kPathRole).toString());
    });
    connect(choose_, &QPushButton::clicked, this, [this] {
        if (!highlighted().isEmpty()) emit voiceChosen(highlighted());
    });
    connect(listen_, &QPushButton::clicked, this, [this] {
        if (!highlighted().isEmpty()) emit auditionRequested(highlighted());
    });
    connect(stop_, &QPushButton::clicked, this, [this] { emit auditionStopRequested(); });
    connect(rescan, &QPushButton::clicked, this, [this] { emit rescanRequested(); });
}

void VoicePage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The flag is set before the signal goes out, so needed() is emitted on the first showing
    // only, even if a slot causes the page to be shown again.
    if (wanted_) return;
    wanted_ = true;
    emit needed();
}

// Rebuilds the list while keeping the user's place in it. An empty list leaves nothing
// highlighted.
void VoicePage::showVoices(const QList<Voice>& voices, const QString& reading) {
    // Must be read before clear(), which deletes the row it comes from.
    const QString keep = highlighted();
    // Set before the rows change, because a change of the current row runs updateButtons(), which
    // compares against it.
    reading_ = reading;
    voices_->clear();
    QTreeWidgetItem* current = nullptr;
    for (const Voice& v : voices) {
        auto* item = new QTreeWidgetItem(voices_, {v.name, v.folder, v.size, v.label});
        item->setData(0, kPathRole, v.path);
        item->setData(0, kNameRole, v.name);
        item->setToolTip(0, v.path);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // The row highlighted before wins over the voice in use, in whatever order they come. With
        // rows A, B, C, keep = C and reading = A, current is first A and then C; if C is no longer
        // listed, it stays A.
        if (v.path == keep || (!current && v.path == reading)) current = item;
    }
    if (!current && voices_->topLevelItemCount() > 0) current = voices_->topLevelItem(0);
    voices_->setCurrentItem(current);
    markReading();
    // Needed besides the signal: a list that was empty and stays empty changes no current row, so
    // no handler would run.
    updateButtons();
}

// Marks the row whose path equals reading_ in bold and with a suffix, and clears the mark from the
// others.
void VoicePage::markReading() {
    for (int i = 0; i < voices_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = voices_->topLevelItem(i);
        const bool reads = item->data(0, kPathRole).toString() == reading_;
        QFont f = item->font(0);
        f.setBold(reads);
        for (int c = 0; c < voices_->columnCount(); ++c) item->setFont(c, f);
        // The label is built from the stored plain name, not from the shown text, so repeated
        // calls do not pile up suffixes.
        const QString name = item->data(0, kNameRole).toString();
        item->setText(0, reads ? QStringLiteral("%1(読んでいる声)").arg(name) : name);
    }
}

void VoicePage::showLeftOut(const QList<LeftOut>& files, const QStringList& notes) {
    leftOut_->clear();
    for (const LeftOut& f : files) {
        auto* item = new QTreeWidgetItem(leftOut_, {f.path, f.reason});
        item->setToolTip(1, f.reason);
    }
    // A note belongs to no file, so its first column stays empty.
    for (const QString& n : notes) new QTreeWidgetItem(leftOut_, {QString(), n});
    const bool any = leftOut_->topLevelItemCount() > 0;
    // Only files are counted: two files and one note give three rows under a title that says 2. A
    // note alone is enough to show the table.
    leftOutTitle_->setText(QStringLiteral("使わないファイル(%1 件)").arg(files.size()));
    leftOutTitle_->setVisible(any);
    leftOut_->setVisible(any);
}

void VoicePage::showEngine(const QString& engine, const QString& noteText) {
    engine_->setText(QStringLiteral("いま読むのは %1").arg(engine));
    note_->setText(noteText);
    note_->setVisible(!noteText.isEmpty());
}

void VoicePage::showUserFolder(const QString& folder) {
    userFolder_->setText(
        QStringLiteral("声のファイル(.htsvoice)を %1 に置くと、次に起動したとき(か「探し直す」で)ここに並びます。")
            .arg(folder));
}

// While running is true the progress text takes the place of any problem; when it is false, an
// empty problem hides the line.
void VoicePage::showAudition(bool running, const QString& problem) {
    auditioning_ = running;
    audition_->setText(running ? QStringLiteral("試聴の文を作っています…") : problem);
    audition_->setVisible(running || !problem.isEmpty());
    updateButtons();
}

// Returns the path of the current row, or an empty string when there is none; callers take empty
// to mean no voice.
QString VoicePage::highlighted() const {
    const QTreeWidgetItem* item = voices_->currentItem();
    return item ? item->data(0, kPathRole).toString() : QString();
}

void VoicePage::updateButtons() {
    const QString h = highlighted();
    // Choosing the voice that already reads would change nothing, so the button is off for it,
    // while listening to it stays possible.
    choose_->setEnabled(!h.isEmpty() && h != reading_);
    listen_->setEnabled(!h.isEmpty());
    stop_->setEnabled(auditioning_ || !h.isEmpty());
}

}  // namespace fb::console
