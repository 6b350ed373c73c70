#include "send/ControlFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/Meldung.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "send/DataLines.h"
#include "send/Sender.h"
#include "send/SetFile.h"

namespace telebench {

namespace {
// Control files are moved here while they are acted on.
const char* const kWorkDir = ".telebench-control";
// Each control file is read up to this size; a bigger one is no control file.
constexpr qint64 kControlMax = 8 << 20;
}  // namespace

bool IsKeywordLine(const QString& line, const QString& keyword, QChar tz) {
  const QStringList f = line.split(tz);
  if (f.size() > 2 || (f.size() == 2 && !f[1].trimmed().isEmpty())) return false;
  const QString k = keyword.trimmed();
  return !k.isEmpty() && f[0].trimmed().compare(k, Qt::CaseInsensitive) == 0;
}

std::optional<ControlCommand> ParseCommandLine(const QString& line, QChar tz) {
  const QStringList f = line.split(tz);
  // Two fields, each followed by the separator; nothing after them.
  if (f.size() < 3) return std::nullopt;
  for (qsizetype i = 2; i < f.size(); ++i)
    if (!f[i].trimmed().isEmpty()) return std::nullopt;
  bool ok = false;
  const int k = f[0].trimmed().toInt(&ok);
  if (!ok || k < 0 || k > 24) return std::nullopt;
  const QString name = f[1].trimmed();
  if (!PlainFileName(name) || name.contains(u'\\')) return std::nullopt;
  return ControlCommand{k, name};
}

int ListNumberOf(const QString& firstLine) {
  qsizetype n = 0;
  while (n < firstLine.size() && firstLine[n].isDigit() && firstLine[n].unicode() < 128) ++n;
  bool ok = false;
  const int v = firstLine.left(std::min<qsizetype>(n, 9)).toInt(&ok);
  return ok && v >= 1 && v <= kLists ? v : kLists;
}

ControlFiles::ControlFiles(Station& st, Sender& sender) : st_(st), sender_(sender) {}

void ControlFiles::Info(const QString& text) { MeldeTextOhneEnde(st_, text, msVerbindung, 0); }
void ControlFiles::Error(const QString& text) { MeldeTextOhneEnde(st_, text, msFehler, 0); }

void ControlFiles::Refused(int lineNumber, const QString& line) {
  const T_AllgVar& av = st_.av;
  Error(av.GetText(kTxtControlLine) + QString::number(lineNumber) + av.GetText(kTxtControlRefused) + line);
}

void ControlFiles::Tick() {
  if (st_.av.Tick % kControlPollTicks != 0) return;
  if (!st_.av.online || !st_.av.files.paramRec.options[kControlOption]) return;
  Poll();
}

void ControlFiles::Poll() {
  SingleTelegram();
  Commands();
  Responses();
}

std::optional<ControlFiles::Taken> ControlFiles::Take(int index, int nameText) {
  const T_AllgVar& av = st_.av;
  Seen& seen = seen_[size_t(index)];
  const QString name = av.GetText(nameText);
  if (!PlainFileName(name)) return std::nullopt;
  const QString path = av.files.DataDir + name;
  const QFileInfo fi(path);
  if (!fi.isFile() || fi.size() == 0) {
    seen = Seen{};
    return std::nullopt;
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;  // unreadable counts as empty
  const QByteArray first = f.read(kControlMax);
  f.close();
  // Complete: ends with a line break, or has not changed since the last poll.
  const bool stable = seen.size == fi.size() && seen.modified == fi.lastModified();
  seen = {fi.size(), fi.lastModified()};
  if (!first.endsWith('\n') && !stable) return std::nullopt;

  // Moved aside in one step: a file the writer renames in meanwhile stays for the next poll.
  const QString workDir = av.files.DataDir + QString::fromLatin1(kWorkDir);
  QDir().mkpath(workDir);
  const QString work = workDir + u'/' + name;
  QFile::remove(work);
  QFile control(path);
  if (!control.rename(work)) {
    Error(name + QStringLiteral(": ") + control.errorString());
    return std::nullopt;
  }
  seen = Seen{};
  QFile empty(path);
  if (empty.open(QIODevice::WriteOnly | QIODevice::NewOnly)) empty.close();
  QFile taken(work);
  QByteArray bytes;
  if (taken.open(QIODevice::ReadOnly)) bytes = taken.read(kControlMax);
  return Taken{DecodeTextBytes(bytes), work};
}

void ControlFiles::Release(const Taken& t) { QFile::remove(t.path); }

void ControlFiles::SingleTelegram() {
  // One telegram at a time: the next waits until the last has been sent.
  if (sender_.ExternalPending()) return;
  const auto t = Take(0, kTxtControlFileSend);
  if (!t) return;
  T_SendSet s = DefaultSet(st_.av, 1);
  const SetLoadResult r = ReadSetText(st_.av, t->text, s);
  Release(*t);
  const QString name = st_.av.GetText(kTxtControlFileSend);
  if (r != SetLoadResult::Ok) {
    Refused(1, name);
    return;
  }
  Info(name + st_.av.GetText(kTxtControlLoaded));
  sender_.StartExternal(s);
}

void ControlFiles::Commands() {
  const auto t = Take(1, kTxtControlFileCommands);
  if (!t) return;
  const T_AllgVar& av = st_.av;
  const QChar tz = av.texts.tz;
  const QStringList lines = TextLines(t->text);
  if (lines.isEmpty()) {
    Release(*t);
    return;
  }
  if (!IsKeywordLine(lines[0], av.GetText(kTxtControlKeyword), tz)) {
    // Not a command file: a send list file for the list its first line names.
    const ListLoadOutcome o = sender_.LoadList(ListNumberOf(lines[0]), t->path, false);
    Release(*t);
    if (!o.ok) Refused(1, lines[0]);
    else if (changed) changed();
    return;
  }
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (line.trimmed().isEmpty()) continue;
    const auto c = ParseCommandLine(line, tz);
    const QString path = c ? av.files.DataDir + c->file : QString();
    if (!c || !QFileInfo(path).isFile()) {
      Refused(int(i) + 1, line);
      continue;
    }
    Info(line);
    bool done = false;
    if (c->k == 0) {
      done = loadResponses && loadResponses(path);
      if (done) {
        sender_.setChanged(true);
        Info(av.GetText(kTxtResponseTable) + av.GetText(kTxtControlLoaded));
      }
    } else if (c->k <= 12) {
      done = sender_.LoadList(c->k, path, false).ok;  // logs what it loaded
    } else {
      done = sender_.LoadSet(c->k - 12, path) == SetLoadResult::Ok;
      if (done)
        Info(av.GetText(kTxtSetCaption) + QString::number(c->k - 12) + av.GetText(kTxtControlLoaded));
    }
    if (!done) Refused(int(i) + 1, line);
    else if (changed) changed();
  }
  Release(*t);
}

void ControlFiles::Responses() {
  // Without a response table the file waits for a station that has one.
  if (!loadResponses) return;
  const auto t = Take(2, kTxtControlFileResponses);
  if (!t) return;
  const bool done = loadResponses(t->path);
  Release(*t);
  const QString name = st_.av.GetText(kTxtControlFileResponses);
  if (!done) {
    Refused(1, name);
    return;
  }
  sender_.setChanged(true);
  Info(st_.av.GetText(kTxtResponseTable) + st_.av.GetText(kTxtControlLoaded));
  if (changed) changed();
}

}  // namespace telebench
