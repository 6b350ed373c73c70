// Arbitrary bytes as a log file, opened read-only and walked both ways, with
// jumps and large moves. The first input byte chooses how the file is made:
// odd: the bytes are the whole file; even: a well-formed header and ring
// header (fields taken from the input) followed by the bytes as block data,
// so the walk over records is reached at once.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <cstring>
#include <string>

#include "core/Station.h"
#include "log/LogStore.h"

namespace telebench {

namespace {
class Stumm : public MessageDisplay {
 public:
  void ShowMsg(const QString&, MsgKind) override {}
  bool AskYesNo(const QString&) override { return false; }
};

template <typename T>
T Nimm(const uint8_t*& p, size_t& n) {
  T v{};
  if (n >= sizeof v) {
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    n -= sizeof v;
  }
  return v;
}

// Reads every byte the record claims, so that a record reaching beyond the
// buffer shows up under the address sanitizer.
uint32_t Beruehren(const T_Telegramm& te) {
  const auto* p = reinterpret_cast<const uint8_t*>(&te);
  uint32_t s = 0;
  const size_t lga = te.lga <= sizeof(T_Telegramm) ? te.lga : sizeof(T_Telegramm);
  for (size_t i = 0; i < lga; ++i) s += p[i];
  if (te.lg > 0) s += te.b[te.lg - 1];
  return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string pfad = "/tmp/fuzz_logreader_" + std::to_string(getpid()) + ".lg4";
  const int fd = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return 0;
  const uint8_t* p = data + 1;
  size_t n = size - 1;
  if ((data[0] & 1) == 0) {
    T_DateiKopf kopf{};
    kopf.magic = kLogMagic;
    kopf.zustand = (data[0] & 2) ? kHeaderLength : kBlockStart;
    T_LogRing ring{};
    ring.lg = kRingLength;
    ring.anz = 1 + Nimm<uint8_t>(p, n) % 4;
    ring.alt = Nimm<uint8_t>(p, n) % ring.anz;
    ring.akt = Nimm<uint8_t>(p, n) % ring.anz;
    ring.nralt = Nimm<int32_t>(p, n);
    ring.nrneu = Nimm<int32_t>(p, n);
    (void)!::write(fd, &kopf, sizeof kopf);
    (void)!::write(fd, &ring, sizeof ring);
  }
  (void)!::write(fd, p, n);
  ::close(fd);

  Station st;
  Stumm stumm;
  st.display = &stumm;
  LogStore log(st, [] { return int64_t(19789) * 86400000; });
  uint32_t summe = 0;
  if (log.LogOpenReadOnly(QString::fromStdString(pfad))) {
    const std::unique_ptr<LogReader> r = log.NewReader();
    LogReader& rd = *r;
    rd.LogReaderOpen(false);
    for (int i = 0; i < 100000; ++i) {
      summe += Beruehren(rd.Current());
      if (!rd.LogStepForward()) break;
    }
    for (int i = 0; i < 100000; ++i) {
      summe += Beruehren(rd.Current());
      if (!rd.LogStepBack()) break;
    }
    const int64_t gesamt = rd.Total();
    for (int64_t z : {int64_t(0), gesamt / 2, gesamt - 1, gesamt + 7, int64_t(-3)}) {
      rd.JumpTo(z);
      summe += Beruehren(rd.Current());
    }
    for (int64_t m : {int64_t(6000), int64_t(-6000), int64_t(3), int64_t(-3)}) {
      rd.LogMoveBy(m);
      summe += Beruehren(rd.Current());
    }
    rd.LogReaderOpen(true);
    summe += Beruehren(rd.Current());
  }
  log.LogClose();
  ::unlink(pfad.c_str());
  volatile uint32_t senke = summe;  // keeps the reads from being optimised away
  (void)senke;
  return 0;
}

}  // namespace telebench
