/*
 * Builds the page with the stop readings above and the word list below, and turns what the user
 * does there into signals. It changes no data itself: requests go out, and results come back
 * through setters such as setFeeds, setReadings and setWords. Those setters rebuild their lists,
 * so the highlight is remembered by name and looked up again afterwards. Buttons, shortcuts and
 * the Enter key act on the highlighted row and meet in the same methods. showBusy and lockEdits
 * hold editing back, each passing the new answer of editsAllowed to the model and the buttons.
 */
#include "console/ReadingsPage.h"

#include "FilteredList.h"

#include "console/ReadingListModel.h"
#include "gtfs/Readings.h"
#include "speech/UserWords.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fb::console {

// Also the text lockEdits puts back when a lock ends. The limit is filled in from the constant, so
// the hint follows a change of it.
QString readingHint() {
    return QStringLiteral(
               "読みはひらがなかカタカナで書きます(のばす音は「ー」、%1 文字まで。半角カナは全角にします)。"
               "漢字・英数字・記号・空白は読み上げで言えないため使えません。"
               "読みを直すと、その停留所を読み上げる放送用データ(系統tp.csv)が書き直されます。"
               "Enter か F2 で読みを直し、Ctrl+Z で「元に戻す」、Ctrl+P で「試聴」です。")
        .arg(gtfs::kMaxReadingLength);
}

// %L2 writes the count with the locale's digit grouping, so 1000 can read "1,000".
QString wordsHint() {
    return QStringLiteral(
               "ここにあることばは、停留所名にも案内の文にも、どの放送でもこの読みで言われます"
               "(長いことばが先)。読みはひらがなかカタカナで %1 文字まで、%L2 件までです。")
        .arg(speech::kMaxWordReadingLength)
        .arg(speech::kMaxUserWords);
}

