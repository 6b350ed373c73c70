// Arbitrary bytes as a response-table text file and as clipboard text for
// the table editor: a loaded table holds only rows the editor could show,
// saving and loading it again gives the same rows, every row line read comes
// back the same from its own text, and paste and cut keep the 1000 rows in
// step.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>

#include "FuzzTexts.h"
#include "core/Text.h"
#include "send/ResponseTable.h"
#include "send/SetFile.h"

namespace telebench {

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

// A row as the file reader may build it: fields in range, no run-time state.
void CheckRow(const T_ResponseRow& r) {
  Check(r.retType >= 1 && r.retType <= 36);
  Check(r.qualifier >= -1);
  Check(r.con <= 1 && r.ret <= 1 && r.term <= 1);
  Check(r.cmdLength == 0 && r.cmdState == 0 && r.end == 0);
  Check(r.conPending == 0 && r.retPending == 0 && r.termPending == 0);
}

bool SameRow(const T_ResponseRow& a, const T_ResponseRow& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

}  // namespace telebench

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace telebench;
  const T_AllgVar& av = FuzzTextTable();
  const QString text = DecodeTextBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  const QStringList lines = TextLines(text);

  // The table text file.
  static auto b = std::make_unique<T_ResponseBlock>();
  ResponseBlockDefault(*b);
  b->simulation = uint8_t(size & 1);
  const uint8_t before = b->simulation;
  const bool loaded = LoadResponseTable(av, lines, *b);
  Check(loaded == (lines.size() >= 2));
  Check(b->length == kResponseBlockLength && b->simulation <= 1);
  if (!loaded) Check(b->simulation == before && b->wait == 0 && ResponseRowEmpty(b->rows[0]));
  for (const T_ResponseRow& r : b->rows) CheckRow(r);

  // Saved and loaded again: the same switch, wait and rows.
  static auto again = std::make_unique<T_ResponseBlock>();
  ResponseBlockDefault(*again);
  Check(LoadResponseTable(av, TextLines(ResponseTableText(av, *b)), *again));
  Check(again->simulation == b->simulation && again->wait == b->wait);
  const int k = LastUsedResponseRow(*b);
  for (int i = 0; i < k; ++i) Check(SameRow(b->rows[i], again->rows[i]));
  for (int i = k; i < kResponseRows; ++i) Check(ResponseRowEmpty(again->rows[i]));

  // Row lines one by one.
  for (const QString& line : lines) {
    T_ResponseRow r;
    if (!ReadResponseRow(av, line, r)) continue;
    CheckRow(r);
    T_ResponseRow r2;
    Check(ReadResponseRow(av, WriteResponseRow(av, r), r2) && SameRow(r, r2));
  }

  // Paste at a row picked by the input, then cut what was pasted: the rows
  // around are where they were.
  ResponseBlockDefault(*b);
  for (int i = 0; i < kResponseRows; ++i) b->rows[i].oa = uint32_t(i);
  const int at = 1 + int(size > 1 ? (data[0] | data[1] << 8) % kResponseRows : 0);
  int leading = 0;  // the clipboard's lines that read, up to the first that does not
  for (const QString& line : text.split(u'\n')) {
    T_ResponseRow r;
    if (!ReadResponseRow(av, line, r)) break;
    ++leading;
  }
  const int n = PasteResponseRows(av, *b, at, text);
  Check(n == std::min(leading, kResponseRows - at + 1));
  for (int r = at + n; r <= kResponseRows; ++r) Check(b->rows[r - 1].oa == uint32_t(r - 1 - n));
  if (n > 0) {
    const QString cut = CutResponseRows(av, *b, at, at + n - 1);
    Check(!cut.isEmpty());
    for (int r = at; r <= kResponseRows - n; ++r) Check(b->rows[r - 1].oa == uint32_t(r - 1));
    for (int r = kResponseRows - n + 1; r <= kResponseRows; ++r) Check(b->rows[r - 1].retType == kCutReturnType);
  }
  return 0;
}
