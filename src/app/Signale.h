#pragma once
// SIGINT and SIGTERM become a queued call on the event loop, so the station
// shuts down in order instead of dying mid-write.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace telebench {

class BeendenSignale : public QObject {
 public:
  // `beenden` runs on the event loop once either signal arrives.
  explicit BeendenSignale(std::function<void()> beenden);
  ~BeendenSignale() override;

 private:
  std::function<void()> beenden_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace telebench
