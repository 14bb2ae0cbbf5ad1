/*
 * Runs trips by the timetable, through a source it owns and hooks into the executor; a run is
 * stopped before its trip changes.
 */
#include "run/RunModel.h"

namespace fb::run {

RunModel::RunModel(RunClock& clock, RunDoor& door, QObject* parent) : RunExecutor(door, parent), timetable_(clock) {
    setSource(&timetable_);
}

RunModel::~RunModel() = default;

void RunModel::setTrip(const timetable::Trip& trip) {
    if (phase() != RunStatus::Phase::Idle) stop();
    timetable_.setTrip(trip);
    clearNote();  // it was about the trip before
    tell();
}

void RunModel::clearTrip() { setTrip({}); }

void RunModel::setSpeed(int speed) {
    // setSpeed is false for a speed not offered or already set, and then nothing is sent out.
    if (timetable_.setSpeed(speed)) tell();
}

}  // namespace fb::run
