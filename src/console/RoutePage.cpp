/*
 * Shows the route library as a filterable list and passes the user's wishes on as signals: a route
 * chosen, a feed to import, an import to cancel. The controller answers through setLibrary,
 * showImportRunning, showImportProgress and showMessage, and the page itself neither reads nor
 * imports anything. Typing resets the model, which loses the current row, so filter and library
 * changes both end in highlightFirst; Enter then takes the first match without a further key. The
 * button and Ctrl+O meet in askForFeed, which holds the check against a second import.
 */
#include "console/RoutePage.h"

#include "FilteredList.h"

#include "console/FeedDialog.h"
#include "console/RouteListModel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

namespace fb::console {

RoutePage::RoutePage(QWidget* parent)
    : QWidget(parent), model_(new RouteListModel(this)), filter_(new QLineEdit(this)), list_(new QTreeView(this)),
      import_(new QPushButton(QStringLiteral("フィードを読み込む…"), this)), progress_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("中止"), this)), phase_(new QLabel(this)), message_(new QLabel(this)),
      warnings_(new QPlainTextEdit(this)), feedNote_(new QLabel(this)) {
    setObjectName(QStringLiteral("RoutePage"));
    filter_->setObjectName(QStringLiteral("routeFilter"));
    setUpFilter(filter_, QStringLiteral("路線名・停留所・読み・英語名・系統番号で絞り込み (Ctrl+F)"));
    filter_->installEventFilter(this);
    list_->setObjectName(QStringLiteral("routeList"));
    // The list gets its model here. The header calls below and the connection to the selection
    // model further down depend on that, so this call stays ahead of them.
    setUpRowList(list_, model_);
    list_->header()->setStretchLastSection(false);
    list_->installEventFilter(this);
    feedNote_->setObjectName(QStringLiteral("feedValidity"));
    feedNote_->setWordWrap(true);
    feedNote_->setStyleSheet(QStringLiteral("color: #b00020;"));
    feedNote_->hide();
    import_->setObjectName(QStringLiteral("importFeed"));
    import_->setToolTip(QStringLiteral("GTFS-JP のフィード(zip かフォルダー)を路線の一覧に加えます (Ctrl+O)"));
    progress_->setObjectName(QStringLiteral("importProgress"));
    // The bar counts in thousandths, the scale showImportProgress converts its fraction to.
    progress_->setRange(0, 1000);
    cancel_->setObjectName(QStringLiteral("importCancel"));
    phase_->setObjectName(QStringLiteral("importPhase"));
    message_->setObjectName(QStringLiteral("libraryMessage"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    warnings_->setObjectName(QStringLiteral("importWarnings"));
    warnings_->setReadOnly(true);
    warnings_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    warnings_->setMaximumHeight(fontMetrics().lineSpacing() * 7);
    warnings_->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(filter_, 1);
    top->addWidget(import_);
    auto* running = new QHBoxLayout;
    running->addWidget(phase_);
    running->addWidget(progress_, 1);
    running->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    QLabel* none = addNoMatchLine(this, filter_, model_, QStringLiteral("路線"));
    none->setObjectName(QStringLiteral("routeFilterEmpty"));
    layout->addWidget(none);
    layout->addWidget(feedNote_);
    layout->addLayout(running);
    layout->addWidget(message_);
    layout->addWidget(warnings_);
    // Puts the page in its resting state: progress bar, phase and cancel button hidden, import
    // button enabled.
    showImportRunning(false);

    // The dialog sits behind a replaceable function, and an empty path means that the user gave
    // up. askForFeed also takes an unset function as giving up.
    chooseFeed = [](QWidget* owner, const QString& start) {
        FeedDialog dlg(owner, start);
        return dlg.exec() == QDialog::Accepted ? dlg.chosenPath() : QString();
    };

    // The order matters: the filter resets the model and the list loses its current row, and only
    // then can the first of the new rows be highlighted.
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_->setFilter(text);
        highlightFirst();
    });
    connect(filter_, &QLineEdit::returnPressed, this, &RoutePage::chooseHighlighted);
    // A view gets a new selection model whenever its model is set. Giving the list another model
    // later would leave this connection on the old one, and the note would stop following the
    // highlight.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, &RoutePage::showFeedNote);
    connect(list_, &QTreeView::activated, this, &RoutePage::chooseHighlighted);
    connect(import_, &QPushButton::clicked, this, &RoutePage::askForFeed);
    connect(cancel_, &QPushButton::clicked, this, &RoutePage::cancelRequested);
    // Window-wide, so that they work from any control of the console.
    auto* find = new QShortcut(QKeySequence::Find, this, [this] { focusFilter(); });
    find->setContext(Qt::WindowShortcut);
}

// The shortcut is a child of the window and not of the page, so it would outlive the page and call
// into it through the captured this.
RoutePage::~RoutePage() { delete open_; }

bool RoutePage::event(QEvent* e) {
    // Ctrl+O belongs to the whole window the page is in, whichever page is shown: a shortcut of
    // the page itself would sleep while another page is in front.
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) {
        // A page without a parent is its own window and gets no shortcut here. Show is watched as
        // well as ParentChange because the window also changes when a widget further up is moved,
        // and the page gets no ParentChange for that.
        QWidget* top = window();
        // The shortcut is kept as long as the window is the same. Making one at each Show would
        // leave several for the same key, which Qt reports as ambiguous instead of activating one.
        if (top != this && (!open_ || open_->parent() != top)) {
            delete open_;
            // The page is asked to the front before the feed dialog opens, since the key may be
            // pressed while another page is shown.
            open_ = new QShortcut(QKeySequence::Open, top, [this] {
                emit pageWanted();
                askForFeed();
            });
            open_->setContext(Qt::WindowShortcut);
        }
    }
    return QWidget::event(e);
}

