#pragma once
// Makes what was written to a file durable without holding up the caller:
// the sync to disk, which can take tens of milliseconds on a busy disk, runs
// on a thread of its own while the station goes on receiving. Nothing else
// happens on that thread.
#include <condition_variable>
#include <mutex>
#include <thread>

namespace telebench {

class BackgroundSync {
 public:
  BackgroundSync() = default;
  ~BackgroundSync();  // waits for a running sync, then ends the thread
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;

  // Syncs the data written to `fd` so far, soon. A request while one is
  // still waiting is merged with it.
  void Request(int fd);
  // Returns once no sync is running or waiting; call it before closing the file.
  void Wait();

 private:
  void Run();

  std::mutex m_;
  std::condition_variable cv_;
  std::thread thread_;
  int fd_ = -1;       // waiting request
  bool busy_ = false; // a sync is running
  bool stop_ = false;
};

// Syncs the data of a file to disk now.
void SyncFile(int fd);

}  // namespace telebench
