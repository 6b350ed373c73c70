/*
 * Holds the send definitions and the data lines of each set, starts definitions, and builds the
 * next telegram into an end's send buffer. A start, whether from the operator, a minute tick or a
 * received telegram, only sets a header's state to rsSendNow. Each call to SetsUndListen for an
 * end then tries sets 1 to 12, the external set and lists 1 to 12 in that order, and builds at
 * most one telegram. SetFaellig decides whether a definition is due and handles its wait;
 * StepBuilt, or the end of ListeSenden, advances the counters. Every change to the definitions
 * refreshes minuteCheck_, which gates MinutenTrigger. Build also serves previews, and a preview
 * leaves the end alone.
 */
#include "send/Sender.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Meldung.h"
#include "core/Text.h"
#include "decode/Catalogue.h"
#include "decode/ObjectLocator.h"
#include "decode/TypeIds.h"
#include "link/Apci.h"
#include "core/Ticks.h"
#include "send/Build.h"
#include "send/DataLines.h"
#include "send/FileTransfer.h"
#include "send/ListRows.h"
#include "core/TextIds.h"
#include "send/SetLayout.h"

namespace telebench {

namespace {

// A raw ASDU is six octets shorter than a raw APDU because Build places it after the frame's first
// six octets.
constexpr int kRawApduMax = 255;             // a raw APDU of kind 132
constexpr int kRawAsduMax = kRawApduMax - 6; // a raw ASDU of kind 131
// Why a file-transfer telegram could not be built (event codes).
constexpr uint8_t kEventFileMissing = evDatei39;      // no file, or nothing to send

// Kinds 128 to 130 are U frames; UCode maps them to STARTDT, STOPDT and TESTFR act.
bool IsUKind(int typ) { return typ >= 128 && typ <= 130; }

// Writes three octets with the low octet first; bits above 24 are dropped.
void PutAddress(uint8_t* p, uint32_t a) {
  p[0] = uint8_t(a);
  p[1] = uint8_t(a >> 8);
  p[2] = uint8_t(a >> 16);
}

ElementInput SetElement(const T_SendHeader& h) {
  ElementInput e;
  e.value = h.value;
  e.q = h.qual;
  // Only the low 16 bits of the numeric qualifier reach the element.
  e.n = uint16_t(h.numQual);
  e.transient = h.transient;
  e.qualIndex = h.qualIndex;
  return e;
}

// The bare U frame of a U kind, without arming any supervision.
void UFrameBytes(T_Telegramm& te, uint8_t code) {
  std::memset(&te, 0, sizeof te);
  te.ta = taU;
  te.lg = 6;
  te.stat = stOk;
  te.b[0] = kStartByte;
  // The length octet 4 counts the four control octets that follow it.
  te.b[1] = 4;
  te.b[2] = uint8_t(code + 3);
}

uint8_t UCode(int typ) { return typ == 128 ? uStartdtAct : typ == 129 ? uStopdtAct : uTestfrAct; }

}  // namespace

int64_t Sender::SystemClock() {
  const QDateTime now = QDateTime::currentDateTime();
  // Adds the UTC offset, so the result counts milliseconds of local wall time.
  return now.toMSecsSinceEpoch() + int64_t(now.offsetFromUtc()) * 1000;
}

// Without a clock the system clock is used, and construction starts from the default definitions.
Sender::Sender(Station& st, Clock clock) : st_(st), clock_(clock ? std::move(clock) : Clock(SystemClock)) {
  ResetDefinitions();
}

Sender::~Sender() = default;

// --- Definitions ---------------------------------------------------------

void Sender::ResetDefinitions() {
  defs_ = DefaultDefinitions(st_.av);
  for (auto& l : lines_) l.clear();
  changed_ = false;
  UpdateMinuteCheck();
}

void Sender::ReplaceDefinitions(std::unique_ptr<SendDefinitions> d) {
  // A null pointer keeps the current definitions.
  if (!d) return;
  defs_ = std::move(d);
  for (T_SendSet& s : defs_->sets) {
    ResetRun(s.h);
    s.h.lines = 0;
  }
  for (T_SendList& l : defs_->lists) {
    ResetRun(l);
    UpdateCounts(l);
  }
  // Rereads the data lines of every set. For type 133 sets this may rewrite linePos, count, common
  // address and file name.
  for (int i = 1; i <= kSets; ++i) ReadDataLines(i);
  changed_ = false;
  UpdateMinuteCheck();
}

void Sender::StoreSendTelegram(int i, const T_SendSet& s) {
  if (i < 1 || i > kSets) return;
  // The comparison happens before the overwrite. Only a real difference marks the definitions
  // changed and rereads the data lines; otherwise the lines already read stay.
  const bool differs = SetsDiffer(set(i), s);
  set(i) = s;
  set(i).h.lines = 0;
  if (differs) {
    changed_ = true;
    ReadDataLines(i);
  }
  UpdateMinuteCheck();
}

void Sender::StoreSendList(int i, const T_SendList& l, const RowSides& s) {
  if (i < 1 || i > kLists) return;
  T_SendList& cur = list(i);
  // Only the header (as HeaderDiffers sees it), the active row, the rows and the side entries
  // count as a change. The active column and the other list fields do not set changed_.
  const bool differs = HeaderDiffers(cur.h, l.h) || cur.activeRow != l.activeRow ||
                       std::memcmp(cur.rows, l.rows, sizeof cur.rows) != 0 ||
                       std::memcmp(sides(i).data(), s.data(), sizeof(RowSides)) != 0;
  cur = l;
  sides(i) = s;
  UpdateCounts(cur);
  if (differs) changed_ = true;
  UpdateMinuteCheck();
}

void Sender::ResetListRun(int i) {
  if (i >= 1 && i <= kLists) ResetRun(list(i));
}

QString Sender::RawPrefill(const T_SendSet& s, int newType) const {
  // A preview works on copies and touches neither the sender nor the ends.
  T_SendSet copy = s;
  std::vector<QByteArray> lines;
  T_Telegramm te;
  Build(EndOf(copy.h), copy, lines, te, true);
  // For example, with te.lg 16 and newType 131, the six frame octets are skipped and ten ASDU
  // octets are returned.
  const int n = std::clamp<int>(te.lg, 0, kTeBytes);
  const int from = newType == 131 ? std::min(6, n) : 0;
  return RawHexText(QByteArray(reinterpret_cast<const char*>(te.b) + from, n - from));
}

// --- Files -----------------------------------------------------------------

SetLoadResult Sender::LoadSet(int i, const QString& path) {
  // An out-of-range set number is reported as Unreadable.
  if (i < 1 || i > kSets) return SetLoadResult::Unreadable;
  // The load works on a copy, so the stored set changes only when the load reports Ok.
  T_SendSet s = set(i);
  const SetLoadResult r = LoadSendTelegramText(st_.av, path, s);
  if (r != SetLoadResult::Ok) return r;
  ResetRun(s.h);
  s.h.lines = 0;
  set(i) = s;
  ReadDataLines(i);
  changed_ = true;
  UpdateMinuteCheck();
  return r;
}

bool Sender::SaveSet(int i, const QString& path, QString* error) const {
  if (i < 1 || i > kSets) return false;
  return SaveSendTelegramText(st_.av, path, set(i), error);
}

ListLoadOutcome Sender::LoadList(int i, const QString& path, bool ask) {
  ListQuestion q;
  // Without ask, no question is passed to the loader. With ask, a missing display counts as the
  // answer no.
  if (ask)
    q = [this](int from, int to) {
      const QString text = FormatText(st_.av.GetText(kTxtAskContinueList), {QString::number(from), QString::number(to)});
      return st_.display && st_.display->AskYesNo(text);
    };
  const ListLoadOutcome o = LoadSendListFile(st_.av, path, *defs_, i, q);
  if (!o.ok) return o;
  changed_ = true;
  UpdateMinuteCheck();
  MeldeTextOhneEnde(st_, ListLoadedText(st_.av, o), msInfo, 0);
  return o;
}

bool Sender::SaveList(int i, const QString& path, QString* error, const T_SendList* edited,
                      const RowSides* editedSides) {
  if (i < 1 || i > kLists) return false;
  // Saving always passes the question; without a display the answer is no.
  const ListQuestion q = [this](int from, int to) {
    const QString text = FormatText(st_.av.GetText(kTxtAskAppendList), {QString::number(from), QString::number(to)});
    return st_.display && st_.display->AskYesNo(text);
  };
  if (!edited) return SaveSendListFile(st_.av, path, *defs_, i, q, error);
  // The editor's copy takes the place of list i; the stored lists follow it.
  auto d = std::make_unique<SendDefinitions>(*defs_);
  d->lists[size_t(i - 1)] = *edited;
  if (editedSides) d->sides[size_t(i - 1)] = *editedSides;
  return SaveSendListFile(st_.av, path, *d, i, q, error);
}

void Sender::ReadDataLines(int i) {
  if (i < 1 || i > kSets) return;
  ReadDataLinesOf(set(i), lines_[size_t(i - 1)]);
}

// Only type 133 sets have data lines; every other set ends up with none.
void Sender::ReadDataLinesOf(T_SendSet& s, std::vector<QByteArray>& lines) const {
  lines.clear();
  if (s.h.typ != 133) return;
  s.h.linePos = 0;
  const QString name = s.file.str();
  if (PlainFileName(name)) {
    QFile f(st_.av.files.DataDir + name);
    if (f.open(QIODevice::ReadOnly)) lines = ParseDataLines(DecodeTextBytes(f.readAll()), st_.av.texts.tz);
  }
  // With no lines, the file name is cleared and the set sends once per start.
  if (lines.empty()) {
    s.file.set(QString());
    s.h.count = 1;
    return;
  }
  // One start sends each line once, because count is telegrams per start.
  s.h.count = int32_t(lines.size());
  const QByteArray& first = lines.front();
  // The common address is taken from octets 4 and 5 of the first line, low octet first: 0x34, 0x12
  // gives 0x1234.
  if (first.size() >= 6) s.h.ca = uint8_t(first[4]) | uint32_t(uint8_t(first[5])) << 8;
}

bool Sender::StartExternal(const T_SendSet& s) {
  // Only one external set can be pending. It is started directly, without the checks of MayStart.
  if (ExternalPending()) return false;
  external_ = s;
  ResetRun(external_.h);
  external_.h.lines = 0;
  ReadDataLinesOf(external_, externalLines_);
  external_.h.state = rsSendNow;
  return true;
}

// --- Operator ----------------------------------------------------------------

bool Sender::MayStart(const T_ComVar& end) {
  // The checks run in this order, so only the first reason that applies is shown.
  int text = 0;
  if (!st_.av.online)
    text = kTxtRefusedOffline;
  else if (end.bp.fkt == fktAus)
    text = kTxtRefusedEndOff;
  else if (!end.connected)
    text = kTxtRefusedNotConnected;
  else if (end.se.lt[ltStumm])
    text = kTxtRefusedLinkTest6;
  if (text == 0) return true;
  if (st_.display) st_.display->ShowMsg(st_.av.GetText(text), MsgKind::Warning);
  return false;
}

StartResult Sender::SetStarten(int i) {
  if (i < 1 || i > kSets) return StartResult::Refused;
  T_SendHeader& h = set(i).h;
  T_ComVar& end = EndOf(h);
  if (!MayStart(end)) return StartResult::Refused;
  // Before data transfer, U kinds are queued through sendufr and sofse instead of state, so they
  // never ask a question.
  if (!end.se.startdt) {
    // A STARTDT act must be sendable before data transfer: U kinds go once,
    // at the next opportunity, without a question.
    if (IsUKind(h.typ)) {
      end.se.sendufr = i;
      end.se.sofse = true;
      return StartResult::Queued;
    }
    // Without a display the start is declined.
    if (!st_.display || !st_.display->AskYesNo(st_.av.GetText(kTxtAskNoDataTransfer))) return StartResult::Declined;
    h.state = rsSendNow;
    end.se.sofse = true;
    return StartResult::Started;
  }
  h.state = rsSendNow;
  // The operatorStarted callback runs only when data transfer had already started.
  if (operatorStarted) operatorStarted(i);
  return StartResult::Started;
}

StartResult Sender::ListeStarten(int i) {
  if (i < 1 || i > kLists) return StartResult::Refused;
  T_SendList& l = list(i);
  // The counts are recomputed first, so the active-row check sees the current rows.
  UpdateCounts(l);
  if (l.activeCount == 0) {
    if (st_.display) st_.display->ShowMsg(st_.av.GetText(kTxtNoActiveRows), MsgKind::Error);
    return StartResult::Refused;
  }
  T_ComVar& end = EndOf(l.h);
  if (!MayStart(end)) return StartResult::Refused;
  if (!end.se.startdt) {
    if (!st_.display || !st_.display->AskYesNo(st_.av.GetText(kTxtAskNoDataTransfer))) return StartResult::Declined;
    end.se.sofse = true;
  }
  l.h.state = rsSendNow;
  return StartResult::Started;
}

void Sender::ForEachHeader(const std::function<void(T_SendHeader&)>& f) {
  for (T_SendSet& s : defs_->sets) f(s.h);
  for (T_SendList& l : defs_->lists) f(l.h);
}

void Sender::SendenStop() {
  ResetRun(external_.h);
  for (T_SendSet& s : defs_->sets) ResetRun(s.h);
  for (T_SendList& l : defs_->lists) ResetRun(l);
  // Minute triggers stay off until a definition is next stored, loaded or reset, because
  // MinutenTrigger returns early while minuteCheck_ is false.
  minuteCheck_ = false;
}

bool Sender::Running() const {
  // Only sets and lists are checked; the external set is not.
  for (const T_SendSet& s : defs_->sets)
    if (s.h.state != rsIdle) return true;
  for (const T_SendList& l : defs_->lists)
    if (l.h.state != rsIdle) return true;
  return false;
}

void Sender::UpdateMinuteCheck() {
  minuteCheck_ = false;
  ForEachHeader([this](T_SendHeader& h) {
    if (h.trigger == trMinute || h.trigger == trCycle) minuteCheck_ = true;
  });
}

void Sender::MinutenTrigger(int m) {
  if (!minuteCheck_) return;
  ForEachHeader([m](T_SendHeader& h) {
    const int n = h.trigMinute;
    // Every n minutes: n = 0 means every minute.
    if ((h.trigger == trMinute && m == n) || (h.trigger == trCycle && (n == 0 || m % n == 0))) h.state = rsSendNow;
  });
  UpdateMinuteCheck();
}

void Sender::PrepareEnd(T_ComVar&) {
  // The end passed in is not used; all sets and lists return to idle.
  for (T_SendSet& s : defs_->sets) ResetRun(s.h);
  for (T_SendList& l : defs_->lists) ResetRun(l);
}

// --- Triggers ----------------------------------------------------------------

void Sender::TriggerPruefen(T_ComVar& end) {
  const T_Telegramm& te = end.em.te;
  // A U frame with either STARTDT bit set (0x04 act, 0x08 con) counts as the start of data
  // transfer.
  const bool dataTransfer = te.ta == taU && (te.b[2] & 0x0C) != 0;
  const bool iFrame = te.ta == taI && te.lg >= kHeadOctets;
  if (!dataTransfer && !iFrame) return;
  const int typ = te.typ;
  const int cause = te.urs & 0x3F;
  const uint16_t ca = te.ca;
  // Types without the command attribute match any cause; command types match only causes 6 and 8.
  const bool causeFits = !(TypAttrWort(typ) & taCmd) || cause == 6 || cause == 8;
  // With EmGleichSe off, every definition matches whichever end received the telegram.
  const auto mine = [&](const T_SendHeader& h) { return !st_.av.texts.EmGleichSe || SendCodeOf(h) == end.se.snr; };
  // The start of data transfer counts on the sending end only, whatever
  // EmGleichSe says: another end's start says nothing about this one, and a
  // station connected to itself sees one start on both ends.
  const auto started = [&](const T_SendHeader& h) {
    return dataTransfer && h.trigger == trDataTransfer && SendCodeOf(h) == end.se.snr;
  };
  const auto caFits = [ca](const T_SendHeader& h) {
    const uint16_t own = uint16_t(h.ca);
    // 0xFFFF on either side matches any address. The header's common address is compared in its
    // low 16 bits.
    return ca == 0xFFFF || own == 0xFFFF || ca == own;
  };
  const auto typeFits = [&](const T_SendHeader& h) {
    return iFrame && h.trigger == trReceivedType && h.trigPar == typ && causeFits;
  };

  for (T_SendSet& s : defs_->sets) {
    T_SendHeader& h = s.h;
    if (started(h) || (mine(h) && typeFits(h) && caFits(h))) h.state = rsSendNow;
  }
  // With option 8, lists match by each row's own common address through TriggerList instead of the
  // header address.
  const bool ownAddress = st_.av.files.paramRec.options[8] != 0;
  for (int i = 1; i <= kLists; ++i) {
    T_SendHeader& h = list(i).h;
    if (started(h)) {
      h.state = rsSendNow;
    } else if (mine(h) && typeFits(h)) {
      if (!ownAddress) {
        if (caFits(h)) h.state = rsSendNow;
      } else {
        TriggerList(i, ca);
      }
    }
  }
}

// Option 8: the rows of the received common address are sent, or the whole
// list for the global address.
void Sender::TriggerList(int i, uint16_t ca) {
  T_SendList& l = list(i);
  if (ca == 0xFFFF) {
    l.curRow = 1;
    l.sentInPass = 0;
    // linePos 0 makes the pass cover all active rows.
    l.h.linePos = 0;
    l.h.state = rsSendNow;
    return;
  }
  const RowSides& s = sides(i);
  int start = 0, count = 0;
  // Finds the first run of active rows with the received address. Inactive rows are skipped
  // without ending the run, and the first active row with another address ends it. For example,
  // with active rows 2, 3 and 5 on address 7, row 4 inactive and row 6 on address 8, start is 2
  // and count is 3.
  for (int r = 1; r <= l.highestActive && r <= kRows; ++r) {
    if (!l.rows[r - 1].active) continue;
    if (s[size_t(r - 1)].ca == ca) {
      if (start == 0) start = r;
      ++count;
    } else if (start != 0) {
      break;
    }
  }
  if (start == 0) return;
  l.curRow = start;
  l.sentInPass = 0;
  // The pass is limited to the rows found.
  l.h.linePos = count;
  l.h.state = rsSendNow;
}

// --- Due test and steps ------------------------------------------------------

bool Sender::SetFaellig(T_SendHeader& h, T_ComVar& end) {
  // Only definitions on this end's send code are considered.
  if (h.state == rsIdle || SendCodeOf(h) != end.se.snr) return false;
  const uint32_t now = st_.av.Tick;
  if (h.state == rsStepDone) {
    if (h.wait > 0) {
      // A tick length of 0 is treated as 1 ms.
      const uint32_t ms = st_.av.msjetick ? st_.av.msjetick : 1;
      // The wait is converted to ticks with 0.997 of its length plus one tick. For example, 1000
      // ms at 10 ms per tick gives now + 99 + 1. That call returns false, so the telegram waits.
      h.waitEnd = int32_t(now + uint32_t(std::trunc(double(h.wait) * 0.997 / ms)) + 1);
      h.state = rsWaiting;
      return false;
    }
    h.state = rsSendNow;
  } else if (h.state == rsWaiting) {
    if (!TickErreicht(now, uint32_t(h.waitEnd))) return false;
    h.state = rsSendNow;
  } else if (h.state != rsSendNow) {
    // An unknown state is cleared.
    h.state = rsIdle;  // no state of ours
    return false;
  }
  // While ltStumm is set the definition stops instead of sending.
  if (end.se.lt[ltStumm]) {
    h.state = rsIdle;
    return false;
  }
  return true;
}

bool Sender::StepBuilt(T_ComVar& end, T_SendHeader& h, uint8_t failed) {
  // A failed build stops the definition, clears its counter and reports the event code.
  if (failed != 0) {
    h.state = rsIdle;
    h.sent = 0;
    MeldeEreignis(end, failed, 0);
    return false;
  }
  h.state = rsStepDone;
  ++h.sent;
  // count 0 means no limit. With count 3, the third telegram brings sent to 3 and the definition
  // back to idle.
  if (h.count != 0 && h.sent >= h.count) {
    h.state = rsIdle;
    h.sent = 0;
  }
  return true;
}

bool Sender::SetSenden(T_ComVar& end, int i) {
  T_SendHeader& h = set(i).h;
  // The short circuit builds into end.se.te only when the set is due.
  return SetFaellig(h, end) && StepBuilt(end, h, BuildSet(end, i, end.se.te));
}

bool Sender::ExternalSenden(T_ComVar& end) {
  T_SendHeader& h = external_.h;
  return SetFaellig(h, end) && StepBuilt(end, h, Build(end, external_, externalLines_, end.se.te, false));
}

bool Sender::ListeSenden(T_ComVar& end, int i) {
  T_SendList& l = list(i);
  // A list without active rows is not even checked for being due, so its state stays as it is.
  if (l.activeCount <= 0 || !SetFaellig(l.h, end)) return false;
  // For example, with linePos 0 and 50 active rows, a pass is 50 objects.
  const int perPass = l.h.linePos > 0 ? l.h.linePos : l.activeCount;
  if (l.sentInPass < 0 || l.sentInPass >= perPass) l.sentInPass = 0;

  PackInput in;
  in.maxLengthOctet = MaxLengthOctet(end.bp);
  in.ownAddress = st_.av.files.paramRec.options[8] != 0;
  in.countUp = st_.av.files.paramRec.options[9] != 0;
  in.nowMs = clock_();
  in.timeFlags = uint8_t((st_.av.ap.szt ? tfSU : 0) | (st_.av.ap.gen ? tfSB : 0));
  // Packs at most kMaxObjects objects, and no more than remain in the pass. If nothing is packed,
  // no telegram is sent and the list stays due.
  const int n = PackList(l, sides(i), std::min(kMaxObjects, perPass - l.sentInPass), in, end.se.te);
  if (n == 0) return false;

  l.sentInPass += n;
  if (l.sentInPass >= perPass) {
    l.h.state = rsStepDone;
    l.sentInPass = 0;
    ++l.h.sent;
    // A whole-list pass restarts at row 1. A limited pass keeps curRow where packing left it.
    if (l.h.linePos == 0) l.curRow = 1;
    if (passEnded) passEnded(i);
    if (l.h.count != 0 && l.h.sent >= l.h.count) {
      l.h.state = rsIdle;
      l.h.sent = 0;
    }
  }
  return true;
}

// Sets take priority over the external set, which takes priority over lists. The first one that
// builds ends the call.
bool Sender::SetsUndListen(T_ComVar& end) {
  for (int i = 1; i <= kSets; ++i)
    if (SetSenden(end, i)) return true;
  if (ExternalSenden(end)) return true;
  for (int i = 1; i <= kLists; ++i)
    if (ListeSenden(end, i)) return true;
  return false;
}

bool Sender::BuildSendSet(T_ComVar& end, int nr) {
  if (nr < 1 || nr > kSets) return false;
  // Builds set nr regardless of its state and touches no run counter.
  if (const uint8_t failed = BuildSet(end, nr, end.se.te)) {
    MeldeEreignis(end, failed, 0);
    return false;
  }
  return true;
}

// --- Building ----------------------------------------------------------------

uint8_t Sender::BuildSet(T_ComVar& end, int i, T_Telegramm& te) {
  // An out-of-range set number is reported as the missing-file event.
  if (i < 1 || i > kSets) return kEventFileMissing;
  return Build(end, set(i), lines_[size_t(i - 1)], te, false);
}

uint8_t Sender::Build(T_ComVar& end, T_SendSet& s, std::vector<QByteArray>& lines, T_Telegramm& te,
                      bool preview) const {
  T_SendHeader& h = s.h;
  const int typ = h.typ;
  const int64_t now = clock_();

  if (IsUKind(typ)) {
    // A preview writes only the frame bytes and leaves the end's state alone.
    if (preview) {
      UFrameBytes(te, UCode(typ));
      return 0;
    }
    // STOPDT clears the data-transfer flags before its frame is built. If received frames are
    // still unacknowledged (wzl > 0), an S frame is sent first.
    if (typ == 129) {
      end.se.startdt = false;
      end.se.stopdt = true;
      if (end.ctl.wzl > 0) SendeS(end);  // acknowledge what came in before stopping
    }
    BildeU(end, te, UCode(typ));
    return 0;
  }
  if (typ == 132) {
    std::memset(&te, 0, sizeof te);
    // Type 132 copies the whole stored APDU as it is, capped at 255 octets, and marks it as raw.
    const int n = std::clamp(s.rawCount, 0, kRawApduMax);
    std::memcpy(te.b, s.raw, size_t(n));
    te.lg = int16_t(n);
    te.ta = taI;
    te.stat = stRoh;
    return 0;
  }
  BildeKopf(te, h);
  if (typ == 131) {
    // Type 131 places the stored ASDU after the six frame octets, capped at 249 octets, and checks
    // it.
    const int n = std::clamp(s.rawCount, 0, kRawAsduMax);
    std::memcpy(te.b + 6, s.raw, size_t(n));
    SetLength(te, 6 + n);
    CheckAsdu(te, st_.av);
    return 0;
  }
  if (typ == 133) {
    BuildDataLine(end, s, lines, te);
    return 0;
  }
  // The three-octet object address follows the data unit header, so elements start at kHeadOctets
  // + 3.
  PutAddress(te.b + kHeadOctets, h.oa);
  int o = kHeadOctets + 3;
  // The file number comes from the low 16 bits of value. n1 and n2 are the low and second octets
  // of numQual.
  const uint16_t nof = uint16_t(h.value);
  const uint8_t n1 = uint8_t(h.numQual), n2 = uint8_t(h.numQual >> 8);
  switch (typ) {
    case F_FR_NA_1:
      return BuildFileReady(end, s, te, preview);
    case F_DR_TA_1:
      return preview ? (SetLength(te, o), 0) : BuildDirectory(end, s, te);
    case F_SR_NA_1:  // NOF, NOS, LOS, SRQ
      te.b[o++] = uint8_t(nof);
      te.b[o++] = uint8_t(nof >> 8);
      te.b[o++] = n1;
      // Skips the three section-length octets, which are not written here.
      o += 3;
      te.b[o++] = h.qual;
      break;
    case F_SC_NA_1:  // select the file NOF of the peer
      te.b[o++] = uint8_t(nof);
      te.b[o++] = uint8_t(nof >> 8);
      te.b[o++] = 0;
      te.b[o++] = scqSelectFile;
      break;
    case F_LS_NA_1:  // NOF, NOS, LSQ, CHS
      te.b[o++] = uint8_t(nof);
      te.b[o++] = uint8_t(nof >> 8);
      te.b[o++] = n1;
      te.b[o++] = h.qual;
      te.b[o++] = n2;
      break;
    case F_AF_NA_1:  // NOF, NOS, AFQ
      te.b[o++] = uint8_t(nof);
      te.b[o++] = uint8_t(nof >> 8);
      te.b[o++] = n1;
      te.b[o++] = h.qual;
      break;
    case F_SG_NA_1:  // NOF, NOS, LOS 0
      te.b[o++] = uint8_t(nof);
      te.b[o++] = uint8_t(nof >> 8);
      te.b[o++] = n1;
      te.b[o++] = 0;
      break;
    case F_SC_NB_1:  // NOF, then both time tags
      te.b[o++] = uint8_t(nof);
      te.b[o++] = uint8_t(nof >> 8);
      // Both time tags are written in the long form.
      o += BildeZeit(te.b + o, true, h.time1, h.ms1, h.flags1, now);
      o += BildeZeit(te.b + o, true, h.time2, h.ms2, h.flags2, now);
      break;
    default:
      // With option 9, each build raises the stored counter by 15 and the sequence number modulo
      // 32. For example, value 100 becomes 115 and sequence 31 becomes 0.
      if ((typ == M_IT_NA_1 || typ == M_IT_TB_1) && st_.av.files.paramRec.options[9]) {
        h.value = int32_t(uint32_t(h.value) + 15u);
        h.numQual = (h.numQual + 1) & 0x1F;
      }
      o += BildeElement(te.b + o, typ, SetElement(h));
      // The type decides between the long and the short time tag.
      if (TypHasTime(typ)) o += BildeZeit(te.b + o, TypHasCP56(typ), h.time1, h.ms1, h.flags1, now);
      break;
  }
  SetLength(te, o);
  return 0;
}

void Sender::BuildDataLine(const T_ComVar& end, T_SendSet& s, std::vector<QByteArray>& lines,
                           T_Telegramm& te) const {
  T_SendHeader& h = s.h;
  QByteArray asdu;
  if (lines.empty()) {
    asdu = QByteArray(1, char(0x20));
    // No lines gives a one-octet ASDU and one telegram per start.
    h.count = 1;
  } else {
    if (h.linePos < 0 || size_t(h.linePos) >= lines.size()) h.linePos = 0;
    asdu = lines[size_t(h.linePos)];
    // Lines are sent in turn and wrap around: with three lines, positions 0, 1, 2, 0 and so on.
    h.linePos = int32_t((size_t(h.linePos) + 1) % lines.size());
  }
  // Never longer than the largest ASDU this end sends.
  asdu.truncate(MaxLengthOctet(end.bp) - 4);
  const int n = int(asdu.size());
  // The rest of the buffer is zeroed, so no octets of an earlier telegram remain.
  std::memset(te.b + 6, 0, kTeBytes - 6);
  std::memcpy(te.b + 6, asdu.constData(), size_t(n));
  SetLength(te, 6 + n);
  // A time tag left empty in the line gets the current time.
  const int typ = te.b[kOfsTyp];
  if (TypHasTime(typ)) {
    const int objects = ObjectCount(te);
    for (int j = 1; j <= objects; ++j) {
      const ObjectPlace p = LocateObject(te, j, te.lg);
      const int len = TimeTagLength(p.timeTag);
      // The scan stops at the first object without a complete time tag.
      if (len == 0 || !p.holds(p.timeOffset, len)) break;
      bool empty = true;
      // Only the last four octets, or all of a shorter tag, are tested. A 7-octet tag checks
      // octets 3 to 6, and a 3-octet tag checks all three.
      for (int k = std::max(0, len - 4); k < len; ++k) empty = empty && te.b[p.timeOffset + k] == 0;
      if (empty) BildeZeit(te.b + p.timeOffset, p.timeTag == TimeTagKind::CP56, 0, 0, h.flags1, clock_());
    }
  }
  CheckAsdu(te, st_.av);
}

// Offers the set's file to the peer; the transfer then goes on as the peer calls it.
uint8_t Sender::BuildFileReady(T_ComVar& end, const T_SendSet& s, T_Telegramm& te, bool preview) const {
  const T_SendHeader& h = s.h;
  int o = kHeadOctets + 3;
  uint32_t size = 0;
  if (!preview) {
    // Sending needs fileTransfer to offer the file and report its size. A preview skips the offer
    // and shows size 0.
    if (!fileTransfer) return kEventFileMissing;
    const uint8_t failed = fileTransfer->OfferFile(end, s.file.str(), uint16_t(h.ca), int32_t(h.oa & 0xFFFFFF),
                                                   uint16_t(h.value), h.ori, size);
    if (failed) return failed;
  }
  te.b[o++] = uint8_t(h.value);
  te.b[o++] = uint8_t(uint32_t(h.value) >> 8);
  te.b[o++] = uint8_t(size);
  te.b[o++] = uint8_t(size >> 8);
  te.b[o++] = uint8_t(size >> 16);
  te.b[o++] = 0;  // FRQ: ready
  SetLength(te, o);
  return 0;
}

uint8_t Sender::BuildDirectory(T_ComVar& end, const T_SendSet& s, T_Telegramm& te) const {
  std::vector<DirectoryEntry> entries;
  uint8_t cause = s.h.cot;
  // No directory source, a failed query or no entries gives the missing-file event.
  if (!directory || !directory->Entries(end, s, entries, cause) || entries.empty()) return kEventFileMissing;
  // The entry count is limited so that every 13-octet entry fits the largest ASDU.
  const int n = int(std::min<size_t>(entries.size(), size_t((kMaxLengthOctet - 13) / 13)));
  // The variable structure qualifier gets the sequence bit and the entry count. The cause written
  // may be one the directory source adjusted, combined with the set's test and negative bits.
  te.b[7] = uint8_t(0x80 | n);
  te.b[8] = uint8_t(cause | s.h.cotExt);
  int o = kHeadOctets + 3;
  for (int k = 0; k < n; ++k) {
    std::memcpy(te.b + o, entries[size_t(k)].data(), 13);
    // Only the last entry sent carries the last-file flag in its status octet.
    if (k == n - 1) te.b[o + 5] |= kSofLastFile;
    o += 13;
  }
  SetLength(te, o);
  return 0;
}

}  // namespace telebench
