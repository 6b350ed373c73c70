#include "app/MainCommands.h"

#include <QFileInfo>

#include "config/Settings.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "log/LogCommands.h"

namespace telebench {

QString MainWindowCaption(const Station& st) {
  const T_AllgVar& av = st.av;
  const QString def = av.files.dtSeTeLi.isEmpty() ? BuildFileName(av, kTxtSendDefFile) : av.files.dtSeTeLi;
  const QFileInfo fi(def);
  const bool inDataDir = !av.files.DataDir.isEmpty() && SameFile(fi.absolutePath() + u'/', av.files.DataDir);
  return InstanceSuffix(av) + av.GetText(kTxtTitle) + (inDataDir ? fi.fileName() : def) + QStringLiteral("    ") +
         av.files.DataDir;
}

QUrl HelpUrl(const QString& file, int context) {
  QUrl url = QUrl::fromLocalFile(file);
  if (context > 0) url.setFragment(QStringLiteral("ctx") + QString::number(context));
  return url;
}

bool ShowHelp(Station& st, int context, const std::function<bool(const QUrl&)>& open) {
  const QString file = st.av.texts.HelpFile;
  if (file.isEmpty() || !QFileInfo(file).isFile()) {
    if (st.display) st.display->ShowMsg(FormatText(st.av.GetText(kTxtFileMissing), {file}), MsgKind::Warning);
    return false;
  }
  return open(HelpUrl(file, context));
}

QString FourPartVersion(const QString& version) {
  QStringList parts = version.split(u'.');
  QStringList out;
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    const int n = i < parts.size() ? parts[i].toInt(&ok) : 0;
    out << QString::number(ok ? n : 0);
  }
  return out.join(u'.');
}

QStringList InfoLines(const Station& st) {
  const T_AllgVar& av = st.av;
  const QString product = QStringLiteral(TELEBENCH_VERSION);
  const QString copyright = QStringLiteral(TELEBENCH_COPYRIGHT);
  const QString notice = copyright.isEmpty() ? QStringLiteral("Copyright: ?") : u' ' + copyright;
  const QString version =
      av.GetText(kTxtInfoVersion) + FourPartVersion(product) + QStringLiteral("   ") + product + av.GetText(1);
  return {QString(), av.GetText(kTxtInfoProduct), QString(), notice, QString(), version, QString(),
          av.GetText(kTxtInfoLast)};
}

}  // namespace telebench
