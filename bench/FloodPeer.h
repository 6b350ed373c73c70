#pragma once
// The remote station of the flood benchmarks (bench_link in a thread,
// bench_process in a process of its own): a blocking socket that starts data
// transfer, then sends I frames as fast as the window k allows (what the
// window allows goes out in one write) and waits for the station's S frames.
// For every S frame that the w-th I frame called for it records the time from
// sending that I frame to the S frame's arrival.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QString>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace telebench {

struct FloodResult {
  int64_t frames = 0;             // I frames sent and acknowledged
  double seconds = 0;             // first send to the last acknowledgement
  std::vector<double> latencyUs;  // w-th I frame to its S frame, one per S frame
  QString error;                  // empty when the flood completed

  // The p-quantile (0..1) of the latencies in microseconds, nearest rank.
  double Percentile(double p) const {
    if (latencyUs.empty()) return 0;
    std::vector<double> v = latencyUs;
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(i), v.end());
    return v[i];
  }
};

class FloodPeer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FloodPeer(int k = 12, int w = 8) : k_(k), w_(w) {}

  // Connects, retrying while the station is still starting, and starts data
  // transfer (STARTDT act, waits for its confirmation).
  bool Connect(quint16 port, int timeoutMs, QString* error) {
    QElapsedTimer t;
    t.start();
    for (;;) {
      socket_ = std::make_unique<QTcpSocket>();
      socket_->connectToHost(QHostAddress::LocalHost, port);
      if (socket_->waitForConnected(1000)) break;
      if (t.elapsed() > timeoutMs) {
        *error = QStringLiteral("no connection to port %1").arg(port);
        return false;
      }
      QThread::msleep(50);
    }
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket_->write(QByteArray::fromHex("680407000000"));
    socket_->flush();
    while (!startdtCon_) {
      if (!Read(timeoutMs)) {
        *error = QStringLiteral("no STARTDT con");
        return false;
      }
    }
    return true;
  }

  // Sends n more I frames and returns once all are acknowledged.
  FloodResult Flood(int64_t n) {
    FloodResult r;
    latency_ = &r.latencyUs;
    r.latencyUs.reserve(size_t(n / w_ + 1));
    const int64_t target = sent_ + n;
    const int64_t first = sent_;
    const Clock::time_point start = Clock::now();
    QByteArray batch;
    while (acked_ < target) {
      batch.clear();
      const int64_t from = sent_;
      while (sent_ < target && sent_ - acked_ < k_) AppendFrame(batch, sent_++);
      if (!batch.isEmpty()) {
        socket_->write(batch);
        socket_->flush();
        const Clock::time_point now = Clock::now();
        for (int64_t i = from; i < sent_; ++i) sendTime_[size_t(i & kSeqMask)] = now;
      }
      if (!Read(5000)) {
        r.error = QStringLiteral("no acknowledgement within 5 s (%1 of %2 acknowledged)").arg(acked_ - first).arg(n);
        break;
      }
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.frames = acked_ - first;
    latency_ = nullptr;
    return r;
  }

  int64_t sFrames() const { return sFrames_; }

 private:
  static constexpr int64_t kSeqMask = 0x7FFF;

  // M_SP_NA_1, one object, cause 3, common address 1, object address 1.
  static void AppendFrame(QByteArray& b, int64_t i) {
    const uint16_t ns = uint16_t((i & kSeqMask) << 1);
    const char f[16] = {0x68, 0x0E, char(ns & 0xFF), char(ns >> 8), 0, 0, 0x01, 0x01,
                        0x03, 0x00, 0x01, 0x00,       0x01,          0x00, 0x00, 0x00};
    b.append(f, sizeof f);
  }

  // Waits for data, then handles every complete frame that arrived.
  bool Read(int timeoutMs) {
    if (socket_->bytesAvailable() == 0 && !socket_->waitForReadyRead(timeoutMs)) return false;
    const Clock::time_point now = Clock::now();
    buffer_ += socket_->readAll();
    qsizetype p = 0;
    while (buffer_.size() - p >= 2 && buffer_.size() - p >= uint8_t(buffer_[p + 1]) + 2) {
      const auto* f = reinterpret_cast<const uint8_t*>(buffer_.constData() + p);
      Frame(f, now);
      p += f[1] + 2;
    }
    buffer_.remove(0, p);
    return true;
  }

  void Frame(const uint8_t* f, Clock::time_point now) {
    if (f[1] != 4) return;
    if ((f[2] & 3) == 1) {  // S frame
      ++sFrames_;
      const int64_t nr = (f[4] | f[5] << 8) >> 1;
      // N(R) is 15 bits: place it just behind what was sent.
      const int64_t acked = sent_ - ((sent_ - nr) & kSeqMask);
      if (acked - acked_ == w_ && latency_)
        latency_->push_back(std::chrono::duration<double, std::micro>(now - sendTime_[size_t((acked - 1) & kSeqMask)]).count());
      acked_ = std::max(acked_, acked);
    } else if ((f[2] & 3) == 3) {  // U frame
      if (f[2] == 0x0B) startdtCon_ = true;
      if (f[2] == 0x43) {  // TESTFR act: confirmed
        socket_->write(QByteArray::fromHex("680483000000"));
        socket_->flush();
      }
    }
  }

  const int k_;
  const int w_;
  std::unique_ptr<QTcpSocket> socket_;
  QByteArray buffer_;
  bool startdtCon_ = false;
  int64_t sent_ = 0;
  int64_t acked_ = 0;
  int64_t sFrames_ = 0;
  std::array<Clock::time_point, size_t(kSeqMask + 1)> sendTime_{};
  std::vector<double>* latency_ = nullptr;
};

}  // namespace telebench
