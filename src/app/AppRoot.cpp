#include "app/AppRoot.h"

namespace fb {

AppRoot::AppRoot() = default;
AppRoot::~AppRoot() = default;

bool AppRoot::start() { return false; }

}  // namespace fb
