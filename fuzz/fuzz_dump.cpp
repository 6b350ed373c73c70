// Arbitrary bytes as a log file through the --dump reader and renderer, in
// every view, into a null sink. The first input byte chooses how the file is
// made and which display options hold:
//   bit 0 set: the bytes are the whole file;
//   bit 0 clear: a well-formed header and ring header (block count and
//     positions from the input, general parameters with address structures
//     and the 100 % value from the input when bit 1 is set) followed by the
//     bytes as block data, so the records are reached at once;
//   bits 2..4: time column off, link column off, identification suppressed;
//   bit 5: the input is also read as the short type-name file.
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/Dump.h"
#include "config/TextTable.h"
#include "core/Text.h"
#include "decode/OutputContext.h"
#include "decode/ShortTypeNames.h"
#include "log/LogFormat.h"

namespace telebench {

namespace {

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

// The German texts and short type names beside the fuzzer, loaded once.
const T_AllgVar& Texte() {
  static T_AllgVar av = [] {
    T_AllgVar a;
    std::error_code ec;
    const auto dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    a.files.ProgDir = QString::fromStdString(dir.string()) + u'/';
    LoadTextTable(a, 0, nullptr);
    LoadShortTypNames(a);
    return a;
  }();
  return av;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string pfad = "/tmp/fuzz_dump_" + std::to_string(getpid()) + ".lg4";
  const int fd = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return 0;
  const uint8_t modus = data[0];
  const uint8_t* p = data + 1;
  size_t n = size - 1;
  if ((modus & 1) == 0) {
    T_DateiKopf kopf{};
    kopf.magic = kLogMagic;
    kopf.zustand = kHeaderLength;
    if (modus & 2) {
      kopf.ap.lg = kAllgParLaenge;
      kopf.ap.adrca = Nimm<T_AdrStruktur>(p, n);
      kopf.ap.adrioa = Nimm<T_AdrStruktur>(p, n);
      kopf.ap.mw100 = Nimm<int16_t>(p, n);
    }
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

  std::array<QString, 256> kurz = Texte().view.KurzTyp;
  if (modus & 32)
    ReadShortTypNames(DecodeTextBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))), u';', kurz);

  static FILE* null = std::fopen("/dev/null", "w");
  for (int view = viewLogisch; view <= viewExport; ++view) {
    Station st;
    st.av = Texte();
    st.av.view.KurzTyp = kurz;
    st.av.files.paramRec.flag(kFlagTimeColumn) = (modus & 4) ? 0 : 1;
    st.av.files.paramRec.flag(kFlagLinkColumn) = (modus & 8) ? 0 : 1;
    st.av.files.paramRec.options[13] = (modus & 16) ? 1 : 0;
    DumpLog(QString::fromStdString(pfad), view, st, null, nullptr);
  }
  ::unlink(pfad.c_str());
  return 0;
}

}  // namespace telebench
