#pragma once
// The process image and the connection statistics as the log sees them: the
// log feeds and clears both through this one consumer. Opening and closing
// their windows switches their options; an empty table is rebuilt from the
// log when its window opens. Messages the tables ask for while the log is
// appending (the image's limit reached, a save at the statistics' limit) wait here
// until the append is over and are logged by LogPending.
#include "core/LogServices.h"
#include "log/ConnectionStats.h"
#include "log/ProcessImage.h"

namespace telebench {

class LogStore;
struct Station;

class ImageStatsFeed : public LogConsumer {
 public:
  ImageStatsFeed(Station& st, ProcessImage& image, ConnectionStats& stats)
      : st_(st), image_(image), stats_(stats) {}

  void ObjUpdate(const T_Telegramm& te) override { image_.ObjUpdate(te); }
  void VbUpdate(const T_Telegramm& te) override { stats_.VbUpdate(te); }
  bool ImageActive() const override { return image_.on(); }
  bool StatsActive() const override { return stats_.on(); }
  void ObjClear() override { image_.ObjClear(); }
  void VbClear() override { stats_.VbClear(); }

  // The windows open: the option is set (and remembered in the settings),
  // and an empty table is rebuilt from the log.
  void ImageOpen(LogStore& log);
  void StatsOpen(LogStore& log);
  // The windows close: the table is cleared and the option switched off;
  // with `remember` (the station shuts down) the setting keeps it on for
  // the next start.
  void ImageClose(bool remember = false);
  void StatsClose(bool remember = false);

  // Logs what the tables asked for during appends: a failure message when
  // the image first refused an object at its limit, the statistics saved at
  // their limit.
  void LogPending();

  ProcessImage& image() { return image_; }
  ConnectionStats& stats() { return stats_; }

 private:
  Station& st_;
  ProcessImage& image_;
  ConnectionStats& stats_;
};

}  // namespace telebench
