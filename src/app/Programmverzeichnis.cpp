#include "app/Programmverzeichnis.h"

#include <QDir>
#include <QFileInfo>

namespace telebench {

QString ProgrammVerzeichnis(const QString& exeDir) {
  const QString beside = QDir(exeDir).absolutePath() + u'/';
  if (QFileInfo::exists(beside + QStringLiteral("QorxText.ger"))) return beside;
  // An installation: share/telebench beside bin/ (the build tells the relative path).
  const QString share = QDir(exeDir + QStringLiteral("/" TELEBENCH_SHARE_FROM_BIN)).absolutePath() + u'/';
  if (QFileInfo::exists(share + QStringLiteral("QorxText.ger"))) return share;
  return beside;  // the loader reports the missing file under this name
}

}  // namespace telebench
