#pragma once
// The languages of the announcements as the program wires them: the switches on the console's page
// 「表示」 (a group of their own), the key announce/languages, and the tape, which says the languages
// switched on from its next row on. The key and the switches show the same thing both ways.

#include "base/UserSettings.h"

#include <QObject>

namespace fb::announce {
class AnnouncementTape;
}  // namespace fb::announce

namespace fb::console {
class AnnounceLanguagesBox;
class DisplayPage;
}  // namespace fb::console

namespace fb::app {

class AnnounceWiring : public QObject {
    Q_OBJECT
public:
    AnnounceWiring(base::UserSettings& settings, announce::AnnouncementTape& tape, console::DisplayPage& page,
                   QObject* parent = nullptr);

    console::AnnounceLanguagesBox& box() { return *box_; }

private:
    void follow(const QString& list);

    base::UserSettings& settings_;
    announce::AnnouncementTape& tape_;
    console::AnnounceLanguagesBox* box_;
};

}  // namespace fb::app