void RoutePage::setLibrary(std::shared_ptr<const library::SearchableLibrary> library) {
    model_->setLibrary(std::move(library));
    // A column no route fills takes no room. Where the bus goes comes first and is never wider than
    // a long name, so that both its columns stay in sight at the console's size (the rest scrolls).
    const int wide = list_->fontMetrics().horizontalAdvance(QChar(0x3042));
    for (int c = 0; c < RouteListModel::ColumnCount; ++c) {
        // Columns are judged anew for each library, so one that was hidden comes back when a route
        // fills it.
        list_->setColumnHidden(c, !model_->columnUsed(c));
        list_->resizeColumnToContents(c);
        // The limit counts full-width characters: where one is 13 pixels wide, this column gets at
        // most 13 * 18 = 234. Narrower contents keep their own width, as the minimum of the two is
        // taken.
        if (c == RouteListModel::Name) list_->setColumnWidth(c, std::min(list_->columnWidth(c), wide * 18));
        if (c == RouteListModel::Direction) list_->setColumnWidth(c, std::min(list_->columnWidth(c), wide * 14));
        if (c == RouteListModel::Ends) list_->setColumnWidth(c, std::min(list_->columnWidth(c), wide * 20));
    }
    highlightFirst();
}

void RoutePage::focusFilter() {
    filter_->setFocus(Qt::ShortcutFocusReason);
    filter_->selectAll();
}

void RoutePage::askForFeed() {
    // Ctrl+O comes here without passing the button, so the button's state is checked by hand.
    // isHidden() is true only for a button hidden itself; isVisible() would also be false while
    // the whole page is behind another one and would block the shortcut there.
    if (import_->isHidden() || !import_->isEnabled()) return;  // one import at a time
    const QString path = chooseFeed ? chooseFeed(window(), feedDialogFolder) : QString();
    if (path.isEmpty()) return;
    // The next dialog starts in the folder that holds the chosen feed: /data/feeds/a.zip leaves
    // /data/feeds. A feed that is itself a folder leaves its parent in the same way.
    feedDialogFolder = QFileInfo(path).absolutePath();
    emit importRequested(path);
}

// The message is cleared only at the start. At the end it is left alone, and the controller writes
// the outcome after this call.
void RoutePage::showImportRunning(bool running) {
    import_->setEnabled(!running);
    progress_->setVisible(running);
    cancel_->setVisible(running);
    phase_->setVisible(running);
    if (running) {
        progress_->setValue(0);
        phase_->clear();
        message_->clear();
    }
}

void RoutePage::showImportProgress(double fraction, const QString& phase) {
    // The fraction comes from the importer and is clamped, so a value slightly above 1 stays at
    // the end of the bar; 0.4567 becomes 456.
    progress_->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 1000));
    phase_->setText(phase);
}

// Each call replaces text, colour and warnings together, so nothing of an earlier message is left
// beside the new one. The empty style sheet brings back the normal colour.
void RoutePage::showMessage(const QString& text, bool problem, const QStringList& warnings) {
    message_->setText(text);
    message_->setStyleSheet(problem ? QStringLiteral("color: #b00020;") : QString());
    warnings_->setPlainText(warnings.join(QLatin1Char('\n')));
    warnings_->setVisible(!warnings.isEmpty());
}

// With no current row the index is invalid and its row is -1, for which routeAt gives null;
// callers have to check.
const library::LibraryRoute* RoutePage::highlightedRoute() const {
    return model_->routeAt(list_->currentIndex().row());
}

void RoutePage::showFeedNote() {
    // The highlighted route's feed, when the day is outside its dates: said under the list, where
    // it is seen without scrolling to the column.
    const library::LibraryRoute* r = highlightedRoute();
    // An empty warning means that there is nothing to say for the day, and the line is then
    // hidden.
    const QString note = r ? timetable::validityWarning(r->validity, model_->today()) : QString();
    feedNote_->setText(r && !note.isEmpty() ? QStringLiteral("フィード %1: %2").arg(r->feed, note) : QString());
    feedNote_->setVisible(!feedNote_->text().isEmpty());
}

// Called after a reset, when the list has no current row. With no match the index goes from none
// to none and currentChanged is not sent, so the note is refreshed by hand; the previous route's
// warning would stay otherwise.
void RoutePage::highlightFirst() {
    if (model_->rowCount() > 0)
        list_->setCurrentIndex(model_->index(0, 0));
    else
        list_->setCurrentIndex({});
    showFeedNote();
}

void RoutePage::chooseHighlighted() {
    if (const library::LibraryRoute* r = highlightedRoute()) emit routeChosen(*r);
}

bool RoutePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filter_ && event->type() == QEvent::KeyPress &&
        passMoveToList(static_cast<QKeyEvent*>(event), list_))
        return true;
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true keeps the key from the list, which could otherwise answer it with
        // activated as well and so choose the route twice.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            chooseHighlighted();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace fb::console
