#pragma once
// Find, go to and copy over the log as the log display shows it: the
// telegrams the output filter lets through, rendered in the current view.
// A search runs in slices (Step), so the window stays responsive, shows its
// progress and can cancel it; nothing here waits.
#include <QString>
#include <QStringMatcher>
#include <cstdint>
#include <memory>

#include "core/Telegramm.h"
#include "decode/OutputContext.h"

namespace telebench {

class LogReader;
class LogStore;
struct Station;

// The lines of telegrams as the log display draws them (current view, time
// and link columns, objects the output filter hides left out). The delta
// time runs from the telegram rendered before, as on a page.
class ViewText {
 public:
  ViewText(Station& st, const ObjectFilter* objects);
  // The delta time of the next telegram counts from this one (0: none).
  void SetPrevious(double dt, int ek);
  // The telegram's lines, each ended by "\n". `nralt` numbers it.
  QString Lines(const T_Telegramm& te, int32_t nralt);
  // Does one of its lines contain the matcher's text? Stops at the first that does.
  bool Contains(const T_Telegramm& te, int32_t nralt, const QStringMatcher& text);
  // Its locale texts, for a LocaleTexts::Batch over many telegrams.
  LocaleTexts& texts() { return ctx_.texts; }

 private:
  Station& st_;
  T_TeleAusgabe ctx_;
  QString line_;  // the line being examined, its capacity kept
};

// The delta time of a page that starts at the reader's record counts from the
// shown record before it; this finds it (within LogReader::kBigMove records)
// and leaves the reader where it was.
void PreviousShown(LogReader& r, double& dt, int& ek);

class LogSearch {
 public:
  enum class State { Idle, Running, Found, NotFound };

  LogSearch(LogStore& log, Station& st, const ObjectFilter* objects);
  ~LogSearch();

  // Starts a search for `text` in the shown text of the telegrams, from the
  // one at `from` (place counted from the oldest) on, forward or backward;
  // `inclusive` examines that telegram too. An empty text or an empty log
  // finds nothing at once.
  void Start(const QString& text, bool forward, bool matchCase, int64_t from, bool inclusive);
  // Examines at most `records` records; returns the state.
  State Step(int64_t records);
  void Cancel();

  State state() const { return state_; }
  bool running() const { return state_ == State::Running; }
  const QString& text() const { return text_; }
  bool forward() const { return forward_; }
  bool matchCase() const { return matchCase_; }
  // Place of the telegram found, counted from the oldest.
  int64_t found() const { return found_; }
  // Records examined, and at most how many the search examines.
  int64_t done() const { return done_; }
  int64_t todo() const { return todo_; }

 private:
  bool Matches(const T_Telegramm& te, double prevDt, int prevEk);
  void Finish(State s);

  LogStore& log_;
  ViewText view_;
  std::unique_ptr<LogReader> reader_;
  QString text_;
  QStringMatcher matcher_;
  bool forward_ = true, matchCase_ = false;
  State state_ = State::Idle;
  bool first_ = true;
  int64_t found_ = -1, done_ = 0, todo_ = 0;
  double prevDt_ = 0;  // forward: the shown telegram before the current one
  int prevEk_ = 0;
  // Backward: the shown telegram met last waits for the one before it, whose
  // time its delta time counts from.
  bool pending_ = false;
  T_Telegramm pendingTe_{};
  int64_t pendingPos_ = -1;
};

// Go to: the place of telegram `number` (as the views number them, 1 for the
// oldest), or -1 when the log holds no such telegram.
int64_t LogGoTo(const LogStore& log, int64_t number);
// Telegrams in the log.
int64_t LogTotal(const LogStore& log);

// The shown telegrams from place `from` to place `to` (both included, in
// either order) as the current view renders them. At most `limit` telegrams
// are taken; `complete` tells whether all were.
QString LogCopyText(LogStore& log, Station& st, const ObjectFilter* objects, int64_t from, int64_t to,
                    int64_t limit, bool* complete = nullptr);

}  // namespace telebench
