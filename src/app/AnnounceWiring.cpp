/*
 * Keeps the announcement tape and the language box in step with one stored list: a choice in the
 * box is written to the settings, and follow() carries the stored list to both.
 */
#include "app/AnnounceWiring.h"

#include "announce/AnnounceSettings.h"
#include "announce/AnnouncementTape.h"
#include "console/AnnounceLanguagesBox.h"
#include "console/DisplayPage.h"

namespace fb::app {

AnnounceWiring::AnnounceWiring(base::UserSettings& settings, announce::AnnouncementTape& tape,
                               console::DisplayPage& page, QObject* parent)
    : QObject(parent), settings_(settings), tape_(tape), box_(new console::AnnounceLanguagesBox) {
    page.addGroup(box_);
    // Done before the connect below, so filling the box at start cannot come back as a choice and
    // be stored.
    follow(announce::storedLanguages(settings_));
    connect(box_, &console::AnnounceLanguagesBox::languagesChosen, this, [this](const QStringList& extras) {
        settings_.set(announce::keys::kLanguages, announce::languageList(extras));
    });
    // A change from elsewhere (another page, a hand-edited file read again) reaches both.
    base::onChange(settings_, announce::keys::kLanguages, this,
                   [this](const QString&) { follow(announce::storedLanguages(settings_)); });
}

// Both get the same parsed extras, so the box shows what the tape was given.
void AnnounceWiring::follow(const QString& list) {
    const QStringList extras = announce::extraLanguages(list);
    tape_.setLanguages(extras);
    box_->showLanguages(extras);
}

}  // namespace fb::app
