#pragma once
// Names the settings file cannot hold. It keeps its texts in code page 932, so a name with any
// other character would come back with "?" in its place at the next start.

#include <QString>

namespace fb::options {

// Empty when the settings file can hold name; otherwise the message that tells the operator why a
// picked name was refused.
QString codePageRefusal(const QString& name);

}  // namespace fb::options
