// Arbitrary bytes as a log file through --image and --stats: the process
// image and the connection statistics built from every record and written
// as text into a null sink. The input is read as by the dump target (whose
// seeds serve here too): the first byte chooses how the file is made:
//   bit 0 set: the bytes are the whole file;
//   bit 0 clear: a well-formed header and ring header (block count and
//     positions from the input, general parameters with address structures
//     from the input when bit 1 is set) followed by the bytes as block data;
//   bit 2: ES1 is a server, bit 3: ES2 is a server (the statistics' swap);
//   bit 4: small limits, so that the image refuses and the statistics ask.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/Dump.h"
#include "config/TextTable.h"
#include "decode/ShortTypeNames.h"
#include "log/LogFormat.h"

namespace telebench {

namespace {

template <typename T>
T Take(const uint8_t*& p, size_t& n) {
  T v{};
  if (n >= sizeof v) {
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    n -= sizeof v;
  }
  return v;
}

// The German texts and short type names beside the fuzzer, loaded once.
const T_AllgVar& Texts() {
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
  const std::string path = "/tmp/fuzz_tables_" + std::to_string(getpid()) + ".lg4";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return 0;
  const uint8_t mode = data[0];
  const uint8_t* p = data + 1;
  size_t n = size - 1;
  if ((mode & 1) == 0) {
    T_DateiKopf header{};
    header.magic = kLogMagic;
    header.zustand = kHeaderLength;
    if (mode & 2) {
      header.ap.lg = kAllgParLaenge;
      header.ap.adrca = Take<T_AdrStruktur>(p, n);
      header.ap.adrioa = Take<T_AdrStruktur>(p, n);
    }
    header.bp1.lg = header.bp2.lg = int32_t(sizeof(T_BetriebsPar));
    header.bp1.fkt = (mode & 4) ? fktServer : fktClient;
    header.bp2.fkt = (mode & 8) ? fktServer : fktClient;
    T_LogRing ring{};
    ring.lg = kRingLength;
    ring.anz = 1 + Take<uint8_t>(p, n) % 4;
    ring.alt = Take<uint8_t>(p, n) % ring.anz;
    ring.akt = Take<uint8_t>(p, n) % ring.anz;
    ring.nralt = Take<int32_t>(p, n);
    ring.nrneu = Take<int32_t>(p, n);
    (void)!::write(fd, &header, sizeof header);
    (void)!::write(fd, &ring, sizeof ring);
  }
  (void)!::write(fd, p, n);
  ::close(fd);

  static FILE* null = std::fopen("/dev/null", "w");
  const QString file = QString::fromStdString(path);
  for (int table = 0; table < 2; ++table) {
    Station st;
    st.av = Texts();
    if (mode & 16) {
      st.av.files.AbbMax = 5;
      st.av.files.VbMax = 3;
    }
    if (table == 0)
      DumpImage(file, st, null, nullptr);
    else
      DumpStats(file, st, null, nullptr);
  }
  ::unlink(path.c_str());
  return 0;
}

}  // namespace telebench