// Viewing, the tree's tabbing and the delegate stay Qt's; only the reading column is editable.
ReadingsPage::ReadingsPage(QWidget* parent)
    : QWidget(parent), model_(new ReadingListModel(this)), feeds_(new QComboBox(this)), filter_(new QLineEdit(this)),
      list_(new QTreeView(this)), revert_(new QPushButton(QStringLiteral("元に戻す"), this)),
      listen_(new QPushButton(QStringLiteral("試聴"), this)), hint_(new QLabel(readingHint(), this)),
      message_(new QLabel(this)), flags_(new QLabel(this)), words_(new QTreeWidget(this)),
      wordWritten_(new QLineEdit(this)), wordReading_(new QLineEdit(this)),
      wordAdd_(new QPushButton(QStringLiteral("追加"), this)),
      wordChange_(new QPushButton(QStringLiteral("変更"), this)),
      wordRemove_(new QPushButton(QStringLiteral("削除"), this)),
      wordListen_(new QPushButton(QStringLiteral("試聴"), this)) {
    setObjectName(QStringLiteral("ReadingsPage"));
    feeds_->setObjectName(QStringLiteral("readingFeed"));
    feeds_->setToolTip(QStringLiteral("読みを見るフィード"));
    feeds_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filter_->setObjectName(QStringLiteral("readingFilter"));
    setUpFilter(filter_, QStringLiteral("停留所名・読み・英語名で絞り込み (Ctrl+F)"));
    // Lets eventFilter see the box's keys first, so ↑ and ↓ can go to the list.
    filter_->installEventFilter(this);
    list_->setObjectName(QStringLiteral("readingList"));
    setUpRowList(list_, model_);
    // Typing a letter is not among the triggers, so a stray key on the list does not open an
    // editor.
    list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    list_->header()->setStretchLastSection(true);
    list_->installEventFilter(this);
    revert_->setObjectName(QStringLiteral("readingRevert"));
    revert_->setToolTip(QStringLiteral("利用者の読みをやめて、フィードの読みに戻します (Ctrl+Z)"));
    listen_->setObjectName(QStringLiteral("readingListen"));
    listen_->setToolTip(QStringLiteral("この停留所を言う放送を読み上げます。もう一度押すと止まります (Ctrl+P)"));
    hint_->setObjectName(QStringLiteral("readingHint"));
    hint_->setWordWrap(true);
    hint_->setStyleSheet(QStringLiteral("color: palette(mid);"));
    message_->setObjectName(QStringLiteral("readingMessage"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    flags_->setObjectName(QStringLiteral("readingFlags"));
    flags_->setWordWrap(true);
    flags_->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("フィード:"), this));
    top->addWidget(feeds_);
    top->addWidget(filter_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(revert_);
    buttons->addWidget(listen_);
    buttons->addStretch(1);
    auto* stops = new QWidget(this);
    auto* stopsLayout = new QVBoxLayout(stops);
    stopsLayout->setContentsMargins(0, 0, 0, 0);
    stopsLayout->addLayout(top);
    stopsLayout->addWidget(flags_);
    stopsLayout->addWidget(list_, 1);
    // Connected to textChanged before the page is, so on typing it first runs against the old
    // rows. The reset that setFilter causes then runs it again with the new ones, and that result
    // stands.
    QLabel* none = addNoMatchLine(stops, filter_, model_, QStringLiteral("停留所"));
    none->setObjectName(QStringLiteral("readingFilterEmpty"));
    stopsLayout->addWidget(none);
    stopsLayout->addLayout(buttons);
    stopsLayout->addWidget(hint_);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("readingSplit"));
    split->setChildrenCollapsible(false);
    split->addWidget(stops);
    split->addWidget(wordsPane());
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 1);
    // Taken once the layout is filled, as the hint is worked out from the widgets in it. It stops
    // the splitter from squeezing the upper pane below what they need.
    stops->setMinimumHeight(stops->minimumSizeHint().height());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(message_);

    // activated comes from the user's choice, not from setCurrentIndex, so filling the box starts
    // no load. Picking the current feed again also emits it and so reads the feed anew.
    connect(feeds_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(feedList_.size()))
            emit feedChosen(feedList_[static_cast<std::size_t>(index)]);
    });
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The name is copied before the filter is set, because the reset drops the list's current
        // index. If the stop is filtered out, highlightStop takes the first row.
        const QString keep = highlightedStop() ? highlightedStop()->row.stopName : QString();
        model_->setFilter(text);
        highlightStop(keep);
    });
    connect(filter_, &QLineEdit::returnPressed, this, &ReadingsPage::editHighlighted);
    // Text from the editor goes through edited, which normalizes and checks it before anything
    // leaves the page.
    connect(model_, &ReadingListModel::editRequested, this, &ReadingsPage::edited);
    // Must come after setUpRowList: giving the view a model also gives it a new selection model,
    // and a connection made earlier would stay with the old one.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, &ReadingsPage::updateButtons);
    // A reset clears the selection without sending currentChanged, so the buttons need this second
    // trigger.
    connect(model_, &QAbstractItemModel::modelReset, this, &ReadingsPage::updateButtons);
    connect(revert_, &QPushButton::clicked, this, &ReadingsPage::revertHighlighted);
    connect(listen_, &QPushButton::clicked, this, &ReadingsPage::listenHighlighted);
    // The page's own keys: a hidden page's shortcuts do not fire, so they leave the other pages alone.
    auto* find = new QShortcut(QKeySequence::Find, this, [this] { focusFilter(); });
    find->setContext(Qt::WindowShortcut);
    auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this, [this] { revertHighlighted(); });
    undo->setContext(Qt::WindowShortcut);
    auto* play = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this, [this] { listenHighlighted(); });
    play->setContext(Qt::WindowShortcut);
    // F2 opens the reading wherever the keyboard is on the page: in the filter, or on any column.
    auto* edit = new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { editHighlighted(); });
    edit->setContext(Qt::WindowShortcut);
    updateButtons();
}

