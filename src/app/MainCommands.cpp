/*
 * Builds the texts and values that the main window shows or acts on: its caption, help addresses,
 * the information lines, and the captions and function-key shortcuts of the send menu items. Each
 * function reads the station's general variables or parameter record and returns a value. ShowHelp
 * is the only one that reports to the display.
 */
#include "app/MainCommands.h"

#include <QFileInfo>

#include "config/Settings.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "log/LogCommands.h"
#include "send/SendRecords.h"

namespace telebench {

QString MainWindowCaption(const Station& st) {
  const T_AllgVar& av = st.av;
  // Without a send-definition file name, the default name built from the text table is shown.
  const QString def = av.files.dtSeTeLi.isEmpty() ? BuildFileName(av, kTxtSendDefFile) : av.files.dtSeTeLi;
  const QFileInfo fi(def);
  // A trailing slash is added to the file's directory before comparing it with the data directory,
  // which carries one.
  const bool inDataDir = !av.files.DataDir.isEmpty() && SameFile(fi.absolutePath() + u'/', av.files.DataDir);
  return InstanceSuffix(av) + av.GetText(kTxtTitle) + (inDataDir ? fi.fileName() : def) + QStringLiteral("    ") +
         av.files.DataDir;
}

QUrl HelpUrl(const QString& file, int context) {
  QUrl url = QUrl::fromLocalFile(file);
  // A context of 0 or less gives no anchor; 5500 gives "#ctx5500".
  if (context > 0) url.setFragment(QStringLiteral("ctx") + QString::number(context));
  return url;
}

bool ShowHelp(Station& st, int context, const std::function<bool(const QUrl&)>& open) {
  const QString file = st.av.texts.HelpFile;
  // An empty name, or a path that is not a regular file, is reported and the opener is not called.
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

QString SendItemCaption(const T_AllgVar& av, const T_SendHeader& h, int i, bool edit) {
  // Upper-case hexadecimal, so item 10 is "A" and item 12 is "C".
  QString t = QString::number(i, 16).toUpper();
  if (h.state != rsIdle) t += QStringLiteral(" *");
  // A trigger outside the range from trOperator to trCycle adds no text at all.
  if (h.trigger >= trOperator && h.trigger <= trCycle) {
    t += av.GetText(kTxtTriggerMark + h.trigger);
    if (h.trigger == trReceivedType) t += QString::number(h.trigPar);
    if (h.trigger == trMinute || h.trigger == trCycle) t += QString::number(h.trigMinute);
  }
  t += QStringLiteral("  ") + h.name.str();
  if (edit) t += QStringLiteral("...");
  return t;
}

QKeyCombination SendShortcut(const T_ParamRec& p, SendGroup g, int i) {
  static constexpr struct {
    int option;
    Qt::KeyboardModifiers mods;
  } kGroups[] = {{4, Qt::ShiftModifier}, {5, Qt::AltModifier}, {6, Qt::ShiftModifier | Qt::ControlModifier},
                 {7, Qt::ControlModifier}};
  // The table is indexed in the order of SendGroup, so EditSet uses option 4 with Shift and
  // SendList uses option 7 with Ctrl.
  const auto& k = kGroups[int(g)];
  // Items outside 1..12, or a group whose option is off, get the empty combination 0.
  if (i < 1 || i > 12 || !p.options[k.option]) return QKeyCombination::fromCombined(0);
  // Item i maps to function key i, so item 12 gets F12.
  return QKeyCombination(k.mods, Qt::Key(Qt::Key_F1 + (i - 1)));
}

}  // namespace telebench
