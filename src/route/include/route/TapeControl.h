#pragma once
// The announcement tape as route setting and the display clear reach it; the tape implements it.

#include <QString>

namespace fb::route {

class TapeControl {
public:
    virtual ~TapeControl() = default;
    // Loads Folder + RouteNumber + "tp.csv" (Folder carries its separator, or is empty).
    virtual void LoadTapeData(const QString& folder, const QString& routeNumber) = 0;
    // The display clear locks the tape group; releasing it unlocks the group only with speech.
    virtual void setGroupEnabled(bool enabled) = 0;
};

}  // namespace fb::route