// Called once from the constructor. The widgets were created as children of the page, and the
// layout moves them into the box, which the splitter then takes over.
QWidget* ReadingsPage::wordsPane() {
    auto* box = new QGroupBox(QStringLiteral("ことば"), this);
    box->setObjectName(QStringLiteral("wordsBox"));
    words_->setObjectName(QStringLiteral("wordList"));
    words_->setHeaderLabels({QStringLiteral("ことば"), QStringLiteral("読み")});
    words_->setRootIsDecorated(false);
    words_->setUniformRowHeights(true);
    words_->setSelectionMode(QAbstractItemView::SingleSelection);
    words_->header()->setStretchLastSection(true);
    words_->setMinimumHeight(words_->fontMetrics().height() * 6);  // the header and four words
    wordWritten_->setObjectName(QStringLiteral("wordWritten"));
    wordWritten_->setPlaceholderText(QStringLiteral("ことば (例: 祝津)"));
    // The field itself cuts longer input, typed or pasted, at the limit.
    wordWritten_->setMaxLength(speech::kMaxWordLength);
    wordReading_->setObjectName(QStringLiteral("wordReading"));
    wordReading_->setPlaceholderText(QStringLiteral("読み (例: しゅくづ)"));
    wordReading_->setMaxLength(speech::kMaxWordReadingLength);
    wordAdd_->setObjectName(QStringLiteral("wordAdd"));
    wordAdd_->setToolTip(QStringLiteral("書いたことばと読みを加えます"));
    wordChange_->setObjectName(QStringLiteral("wordChange"));
    wordChange_->setToolTip(QStringLiteral("選んだことばを、書いたことばと読みに変えます"));
    wordRemove_->setObjectName(QStringLiteral("wordRemove"));
    wordRemove_->setToolTip(QStringLiteral("選んだことばを消します"));
    wordListen_->setObjectName(QStringLiteral("wordListen"));
    wordListen_->setToolTip(QStringLiteral("書いた読みでことばを読み上げます"));
    // What the list does is said where the mouse rests: the page has no room for another paragraph.
    box->setToolTip(wordsHint());
    words_->setToolTip(wordsHint());

    // One row of fields and buttons, so the list keeps the room.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("ことば:"), box));
    row->addWidget(wordWritten_, 2);
    row->addWidget(new QLabel(QStringLiteral("読み:"), box));
    row->addWidget(wordReading_, 3);
    for (QPushButton* b : {wordAdd_, wordChange_, wordRemove_, wordListen_}) row->addWidget(b);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(words_, 1);
    layout->addLayout(row);

    connect(words_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // With no row highlighted the fields are left alone, so text being typed is not lost.
        if (item) {
            wordWritten_->setText(item->text(0));
            wordReading_->setText(item->text(1));
        }
        updateWordButtons();
    });
    connect(wordWritten_, &QLineEdit::textChanged, this, &ReadingsPage::updateWordButtons);
    connect(wordReading_, &QLineEdit::textChanged, this, &ReadingsPage::updateWordButtons);
    connect(wordAdd_, &QPushButton::clicked, this, [this] {
        const speech::Phrase t = typedWord();
        emit wordAddRequested(t.written, t.reading);
    });
    // Enter decides by the written form: if it equals the highlighted word, that word gets the new
    // reading, otherwise the pair is added. With 祝津 highlighted and still in the field, Enter
    // changes it; with another word typed, Enter adds that one.
    connect(wordReading_, &QLineEdit::returnPressed, this, [this] {
        const speech::Phrase t = typedWord(), h = highlightedWord();
        if (!h.written.isEmpty() && h.written == t.written)
            emit wordChangeRequested(h.written, t.written, t.reading);
        else
            emit wordAddRequested(t.written, t.reading);
    });
    // Unlike Enter, the button changes the highlighted word even when the written form was edited
    // too. The old form goes along to say which entry is meant.
    connect(wordChange_, &QPushButton::clicked, this, [this] {
        const speech::Phrase t = typedWord(), h = highlightedWord();
        if (!h.written.isEmpty()) emit wordChangeRequested(h.written, t.written, t.reading);
    });
    connect(wordRemove_, &QPushButton::clicked, this, [this] {
        if (const speech::Phrase h = highlightedWord(); !h.written.isEmpty()) emit wordRemoveRequested(h.written);
    });
    connect(wordListen_, &QPushButton::clicked, this, [this] {
        const speech::Phrase t = typedWord();
        emit wordListenRequested(t.written, t.reading);
    });
    updateWordButtons();
    return box;
}

