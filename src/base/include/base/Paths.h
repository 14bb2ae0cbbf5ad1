#pragma once

#include <QString>

namespace fb::base {

// A folder setting gets the platform's separator before a file name unless it is empty or already
// ends in one; an empty folder leaves the name relative to the working directory.
QString joinFolder(const QString& folder, const QString& fileName);

// joinFolder(folder, fileName), or, when no file has exactly that name but one in the folder differs
// from it only in letter case (88.HY3 for 88.hy3, as the maker's own systems never told them apart),
// that one.
QString findInFolder(const QString& folder, const QString& fileName);

// The executable's base name ("fareboard") and folder, as the settings file and channel names use.
QString executableBaseName();
QString executableDir();

}  // namespace fb::base
