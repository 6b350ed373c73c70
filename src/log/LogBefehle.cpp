/*
 * Works out the live log's file name, starts a new file at the hour boundaries the settings ask
 * for, and carries out the log commands (delete, open, open recent, save under a name) on a
 * LogStore. The functions share av.dtlog as the path of the log in use and log.letzteMinute as the
 * last minute checked. Questions and messages go through the station's display; without a display,
 * every question counts as declined.
 */
#include "log/LogBefehle.h"

#include "core/DateiSichern.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "config/Settings.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "log/LogStore.h"

namespace telebench {

namespace {
// Local time in ms read as a calendar date and time.
QDateTime Ortszeit(int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

int Stunden(const T_AllgVar& av) { return av.paramRec.flag(kFlagLogHours); }

// The first "%s" takes the value; without one, the value is appended after a single space, so
// "Delete" with "a.log" gives "Delete a.log".
QString Einsetzen(const QString& text, const QString& wert) {
  QString t = text;
  const qsizetype i = t.indexOf(QLatin1String("%s"));
  if (i >= 0) return t.replace(i, 2, wert);
  return t.isEmpty() || t.endsWith(u' ') ? t + wert : t + u' ' + wert;
}
}  // namespace

bool LogStuendlich(const T_AllgVar& av) {
  const int n = Stunden(av);
  // An hour count outside 1 to 24 switches the new files off altogether.
  return av.paramRec.flag(kFlagNewLogEvery) != 0 && n >= 1 && n <= 24;
}

QString LogFileName(const T_AllgVar& av, int64_t jetztMs) {
  QString name = av.DataDir + av.GetText(kTxtLogBase) + InstanceSuffix(av);
  if (LogStuendlich(av)) {
    const QDateTime t = Ortszeit(jetztMs);
    const QDate d = t.date();
    const int n = Stunden(av);
    const bool mitDatum = av.paramRec.flag(kFlagLogNameDate) != 0;
    // The hour is rounded down to a multiple of n: n = 6 at 14:35 gives 12, so on the 7th without
    // the date the stamp is "0712".
    const int h = t.time().hour() / n * n;
    if (n == 24)
      name += mitDatum ? QString::asprintf("%d%.2d%.2d", d.year(), d.month(), d.day())
                       : QString::asprintf("%.2d", d.day());
    else
      name += mitDatum ? QString::asprintf("%d%.2d%.2d%.2d", d.year(), d.month(), d.day(), h)
                       : QString::asprintf("%.2d%.2d", d.day(), h);
    return name + av.GetText(kTxtLogExt);
  }
  // Outside hourly mode, a name in dtStartLog wins over the generated one.
  if (!av.dtStartLog.isEmpty()) return av.dtStartLog;
  return name + av.GetText(kTxtLogExt);
}

// "dir/log.dat" with 3 gives "dir/log_3.dat"; a name without an extension only gets "_3".
QString NummerierterName(const QString& name, int n) {
  const QFileInfo fi(name);
  const QString suffix = fi.suffix();
  QString stamm = fi.fileName();
  if (!suffix.isEmpty()) stamm.chop(suffix.size() + 1);
  QString neu = stamm + u'_' + QString::number(n);
  if (!suffix.isEmpty()) neu += u'.' + suffix;
  const QString dir = fi.path();
  // A bare name has the path ".", which is only put back when the name began with "./".
  return dir == QLatin1String(".") && !name.startsWith(QLatin1String("./")) ? neu : dir + u'/' + neu;
}

bool GleicheDatei(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return a == b;
  const QFileInfo fa(a), fb(b);
  // Canonical paths resolve links but need both files to exist; otherwise the cleaned absolute
  // paths are compared.
  if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
  return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

void LogStart(LogStore& log) {
  T_AllgVar& av = log.station().av;
  if (av.dtlog.isEmpty()) av.dtlog = LogFileName(av, log.JetztMs());
  log.LogOpen(av.dtlog, false);
}

bool LogStundenPruefung(LogStore& log) {
  T_AllgVar& av = log.station().av;
  if (!av.online || !LogStuendlich(av)) return false;
  const int64_t ms = log.JetztMs();
  const QTime t = Ortszeit(ms).time();
  // The check acts only when the minute has changed since the last call.
  if (t.minute() == log.letzteMinute) return false;
  log.letzteMinute = t.minute();
  // A new file begins only at minute 0 of an hour divisible by n; for n = 6 that is 0, 6, 12 and
  // 18.
  if (t.minute() != 0 || t.hour() % Stunden(av) != 0) return false;
  log.AnsichtenLoeschen(true);
  log.LogClose();
  log.letzte().Loeschen();
  log.LogNewUnter(LogFileName(av, ms));
  return true;
}

bool LogOnlineStart(LogStore& log) {
  T_AllgVar& av = log.station().av;
  const bool stuendlich = LogStuendlich(av);
  // In hourly mode the start name is dropped, so that the name follows the clock.
  if (stuendlich) av.dtStartLog.clear();
  const QString name = LogFileName(av, log.JetztMs());
  bool anderer = false;
  // For another file the old one is closed and the new one opened; for the same file in hourly
  // mode the log is finalised and reopened.
  if (!GleicheDatei(name, av.dtlog)) {
    log.LogClose();
    av.dtlog = name;
    log.LogOpen(name, stuendlich);
    anderer = true;
  } else if (stuendlich) {
    log.LogFinalize();
    log.LogOpen(av.dtlog, true);
  }
  log.ZaehlerLoeschen();
  return anderer;
}

bool LogDelete(LogStore& log) {
  Station& st = log.station();
  T_AllgVar& av = st.av;
  const QString frage = Einsetzen(av.GetText(kTxtDeleteLogQuestion), QFileInfo(av.dtlog).fileName());
  if (!st.display || !st.display->AskYesNo(frage)) return false;
  // The reader is closed while the log is emptied and reopened afterwards.
  log.LogReaderClose();
  log.LogNew();
  log.letzte().Loeschen();
  log.LogReaderOpen(true);
  log.AnsichtenLoeschen(false);
  log.ZaehlerLoeschen();
  return true;
}

bool LogOeffnenBefehl(LogStore& log, const QString& pfad) {
  Station& st = log.station();
  if (st.av.online && (!st.display || !st.display->AskYesNo(st.av.GetText(kTxtOpenLogWhileOnline))))
    return false;
  log.LogClose();
  log.letzte().Loeschen();
  log.AnsichtenLoeschen(false);
  log.LogOpen(pfad, false);
  log.LogRebuildViews();
  return true;
}

LogMruErgebnis LogMruOeffnen(LogStore& log, const QString& pfad) {
  Station& st = log.station();
  const QString endung = st.av.GetText(kTxtLogExt);
  // The log extension matches in any case, ".pcap" only in lower case.
  const bool logEndung = (!endung.isEmpty() && pfad.endsWith(endung, Qt::CaseInsensitive)) ||
                         pfad.endsWith(QLatin1String(".pcap"));
  if (!logEndung) return LogMruErgebnis::KeinLog;
  if (!QFileInfo::exists(pfad)) {
    if (st.display)
      st.display->ShowMsg(Einsetzen(st.av.GetText(kTxtFileMissing), pfad), MsgKind::Warning);
    return LogMruErgebnis::Fehlt;
  }
  return LogOeffnenBefehl(log, pfad) ? LogMruErgebnis::Geoeffnet : LogMruErgebnis::Abgelehnt;
}

bool LogSpeichernUnter(LogStore& log, const QString& ziel) {
  Station& st = log.station();
  T_AllgVar& av = st.av;
  // The filter switches and the reader state are saved here and restored after the reopen.
  const bool afiEin = av.afi.ein, lfiEin = av.lfi.ein, leser = av.LogAusg;
  log.LogClose();  // finalises, so the copy is a complete log

  bool ok = true;
  QString fehler;
  if (!GleicheDatei(ziel, av.dtlog)) {
    QFile quelle(av.dtlog);
    QSaveFile kopie(ziel);
    // The copy goes in 1 MiB pieces; an empty read before the end counts as failure.
    ok = quelle.open(QIODevice::ReadOnly) && SicherungOeffnen(kopie);
    while (ok && !quelle.atEnd()) {
      const QByteArray stueck = quelle.read(1 << 20);
      ok = !stueck.isEmpty() && SchreibeGanz(kopie, stueck.constData(), stueck.size());
    }
    // QSaveFile replaces the target only on a successful commit, so a failed copy leaves any old
    // target in place.
    ok = ok && kopie.commit();
    if (!ok) fehler = quelle.error() != QFileDevice::NoError ? quelle.errorString() : kopie.errorString();
  }

  // The live log is reopened whether or not the copy worked.
  log.LogOpen(av.dtlog, false);
  av.afi.ein = afiEin;
  av.lfi.ein = lfiEin;
  if (leser) log.LogReaderOpen(true);
  if (!ok && st.display)
    st.display->ShowMsg(av.GetText(kTxtCannotSave) + u' ' + ziel + QStringLiteral(": ") + fehler,
                        MsgKind::Error);
  return ok;
}

}  // namespace telebench