// Signals stay blocked to the end of the method, so neither clearing nor refilling copies a row
// over what is typed in the fields. highlightWord fills them only if the word kept by name is
// still there.
void ReadingsPage::setWords(const std::vector<speech::Phrase>& words) {
    const QString keep = highlightedWord().written;
    const QSignalBlocker quiet(words_);
    words_->clear();
    QList<QTreeWidgetItem*> items;
    for (const speech::Phrase& p : words) items << new QTreeWidgetItem(QStringList{p.written, p.reading});
    words_->addTopLevelItems(items);
    words_->resizeColumnToContents(0);
    highlightWord(keep);
}

// No highlight gives an empty phrase, which callers recognize by the empty written form.
speech::Phrase ReadingsPage::highlightedWord() const {
    const QTreeWidgetItem* item = words_->currentItem();
    return item ? speech::Phrase{item->text(0), item->text(1)} : speech::Phrase{};
}

// An empty or unknown name clears the highlight and leaves the fields as they are. The loop does
// not stop at a match, so the last of several equal words is taken.
void ReadingsPage::highlightWord(const QString& written) {
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < words_->topLevelItemCount() && !written.isEmpty(); ++i)
        if (words_->topLevelItem(i)->text(0) == written) found = words_->topLevelItem(i);
    words_->setCurrentItem(found);
    if (found) {
        words_->scrollToItem(found);
        // Set by hand because setWords calls this with the list's signals blocked, when
        // currentItemChanged does not do it.
        wordWritten_->setText(found->text(0));
        wordReading_->setText(found->text(1));
    }
    updateWordButtons();
}

// Trimmed here for all users of the fields, so a field holding just spaces counts as empty.
speech::Phrase ReadingsPage::typedWord() const {
    return {wordWritten_->text().trimmed(), wordReading_->text().trimmed()};
}

// Adding needs both fields, changing needs a highlighted word as well, and removing looks at the
// highlight alone. For listening, one filled field is enough.
void ReadingsPage::updateWordButtons() {
    const speech::Phrase t = typedWord();
    const bool typed = !t.written.isEmpty() && !t.reading.isEmpty();
    const bool highlighted = words_->currentItem() != nullptr;
    wordAdd_->setEnabled(typed);
    wordChange_->setEnabled(typed && highlighted);
    wordRemove_->setEnabled(highlighted);
    wordListen_->setEnabled(!t.written.isEmpty() || !t.reading.isEmpty());
}

// Items are added in the order of feedList_, and currentFeed and the activated handler rely on the
// box index being an index into it.
void ReadingsPage::setFeeds(const std::vector<library::LibraryFeed>& feeds, const QString& current) {
    feedList_ = feeds;
    const QSignalBlocker quiet(feeds_);
    feeds_->clear();
    // -1 leaves an empty box without a choice. Otherwise the first feed stands unless current is
    // found, the same fallback that refresh uses in the controller.
    int chosen = feeds.empty() ? -1 : 0;
    for (std::size_t i = 0; i < feeds.size(); ++i) {
        feeds_->addItem(feeds[i].name);
        if (feeds[i].name == current) chosen = static_cast<int>(i);
    }
    feeds_->setCurrentIndex(chosen);
    if (feeds.empty())
        showState(
            QStringLiteral("路線ライブラリーにフィードがありません。ページ「路線」でフィードを読み込んでください。"));
    else
        showState(QString());  // a feed came in since
}

