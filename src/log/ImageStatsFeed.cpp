/*
 * Switches the process image and the connection statistics on and off with their windows, keeping
 * each state in a parameter-record flag, and logs the messages the tables have queued during
 * appends.
 */
#include "log/ImageStatsFeed.h"

#include "core/Meldung.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "log/LogStore.h"

namespace telebench {

void ImageStatsFeed::ImageOpen(LogStore& log) {
  image_.SetOn(true);
  st_.av.files.paramRec.flag(kFlagImageOpen) = 1;
  // Only an empty table is rebuilt from the log, and only the image's part is asked for; a table
  // that still holds entries is left as it is.
  if (image_.anz() == 0) log.LogRebuildViews(true, false);
  LogPending();
}

void ImageStatsFeed::StatsOpen(LogStore& log) {
  stats_.SetOn(true);
  st_.av.files.paramRec.flag(kFlagStatsOpen) = 1;
  if (stats_.anz() == 0) log.LogRebuildViews(false, true);
  LogPending();
}

void ImageStatsFeed::ImageClose(bool remember) {
  image_.ObjClear();
  image_.SetOn(false);
  if (!remember) st_.av.files.paramRec.flag(kFlagImageOpen) = 0;
}

void ImageStatsFeed::StatsClose(bool remember) {
  stats_.VbClear();
  stats_.SetOn(false);
  if (!remember) st_.av.files.paramRec.flag(kFlagStatsOpen) = 0;
}

void ImageStatsFeed::LogPending() {
  if (image_.TakeRefusal())
    MeldeTextOhneEnde(st_, FormatText(st_.av.GetText(kTxtImageFull), {QString::number(st_.av.files.AbbMax)}),
                      msFehler, 0);
  // Each pending statistics text is logged as an info message on es1.
  for (const QString& s : stats_.TakePending()) MeldeText(st_.es1, s, msInfo);
}

}  // namespace telebench
