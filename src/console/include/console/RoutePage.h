#pragma once
// The console's page 「路線」: the routes of every imported feed, a filter, and the feed import with
// its progress. It only shows and asks; RouteLibraryController does the work.

#include "library/RouteFilter.h"
#include "library/RouteLibrary.h"

#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace fb::console {

class RouteListModel;

class RoutePage : public QWidget {
    Q_OBJECT
public:
    explicit RoutePage(QWidget* parent = nullptr);
    ~RoutePage() override;

    void setLibrary(std::shared_ptr<const library::SearchableLibrary> library);
    // The filter box takes the keyboard (after an import, on Ctrl+F).
    void focusFilter();
    // The file dialog; a chosen feed is asked for with importRequested.
    void askForFeed();

    void showImportRunning(bool running);
    void showImportProgress(double fraction, const QString& phase);
    // One line of outcome; warnings, when there are any, in a scrolling box below it.
    void showMessage(const QString& text, bool problem = false, const QStringList& warnings = {});

    // The route the list highlights, or null.
    const library::LibraryRoute* highlightedRoute() const;
    const RouteListModel& model() const { return *model_; }

    // Where the file dialog starts; the folder of the last feed once one was chosen.
    QString feedDialogFolder;
    // Replaceable so that tests need not drive a modal dialog: returns the chosen path or empty.
    std::function<QString(QWidget* owner, const QString& startFolder)> chooseFeed;

signals:
    void importRequested(const QString& feedPath);
    void cancelRequested();
    void routeChosen(const fb::library::LibraryRoute& route);
    // Ctrl+O on another page of the window: the page is to be brought to the front.
    void pageWanted();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseHighlighted();
    void highlightFirst();
    void showFeedNote();

    RouteListModel* model_;
    QLineEdit* filter_;
    QTreeView* list_;
    QPushButton* import_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QLabel* phase_;
    QLabel* message_;
    QPlainTextEdit* warnings_;
    QLabel* feedNote_;
    QPointer<QShortcut> open_;  // on the window, gone with the page
};

}  // namespace fb::console