// Tells the page's own state text from other messages by comparing with stateMessage_. After an
// error was shown, an empty text clears the line; if a change's outcome has replaced the error
// meanwhile, the texts differ and the outcome stays.
void ReadingsPage::showState(const QString& text, bool problem) {
    // What the page said of the library or the file goes once it no longer holds; what was said
    // since (the outcome of a change) stays.
    if (!text.isEmpty())
        showMessage(text, problem);
    else if (!stateMessage_.isEmpty() && message_->text() == stateMessage_)
        showMessage(QString());
    stateMessage_ = text;
}

// With nothing chosen this is a default feed; the controller's refresh tests for its empty name.
library::LibraryFeed ReadingsPage::currentFeed() const {
    const int i = feeds_->currentIndex();
    return i >= 0 && i < static_cast<int>(feedList_.size()) ? feedList_[static_cast<std::size_t>(i)]
                                                            : library::LibraryFeed{};
}

// The old highlight and feed are read first, as both come from the readings about to be replaced.
// Null readings empty the list and leave the state message alone.
void ReadingsPage::setReadings(std::shared_ptr<const library::FeedReadings> readings) {
    const QString keep = highlightedStop() ? highlightedStop()->row.stopName : QString();
    const bool sameFeed = model_->readings() && readings && model_->readings()->feed == readings->feed;
    // Has to come before the move below, which leaves readings empty.
    if (readings) showState(readings->error, true);
    model_->setReadings(std::move(readings));
    // Routes is left out of the measuring; the header stretches its last section to the width that
    // remains.
    for (int c = 0; c < ReadingListModel::Routes; ++c) list_->resizeColumnToContents(c);
    const int flagged = model_->flaggedCount();
    flags_->setText(QStringLiteral("読みに印 (⚠) の付いた停留所が %1 あります。放送でどう言われるか確かめてください"
                                   "(印にマウスを置くと、理由と直し方が出ます)。")
                        .arg(flagged));
    flags_->setVisible(flagged > 0);
    // A stop of the same name in another feed is not the one the user was on, so a new feed starts
    // at its first row.
    highlightStop(sameFeed ? keep : QString());
}

// The feed box is disabled as well, so the feed cannot be switched from the page while its files
// are rewritten. The busy text stays after the end until another message replaces it.
void ReadingsPage::showBusy(bool busy) {
    busy_ = busy;
    model_->setEditable(editsAllowed());
    feeds_->setEnabled(!busy);
    if (busy) showMessage(QStringLiteral("放送用データを書き直しています…"));
    updateButtons();
}

// An empty reason lifts the lock. The reason takes the hint's place rather than the message line,
// so later messages do not cover it. Choosing a feed and listening remain possible.
void ReadingsPage::lockEdits(const QString& reason) {
    lockReason_ = reason;
    model_->setEditable(editsAllowed());
    hint_->setText(reason.isEmpty() ? readingHint() : reason);
    updateButtons();
}

void ReadingsPage::showMessage(const QString& text, bool problem) {
    message_->setText(text);
    // Set on each call, so the red of a problem does not carry over to the next ordinary message.
    message_->setStyleSheet(problem ? QStringLiteral("color: #b00020;") : QString());
}

void ReadingsPage::focusFilter() {
    filter_->setFocus(Qt::ShortcutFocusReason);
    filter_->selectAll();
}

// Null when no row is current. The pointer belongs to the model's readings, so callers copy what
// they need before replacing them.
const library::StopReading* ReadingsPage::highlightedStop() const {
    return model_->stopAt(list_->currentIndex().row());
}

