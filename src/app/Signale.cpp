/*
 * Turns SIGINT and SIGTERM into a single call of the given callback on the Qt event loop. The
 * handler only writes a byte into a self-pipe, and a socket notifier on the pipe's read end wakes
 * the loop, drains the pipe and runs the callback.
 */
#include "app/Signale.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace telebench {

namespace {
// The self-pipe: a signal handler may only write a byte.
int gPipe[2] = {-1, -1};

void Handler(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(gPipe[1], &c, 1);
}
}  // namespace

BeendenSignale::BeendenSignale(std::function<void()> beenden) : beenden_(std::move(beenden)) {
  // The pipe is global and is created once for all instances; if it cannot be created, no handler
  // is installed and the signals keep their default action.
  if (gPipe[0] < 0 && ::pipe(gPipe) != 0) return;
  ::fcntl(gPipe[0], F_SETFL, O_NONBLOCK);
  ::fcntl(gPipe[1], F_SETFL, O_NONBLOCK);
  notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char buf[16];
    while (::read(gPipe[0], buf, sizeof buf) > 0) {
    }
    if (beenden_) {
      // The callback is moved out and cleared before it runs, so repeated signals call it at most
      // once.
      auto f = std::move(beenden_);
      beenden_ = nullptr;
      f();
    }
  });
  struct sigaction sa {};
  sa.sa_handler = Handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
}

BeendenSignale::~BeendenSignale() {
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
}

}  // namespace telebench
