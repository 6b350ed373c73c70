#include "log/BackgroundSync.h"

#include <unistd.h>

namespace telebench {

void SyncFile(int fd) {
#ifdef __APPLE__
  ::fsync(fd);
#else
  ::fdatasync(fd);
#endif
}

BackgroundSync::~BackgroundSync() {
  {
    std::lock_guard<std::mutex> l(m_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundSync::Request(int fd) {
  {
    std::lock_guard<std::mutex> l(m_);
    fd_ = fd;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  cv_.notify_all();
}

void BackgroundSync::Wait() {
  std::unique_lock<std::mutex> l(m_);
  cv_.wait(l, [this] { return fd_ < 0 && !busy_; });
}

void BackgroundSync::Run() {
  std::unique_lock<std::mutex> l(m_);
  for (;;) {
    cv_.wait(l, [this] { return stop_ || fd_ >= 0; });
    if (fd_ < 0) return;  // stopped with nothing left to do
    const int fd = fd_;
    fd_ = -1;
    busy_ = true;
    l.unlock();
    SyncFile(fd);
    l.lock();
    busy_ = false;
    cv_.notify_all();
  }
}

}  // namespace telebench