// A stop that is missing or filtered out falls back to row 0, and an empty table clears the
// current index. The Reading column is made current so that the edit key finds an editable cell.
void ReadingsPage::highlightStop(const QString& stopName) {
    int row = stopName.isEmpty() ? -1 : model_->rowOf(stopName);
    if (row < 0 && model_->rowCount() > 0) row = 0;
    list_->setCurrentIndex(row < 0 ? QModelIndex() : model_->index(row, ReadingListModel::Reading));
    if (row >= 0) list_->scrollTo(list_->currentIndex());
    // Needed even after setCurrentIndex, which sends no currentChanged when the index stays the
    // same.
    updateButtons();
}

// Reached from F2, from Enter in the filter and from Enter on the list. The lock is tested first
// so that the user gets a reason instead of an editor that does not open.
void ReadingsPage::editHighlighted() {
    if (!highlightedStop()) return;
    if (!editsAllowed()) {
        showMessage(busy_ ? QStringLiteral("書き直しが終わってからもう一度どうぞ。") : lockReason_, true);
        return;
    }
    // The current cell may lie in another column, where editing is not allowed; the row is kept
    // and the column moved.
    const QModelIndex at = model_->index(list_->currentIndex().row(), ReadingListModel::Reading);
    list_->setCurrentIndex(at);
    list_->setFocus(Qt::OtherFocusReason);
    list_->edit(at);
}

// Normalizing comes first, so the empty test, the check for problems and the comparison with the
// shown reading work on one form.
void ReadingsPage::edited(const QString& stopName, const QString& typed) {
    const QString reading = gtfs::normalizedReading(typed);
    if (reading.isEmpty()) {
        showMessage(
            QStringLiteral("「%1」の読みを空にはできません。フィードの読みに戻すには「元に戻す」を押してください。")
                .arg(stopName),
            true);
        return;
    }
    if (const QString problem = gtfs::readingProblem(reading); !problem.isEmpty()) {
        showMessage(QStringLiteral("「%1」の読みを直せません: %2。").arg(stopName, problem), true);
        return;
    }
    const library::StopReading* now = model_->readings() ? model_->readings()->find(stopName) : nullptr;
    // The model compared the raw text; this catches input that differed as typed but normalizes to
    // the reading already shown, and saves a needless rewrite.
    if (now && now->shown == reading) return;
    emit changeRequested(stopName, reading);
}

// Ctrl+Z comes here without passing the button, so its conditions are tested again. A stop without
// a user reading is passed over silently, while a lock is explained.
void ReadingsPage::revertHighlighted() {
    const library::StopReading* s = highlightedStop();
    if (!s || s->origin != library::ReadingOrigin::User) return;
    if (!editsAllowed()) {
        showMessage(busy_ ? QStringLiteral("書き直しが終わってからもう一度どうぞ。") : lockReason_, true);
        return;
    }
    emit revertRequested(s->row.stopName);
}

// Listening changes nothing, so it is not held back by a running change or an import.
void ReadingsPage::listenHighlighted() {
    if (const library::StopReading* s = highlightedStop()) emit listenRequested(s->row.stopName);
}

// Has to run after anything that alters the highlight, the readings or the lock, since the button
// states are not worked out elsewhere.
void ReadingsPage::updateButtons() {
    const library::StopReading* s = highlightedStop();
    revert_->setEnabled(s && s->origin == library::ReadingOrigin::User && editsAllowed());
    listen_->setEnabled(s != nullptr);
}

// Returning true consumes the key, so neither the box nor the tree handles it a second time. Other
// events go on to the base class.
bool ReadingsPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys that passMoveToList does not take, such as letters, ← and →, fall through and stay with
    // the box.
    if (watched == filter_ && passMoveToList(key, list_)) return true;
    // The Enter that ends an edit comes up from the editor, which still has the keyboard; only
    // an Enter on the list itself opens the reading.
    if (watched == list_ && list_->hasFocus() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        editHighlighted();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace fb::console
