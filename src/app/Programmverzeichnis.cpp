#include "app/Programmverzeichnis.h"

#include <QDir>
#include <QFileInfo>

namespace telebench {

QString ProgrammVerzeichnis(const QString& exeDir) {
  const QString beside = QDir(exeDir).absolutePath() + u'/';
  if (QFileInfo::exists(beside + QStringLiteral("QorxText.ger"))) return beside;
  const QString share = QDir(exeDir + QStringLiteral("/../share/telebench")).absolutePath() + u'/';
  if (QFileInfo::exists(share + QStringLiteral("QorxText.ger"))) return share;
  return beside;  // the loader reports the missing file under this name
}

}  // namespace telebench
