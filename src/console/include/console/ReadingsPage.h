#pragma once
// The console's page 「読み」: the stops of one feed of the library with the reading their
// announcements say, where it comes from and the routes that say it; a filter; the reading edited
// in place, 「元に戻す」 and 「試聴」. Below them the user's own words 「ことば」, read so in every
// text, with 「追加」 「変更」 「削除」 and 「試聴」. It only shows and asks; ReadingsController and
// WordsController do the work.

#include "library/FeedReadings.h"
#include "speech/SpokenText.h"

#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class QTreeWidget;

namespace fb::console {

class ReadingListModel;

class ReadingsPage : public QWidget {
    Q_OBJECT
public:
    explicit ReadingsPage(QWidget* parent = nullptr);

    // The feeds to choose from; current is chosen when it is one of them, else the first.
    void setFeeds(const std::vector<library::LibraryFeed>& feeds, const QString& current);
    library::LibraryFeed currentFeed() const;
    // The stops of the chosen feed; the highlighted stop stays highlighted when it is still there.
    void setReadings(std::shared_ptr<const library::FeedReadings> readings);
    const ReadingListModel& model() const { return *model_; }

    // A change is being written: nothing can be edited or chosen until it is done.
    void showBusy(bool busy);
    // Not empty: why readings cannot be changed now (the feed being imported). Listening still works.
    void lockEdits(const QString& reason);
    void showMessage(const QString& text, bool problem = false);

    void focusFilter();
    // The user's words, in their order; the word highlighted stays so when it is still there.
    void setWords(const std::vector<speech::Phrase>& words);
    // The word highlighted in 「ことば」 (empty written: none).
    speech::Phrase highlightedWord() const;
    void highlightWord(const QString& written);
    // What the word fields hold.
    speech::Phrase typedWord() const;

    // The stop the list highlights, or null.
    const library::StopReading* highlightedStop() const;
    void highlightStop(const QString& stopName);
    // Opens the reading of the highlighted stop for editing.
    void editHighlighted();

signals:
    void feedChosen(const fb::library::LibraryFeed& feed);
    void changeRequested(const QString& stopName, const QString& reading);
    void revertRequested(const QString& stopName);
    void listenRequested(const QString& stopName);
    void wordAddRequested(const QString& written, const QString& reading);
    void wordChangeRequested(const QString& oldWritten, const QString& written, const QString& reading);
    void wordRemoveRequested(const QString& written);
    // Hear text said with the word as typed (its reading given even before it is kept).
    void wordListenRequested(const QString& written, const QString& reading);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the user typed, checked before it is asked for.
    void edited(const QString& stopName, const QString& typed);
    void revertHighlighted();
    void listenHighlighted();
    void updateButtons();
    // A message about the library or the feed's file (empty: none now).
    void showState(const QString& text, bool problem = false);
    bool editsAllowed() const { return !busy_ && lockReason_.isEmpty(); }
    QWidget* wordsPane();
    void updateWordButtons();

    ReadingListModel* model_;
    QComboBox* feeds_;
    QLineEdit* filter_;
    QTreeView* list_;
    QPushButton* revert_;
    QPushButton* listen_;
    QLabel* hint_;
    QLabel* message_;
    QLabel* flags_;
    QTreeWidget* words_;
    QLineEdit* wordWritten_;
    QLineEdit* wordReading_;
    QPushButton* wordAdd_;
    QPushButton* wordChange_;
    QPushButton* wordRemove_;
    QPushButton* wordListen_;
    std::vector<library::LibraryFeed> feedList_;
    bool busy_ = false;
    QString lockReason_;
    QString stateMessage_;
};

// What the page says about what a reading may hold.
QString readingHint();
// What the page says about the user's words.
QString wordsHint();

}  // namespace fb::console
