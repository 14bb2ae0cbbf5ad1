#pragma once
// Waits on the user-interface thread that keep every window painting and every timer (the stop-name
// scroll, the clock) running, while operator input is held back until the wait ends; held input is
// delivered afterwards, in order.

#include <functional>

namespace fb::platform {

// Returns after ms milliseconds.
void waitFor(int ms);

// Returns once done() is true (checked every few milliseconds), or after maxMs (< 0: no limit).
void waitUntil(const std::function<bool()>& done, int maxMs = -1);

}  // namespace fb::platform
