#pragma once
#include <QString>

namespace telebench {

// The directory the station's shipped files (language files, help) are read
// from, with a trailing "/": beside the executable, or the share/telebench
// directory of an installation.
QString ProgrammVerzeichnis(const QString& exeDir);

}  // namespace telebench
