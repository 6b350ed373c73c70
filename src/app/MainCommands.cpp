#include "app/MainCommands.h"

#include <QFileInfo>

#include "config/Settings.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "log/LogCommands.h"

namespace telebench {

namespace {
QString WithoutDots(QString s) {
  while (s.endsWith(u'.')) s.chop(1);
  return s.trimmed();
}
}  // namespace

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

QString VersionText(const Station& st) {
  const T_AllgVar& av = st.av;
  return av.GetText(kTxtTitle).trimmed() + u'\n' + WithoutDots(av.GetText(kTxtMenuHelp + 2)) + u' ' +
         QStringLiteral(TELEBENCH_VERSION);
}

}  // namespace telebench
