// Arbitrary bytes as parameter file and as file-name memory file: the loaders
// never crash, a refused parameter file leaves the record as it was, and
// whatever the memory file says, the limits and the recent-file list stay
// within their bounds.
#include <QByteArray>
#include <QRect>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "config/Settings.h"

namespace telebench {

namespace {
bool Same(const T_ParamRec& a, const T_ParamRec& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

  // As a parameter file; also with a valid head, so the checks behind it run.
  T_ParamRec rec = ParamRecDefault();
  rec.logView = 77;
  const T_ParamRec before = rec;
  if (!ParamRecFromBytes(bytes, rec) && !Same(rec, before)) std::abort();
  QByteArray padded = bytes.left(sizeof(T_ParamRec));
  padded.append(QByteArray(qsizetype(sizeof(T_ParamRec)) - padded.size(), '\0'));
  const uint32_t head[3] = {kParamMagic, uint32_t(sizeof(T_ParamRec)), kParamFormat};
  std::memcpy(padded.data(), head, sizeof head);
  T_ParamRec valid = before;
  if (!ParamRecFromBytes(padded, valid)) std::abort();
  if (valid.colours.layoutVersion != 1 && valid.colours.layoutVersion != kParamLayout) std::abort();
  if (valid.flag(kFlagLogHours) < 1 || valid.flag(kFlagLogHours) > 24) std::abort();
  (void)valid.legacyDataPath.str();
  for (const auto& s : valid.legacyMru) (void)s.str();
  (void)RestorePlacement(valid.mainPlacement, QSize(1920, 1080));

  // As a memory file.
  T_AllgVar av;
  av.files.DataDir = QStringLiteral("/nonexistent-telebench-fuzz/");
  av.files.paramRec = valid;
  av.files.anzmru = 3;
  MemoryFileFromBytes(av, bytes);
  if (av.files.anzmru < 0 || av.files.anzmru > kMruMax) std::abort();
  if (av.files.AbbMax < kAbbMaxMin || av.files.AbbMax > kAbbMaxMax) std::abort();
  if (av.files.VbMax < kVbMaxMin || av.files.VbMax > kVbMaxMax) std::abort();
  (void)RecentFilesMenu(av.files);
  const QByteArray written = MemoryFileBytes(av);
  // What was read is written back as the 14 lines of the file.
  if (written.count("\r\n") != 14) std::abort();
  return 0;
}

}  // namespace telebench
