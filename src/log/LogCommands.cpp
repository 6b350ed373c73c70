/*
 * Works out the live log's file name, moves logging to a new file at the hour boundaries the
 * settings ask for, and carries out the main window's log commands on a LogStore. LogStart,
 * LogHourCheck and LogOnlineStart share av.log.dtlog as the path in use and log.lastMinute as the
 * last minute checked. Questions and messages go through the station's display; without a display,
 * every question counts as declined. Capture files are not opened directly but through the store's
 * capture importer.
 */
#include "log/LogCommands.h"

#include "core/DateiSichern.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "config/Settings.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "log/LogFile.h"
#include "log/LogStore.h"

namespace telebench {

namespace {
// Local time in ms read as a calendar date and time.
QDateTime LocalDateTime(int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

int Hours(const T_AllgVar& av) { return av.files.paramRec.flag(kFlagLogHours); }

// The first "%s" takes the value; without one, the value is appended after a single space:
// "Delete" with "a.log" gives "Delete a.log".
QString Insert(const QString& text, const QString& value) {
  QString t = text;
  const qsizetype i = t.indexOf(QLatin1String("%s"));
  if (i >= 0) return t.replace(i, 2, value);
  return t.isEmpty() || t.endsWith(u' ') ? t + value : t + u' ' + value;
}
}  // namespace

bool IsLogName(const T_AllgVar& av, const QString& path) {
  const QString ext = av.GetText(kTxtLogExt);
  // The path must be longer than the extension, so ".log" alone is no log name; an empty extension
  // text never matches.
  auto ends = [&](const QString& e) { return !e.isEmpty() && path.size() > e.size() && path.endsWith(e, Qt::CaseInsensitive); };
  return ends(ext) || ends(QStringLiteral(".log"));
}

bool LogHourly(const T_AllgVar& av) {
  const int n = Hours(av);
  // An hour count outside 1 to 24 switches the new files off altogether.
  return av.files.paramRec.flag(kFlagNewLogEvery) != 0 && n >= 1 && n <= 24;
}

QString LogFileName(const T_AllgVar& av, int64_t nowMs) {
  QString name = av.files.DataDir + av.GetText(kTxtLogBase) + InstanceSuffix(av);
  if (LogHourly(av)) {
    const QDateTime t = LocalDateTime(nowMs);
    const QDate d = t.date();
    const int n = Hours(av);
    const bool withDate = av.files.paramRec.flag(kFlagLogNameDate) != 0;
    // The hour is rounded down to a multiple of n: n = 4 at 09:10 gives 8, so on the 7th without
    // the date the stamp is "0708".
    const int h = t.time().hour() / n * n;
    if (n == 24)
      name += withDate ? QString::asprintf("%d%.2d%.2d", d.year(), d.month(), d.day())
                       : QString::asprintf("%.2d", d.day());
    else
      name += withDate ? QString::asprintf("%d%.2d%.2d%.2d", d.year(), d.month(), d.day(), h)
                       : QString::asprintf("%.2d%.2d", d.day(), h);
    return name + av.GetText(kTxtLogExt);
  }
  // Outside hourly mode, a name in dtStartLog wins over the generated one.
  if (!av.log.dtStartLog.isEmpty()) return av.log.dtStartLog;
  return name + av.GetText(kTxtLogExt);
}

QString NumberedName(const QString& name, int n) {
  const QFileInfo fi(name);
  const QString suffix = fi.suffix();
  QString stem = fi.fileName();
  if (!suffix.isEmpty()) stem.chop(suffix.size() + 1);
  QString renamed = stem + u'_' + QString::number(n);
  if (!suffix.isEmpty()) renamed += u'.' + suffix;
  const QString dir = fi.path();
  // fi.path() is "." for a bare name, so "log.dat" with 3 gives "log_3.dat"; "./" is kept only
  // when the name had it.
  return dir == QLatin1String(".") && !name.startsWith(QLatin1String("./")) ? renamed : dir + u'/' + renamed;
}

bool SameFile(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return a == b;
  const QFileInfo fa(a), fb(b);
  // A shared inode also catches hard links, whose canonical paths differ.
  if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath() || SameInode(a, b);
  return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

void LogStart(LogStore& log) {
  T_AllgVar& av = log.station().av;
  // With no path set yet, the generated name is used and kept in dtlog.
  if (av.log.dtlog.isEmpty()) av.log.dtlog = LogFileName(av, log.NowMs());
  log.LogOpen(av.log.dtlog, false);
}

bool LogHourCheck(LogStore& log) {
  T_AllgVar& av = log.station().av;
  if (!av.online || !LogHourly(av)) return false;
  const int64_t ms = log.NowMs();
  const QTime t = LocalDateTime(ms).time();
  // The check acts only when the minute has changed since the last call.
  if (t.minute() == log.lastMinute) return false;
  log.lastMinute = t.minute();
  // A new file begins only at minute 0 of an hour divisible by n; for n = 6 that is 0, 6, 12 and
  // 18.
  if (t.minute() != 0 || t.hour() % Hours(av) != 0) return false;
  log.ClearViews(true);
  log.LogClose();
  log.recent().Clear();
  // The new name is built from the same moment ms that triggered the switch.
  log.LogNewAt(LogFileName(av, ms));
  return true;
}

bool LogOnlineStart(LogStore& log) {
  T_AllgVar& av = log.station().av;
  const bool hourly = LogHourly(av);
  // In hourly mode the start name is dropped, so that the name follows the clock.
  if (hourly) av.log.dtStartLog.clear();
  const QString name = LogFileName(av, log.NowMs());
  bool other = false;
  // A log refused at the start (not a log, another station's) stays refused:
  // the station goes on with the one it took instead, without asking again.
  if (!SameFile(name, av.log.dtlog) && !log.Refused(name)) {
    log.LogClose();
    av.log.dtlog = name;
    log.LogOpen(name, hourly);
    other = true;
  } else if (hourly) {
    log.LogFinalize();
    log.LogOpen(av.log.dtlog, true);
  }
  // The counters are cleared whether or not the file changed.
  log.ClearCounters();
  return other;
}

bool LogDelete(LogStore& log) {
  Station& st = log.station();
  T_AllgVar& av = st.av;
  const QString question = Insert(av.GetText(kTxtDeleteLogQuestion), QFileInfo(av.log.dtlog).fileName());
  if (!st.display || !st.display->AskYesNo(question)) return false;
  log.LogNew();
  log.recent().Clear();
  log.ClearViews(false);
  log.ClearCounters();
  return true;
}

bool LogOpenCommand(LogStore& log, const QString& path) {
  Station& st = log.station();
  if (st.av.online && (!st.display || !st.display->AskYesNo(st.av.GetText(kTxtOpenLogWhileOnline))))
    return false;
  // A capture file is never opened itself: it is decoded into a log of its own.
  QString logPath = path;
  if (IsCaptureFileName(path)) {
    // Without an importer, or when decoding yields no path, the command is refused and the log in
    // use stays open.
    if (log.captureImport()) logPath = log.captureImport()->DecodeCapture(path);
    if (!log.captureImport() || logPath.isEmpty()) return false;
  }
  log.LogClose();
  log.recent().Clear();
  log.ClearViews(false);
  log.LogOpen(logPath, false);
  log.LogRebuildViews();
  return true;
}

RecentOpenResult LogOpenRecent(LogStore& log, const QString& path) {
  Station& st = log.station();
  // The name is checked before existence, so a missing file with another extension counts as
  // NotALog.
  if (!IsLogName(st.av, path) && !IsCaptureFileName(path)) return RecentOpenResult::NotALog;
  if (!QFileInfo::exists(path)) {
    if (st.display)
      st.display->ShowMsg(Insert(st.av.GetText(kTxtFileMissing), path), MsgKind::Warning);
    return RecentOpenResult::Missing;
  }
  return LogOpenCommand(log, path) ? RecentOpenResult::Opened : RecentOpenResult::Refused;
}

bool LogSaveAs(LogStore& log, const QString& target) {
  Station& st = log.station();
  T_AllgVar& av = st.av;
  const bool afiOn = av.log.afi.ein, lfiOn = av.log.lfi.ein;
  log.LogClose();  // finalises, so the copy is a complete log

  bool ok = true;
  QString error;
  // Saving onto the live file itself copies nothing and succeeds.
  if (!SameFile(target, av.log.dtlog)) {
    QFile source(av.log.dtlog);
    QSaveFile copy(target);
    ok = source.open(QIODevice::ReadOnly) && SicherungOeffnen(copy);
    while (ok && !source.atEnd()) {
      // The copy goes in 1 MiB pieces; an empty read before the end counts as failure.
      const QByteArray piece = source.read(1 << 20);
      ok = !piece.isEmpty() && SchreibeGanz(copy, piece.constData(), piece.size());
    }
    // QSaveFile replaces the target only on a successful commit, so a failed copy leaves any old
    // target in place.
    ok = ok && copy.commit();
    // The source's error is reported when it has one, else the copy's.
    if (!ok) error = source.error() != QFileDevice::NoError ? source.errorString() : copy.errorString();
  }

  // The live log is reopened whether or not the copy worked.
  log.LogOpen(av.log.dtlog, false);
  // Readers of the log were closed with it; the view opens its own again.
  av.log.afi.ein = afiOn;
  av.log.lfi.ein = lfiOn;
  if (!ok && st.display)
    st.display->ShowMsg(av.GetText(kTxtCannotSave) + u' ' + target + QStringLiteral(": ") + error,
                        MsgKind::Error);
  return ok;
}

}  // namespace telebench
