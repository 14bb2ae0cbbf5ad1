#pragma once
// The console's page 「声」: the voices Open JTalk can read Japanese with (name, folder, size), the
// one chosen, what reads now — or, without Open JTalk or a voice, that espeak-ng reads and why —
// and the files left out with their reasons. It shows what it is told and asks for what the
// operator picks: a voice to read with, and 試聴 of the highlighted one. The program wires it to the
// voice catalog and the per-user settings (app/VoiceWiring).

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace fb::console {

class VoicePage : public QWidget {
    Q_OBJECT
public:
    struct Voice {
        QString path;
        QString name;
        QString folder;
        QString size;   // as a person reads it: 1.1 MB
        QString label;  // システム, ユーザー
    };
    struct LeftOut {
        QString path;
        QString reason;
    };

    explicit VoicePage(QWidget* parent = nullptr);

    // The voices found and the one that reads (empty: none). The highlight stays on the voice it
    // was on when that is still there, else goes to the one that reads.
    void showVoices(const QList<Voice>& voices, const QString& reading);
    // Files passed over and walks cut short.
    void showLeftOut(const QList<LeftOut>& files, const QStringList& notes);
    // What reads Japanese, in one line; and a note under it (a fallback, espeak-ng and why), empty
    // for none.
    void showEngine(const QString& engine, const QString& note);
    // Where a user puts voices of their own.
    void showUserFolder(const QString& folder);
    // 試聴 under way, or what went wrong with it (empty: nothing).
    void showAudition(bool running, const QString& problem = {});

    QString highlighted() const;
    QString reading() const { return reading_; }

signals:
    // The page was first shown: the voices are wanted.
    void needed();
    void voiceChosen(const QString& path);
    void auditionRequested(const QString& path);
    void auditionStopRequested();
    void rescanRequested();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void markReading();
    void updateButtons();

    QTreeWidget* voices_;
    QLabel* engine_;
    QLabel* note_;
    QLabel* userFolder_;
    QLabel* audition_;
    QPushButton* choose_;
    QPushButton* listen_;
    QPushButton* stop_;
    QTreeWidget* leftOut_;
    QLabel* leftOutTitle_;
    QString reading_;
    bool wanted_ = false;
    bool auditioning_ = false;
};

}  // namespace fb::console
