#pragma once
// What the log-file targets share: the shipped German texts beside the
// fuzzer, and a log file made from the input. The first input byte chooses
// how the file is made:
//   bit 0 set: the bytes are the whole file;
//   bit 0 clear: a well-formed header and ring header (block count and
//     positions from the input, general parameters with address structures
//     from the input when bit 1 is set) followed by the bytes as block data,
//     so the records are reached at once.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/TextTable.h"
#include "decode/ShortTypeNames.h"
#include "log/LogFormat.h"

namespace telebench {

// The next value of the input; zero once the input is used up.
template <typename T>
T TakeInput(const uint8_t*& p, size_t& n) {
  T v{};
  if (n >= sizeof v) {
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    n -= sizeof v;
  }
  return v;
}

// The German texts and short type names beside the fuzzer, loaded once.
inline const T_AllgVar& ShippedTexts() {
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

// Writes the log file at path from the input (data[0] is the mode byte);
// shape may change a made header after its address structures and take more
// of the input for it. False when the file cannot be written.
template <typename Shape>
bool WriteInputLog(const std::string& path, const uint8_t* data, size_t size, Shape shape) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const uint8_t mode = data[0];
  const uint8_t* p = data + 1;
  size_t n = size - 1;
  if ((mode & 1) == 0) {
    T_DateiKopf header{};
    header.magic = kLogMagic;
    header.zustand = kHeaderLength;
    if (mode & 2) {
      header.ap.lg = kAllgParLaenge;
      header.ap.adrca = TakeInput<T_AdrStruktur>(p, n);
      header.ap.adrioa = TakeInput<T_AdrStruktur>(p, n);
    }
    shape(header, p, n);
    T_LogRing ring{};
    ring.lg = kRingLength;
    ring.anz = 1 + TakeInput<uint8_t>(p, n) % 4;
    ring.alt = TakeInput<uint8_t>(p, n) % ring.anz;
    ring.akt = TakeInput<uint8_t>(p, n) % ring.anz;
    ring.nralt = TakeInput<int32_t>(p, n);
    ring.nrneu = TakeInput<int32_t>(p, n);
    (void)!::write(fd, &header, sizeof header);
    (void)!::write(fd, &ring, sizeof ring);
  }
  (void)!::write(fd, p, n);
  ::close(fd);
  return true;
}

}  // namespace telebench
