/*
 * Renders telegrams as the log display draws them, and runs find, go to and copy over a log
 * through a reader of its own. ViewText drives the line generator with one context prepared at
 * construction, setting the current view before each telegram. LogSearch opens its reader in
 * Start, advances it in bounded Step slices and drops it in Finish. Each delta time counts from
 * the shown telegram before. So a forward search carries the previous shown time along, while a
 * backward one holds each shown telegram as pending until it meets that telegram's predecessor.
 * LogCopyText and PreviousShown use the same rendering.
 */
#include "log/LogFind.h"

#include <algorithm>
#include <cstring>

#include "core/Station.h"
#include "decode/LineGenerator.h"
#include "log/LogReader.h"
#include "log/LogStore.h"

namespace telebench {

namespace {
const QLatin1String kCrLf("\r\n");

// A stored view number outside viewLogisch..viewExport falls back to viewLogisch, so a bad
// parameter still renders.
int View(const T_AllgVar& av) {
  const int v = av.files.paramRec.logView;
  return v >= viewLogisch && v <= viewExport ? v : viewLogisch;
}
}  // namespace

// ---------------------------------------------------------------------------
// The text of the view

ViewText::ViewText(Station& st, const ObjectFilter* objects) : st_(st) {
  // The view passed here is only a starting value: Lines and Contains set the view from the
  // settings before every telegram, so a view change takes effect with the next one.
  PrepareOutput(ctx_, st, viewLogisch);
  ctx_.objectFilter = objects;
}

void ViewText::SetPrevious(double dt, int ek) {
  ctx_.dtalt = dt;
  ctx_.ekalt = ek;
}

QString ViewText::Lines(const T_Telegramm& te, int32_t nralt) {
  ctx_.v = View(st_.av);
  InitAusgabe(ctx_, te, nralt);
  QString s;
  for (;;) {
    QString z = NextLine(ctx_);
    if (z.isEmpty()) break;
    // The generator joins the lines of a group with CR LF; converting them keeps every line ended
    // by a single "\n".
    z.replace(kCrLf, QLatin1String("\n"));
    s += z;
    s += u'\n';
  }
  return s;
}

bool ViewText::Contains(const T_Telegramm& te, int32_t nralt, const QStringMatcher& text) {
  ctx_.v = View(st_.av);
  InitAusgabe(ctx_, te, nralt);
  // A line group holds its lines joined by CR LF; a text without a line
  // break cannot match across them.
  for (;;) {
    // Writing into line_ keeps its capacity across lines and telegrams.
    NextLine(ctx_, line_);
    if (line_.isEmpty()) return false;
    if (text.indexIn(line_) >= 0) return true;
  }
}

void PreviousShown(LogReader& r, double& dt, int& ek) {
  dt = 0;
  ek = 0;
  // With no current record (lga 0), dt and ek stay 0.
  if (r.Current().lga == 0) return;
  int64_t k = 0;
  // k counts the steps taken back, so the loop below returns the reader to its starting record
  // whether or not a shown one was found.
  while (k < LogReader::kBigMove && r.LogStepBack()) {
    ++k;
    const T_Telegramm& v = r.Current();
    if (r.Shown(v)) {
      dt = v.dt;
      ek = v.ek;
      break;
    }
  }
  while (k-- > 0) r.LogStepForward();
}

// ---------------------------------------------------------------------------
// Find

LogSearch::LogSearch(LogStore& log, Station& st, const ObjectFilter* objects) : log_(log), view_(st, objects) {}

LogSearch::~LogSearch() = default;

void LogSearch::Finish(State s) {
  state_ = s;
  pending_ = false;
  reader_.reset();
}

void LogSearch::Start(const QString& text, bool forward, bool matchCase, int64_t from, bool inclusive) {
  text_ = text;
  forward_ = forward;
  matchCase_ = matchCase;
  // A text without letters matches the same either way; the exact
  // comparison is the quicker one.
  const bool buchstaben = text.toLower() != text.toUpper();
  matcher_ = QStringMatcher(text, matchCase || !buchstaben ? Qt::CaseSensitive : Qt::CaseInsensitive);
  found_ = -1;
  done_ = 0;
  todo_ = 0;
  first_ = true;
  pending_ = false;
  reader_ = log_.NewReader();
  reader_->LogReaderOpen(false);
  const int64_t total = reader_->Total();
  const int64_t start = inclusive ? from : forward ? from + 1 : from - 1;
  // Backward from place 0 without `inclusive` gives a start of -1 and ends here.
  if (text_.isEmpty() || reader_->Current().lga == 0 || start < 0 || start >= total) {
    Finish(State::NotFound);
    return;
  }
  reader_->JumpTo(start);
  todo_ = forward ? total - start : start + 1;
  state_ = State::Running;
  // Only a forward search needs this starting time; backward, the pending telegram gets its
  // predecessor's time from the walk itself.
  if (forward) PreviousShown(*reader_, prevDt_, prevEk_);
}

void LogSearch::Cancel() {
  if (state_ == State::Running) Finish(State::Idle);
}

bool LogSearch::Matches(const T_Telegramm& te, double prevDt, int prevEk) {
  view_.SetPrevious(prevDt, prevEk);
  return view_.Contains(te, log_.ring().nralt, matcher_);
}

LogSearch::State LogSearch::Step(int64_t records) {
  if (state_ != State::Running) return state_;
  LogReader& r = *reader_;
  if (!r.LogAusg()) {  // the log was closed or another one opened
    Finish(State::NotFound);
    return state_;
  }
  const LocaleTexts::Batch batch(view_.texts());
  for (int64_t i = 0; i < records; ++i) {
    // The record JumpTo placed the reader on is examined without stepping; later records are
    // stepped to first.
    if (first_) {
      first_ = false;
    } else if (!(forward_ ? r.LogStepForward() : r.LogStepBack())) {
      // The oldest record: the telegram still waiting has no predecessor.
      if (!forward_ && pending_ && Matches(pendingTe_, 0, 0)) {
        found_ = pendingPos_;
        Finish(State::Found);
        return state_;
      }
      Finish(State::NotFound);
      return state_;
    }
    ++done_;
    const T_Telegramm& te = r.Current();
    // Hidden records count in done_ but neither match nor become the previous telegram.
    if (!r.Shown(te)) continue;
    if (forward_) {
      const double dt = te.dt;
      const int ek = te.ek;
      if (Matches(te, prevDt_, prevEk_)) {
        found_ = r.Position();
        Finish(State::Found);
        return state_;
      }
      prevDt_ = dt;
      prevEk_ = ek;
    } else {
      // Reading back over places 12 and 11, place 12 waits as pending until 11 is met, then
      // matches with 11's time as its previous time; 11 then waits in turn.
      if (pending_ && Matches(pendingTe_, te.dt, te.ek)) {
        found_ = pendingPos_;
        Finish(State::Found);
        return state_;
      }
      // Only the record's own lga bytes are copied, capped at the size of pendingTe_; the copy is
      // kept because the reader moves on before it is matched.
      const size_t n = std::min<size_t>(te.lga, sizeof pendingTe_);
      std::memcpy(&pendingTe_, &te, n);
      pendingPos_ = r.Position();
      pending_ = true;
    }
  }
  return state_;
}

// ---------------------------------------------------------------------------
// Go to and copy

int64_t LogTotal(const LogStore& log) {
  const T_LogRing& r = log.ring();
  // nralt 5 and nrneu 9 give NrAfter(4), that is 5 telegrams; the distance is taken modulo 2^31,
  // so a counter that wrapped still counts right.
  if (!log.LogIsOpen() || r.anz <= 0 || r.nrneu == 0) return 0;
  return int64_t(NrAfter(NrDistance(r.nrneu, r.nralt)));
}

int64_t LogGoTo(const LogStore& log, int64_t number) {
  const int64_t total = LogTotal(log);
  // Number 1, the oldest, is place 0.
  if (number < 1 || number > total) return -1;
  return number - 1;
}

QString LogCopyText(LogStore& log, Station& st, const ObjectFilter* objects, int64_t from, int64_t to,
                    int64_t limit, bool* complete) {
  if (complete) *complete = true;
  if (from > to) std::swap(from, to);
  const std::unique_ptr<LogReader> r = log.NewReader();
  r->LogReaderOpen(false);
  if (r->Current().lga == 0 || from >= r->Total() || to < 0) return {};
  // A negative start is clamped to the oldest record.
  r->JumpTo(std::max<int64_t>(from, 0));
  ViewText view(st, objects);
  double dt = 0;
  int ek = 0;
  PreviousShown(*r, dt, ek);
  view.SetPrevious(dt, ek);
  QString s;
  int64_t n = 0;
  do {
    const T_Telegramm& te = r->Current();
    // A `continue` in this do-while still runs the step in its condition, so hidden records are
    // passed over, not repeated.
    if (r->Position() > to) break;
    if (!r->Shown(te)) continue;
    // The limit is tested only when one more shown telegram would be added, so exactly `limit`
    // telegrams still leave complete true.
    if (n >= limit) {
      if (complete) *complete = false;
      break;
    }
    s += view.Lines(te, log.ring().nralt);
    ++n;
  } while (r->LogStepForward());
  return s;
}

}  // namespace telebench
