// Arbitrary bytes as clipboard text for the list editor: every line read as
// a row is written and read back the same, paste and cut keep the list's
// 3000 rows with their side entries in step, and the value and qualifier
// grammar take any text.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzTexts.h"
#include "core/Text.h"
#include "decode/Catalogue.h"
#include "send/ListRows.h"
#include "send/SendValue.h"

namespace telebench {

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

}  // namespace telebench

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace telebench;
  const T_AllgVar& av = FuzzTextTable();
  const QString text = DecodeTextBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

  int rows = 0;
  for (const QString& line : text.split(u'\n')) {
    T_ListRow r;
    T_RowSide s;
    if (ReadListRow(av, line, r, s) != LineKind::Row) continue;
    ++rows;
    Check(r.active <= 1);
    T_ListRow r2;
    T_RowSide s2;
    Check(ReadListRow(av, WriteListRow(av, r, s), r2, s2) == LineKind::Row);
    Check(std::memcmp(&r, &r2, sizeof r) == 0 && s.ca == s2.ca && s.ori == s2.ori);
  }
  Check(HasRowLine(av, text) == (rows > 0));

  // Paste at a row picked by the input, then cut what was pasted.
  static std::unique_ptr<T_SendList> l = std::make_unique<T_SendList>();
  static RowSides sides;
  DefaultList(av, 1, *l);
  sides = RowSides{};
  for (int r = 0; r < kRows; ++r) {
    l->rows[r].oa = uint32_t(r);
    sides[size_t(r)].ca = uint16_t(r);
  }
  const int at = 1 + int(size > 1 ? (data[0] | data[1] << 8) % kRows : 0);
  const int n = PasteRows(av, *l, sides, at, text);
  Check(n >= 0 && n <= kRows - at + 1 && (n == 0 || rows > 0));
  for (int r = at + n; r <= kRows; ++r)
    Check(l->rows[r - 1].oa == uint32_t(r - 1 - n) && sides[size_t(r - 1)].ca == r - 1 - n);
  if (n > 0) {
    CutRows(av, *l, sides, at, at + n - 1);
    for (int r = at; r <= kRows - n; ++r) Check(l->rows[r - 1].oa == uint32_t(r - 1) && sides[size_t(r - 1)].ca == r - 1);
    for (int r = kRows - n + 1; r <= kRows; ++r) Check(IsDefaultRow(l->rows[r - 1]));
  }

  // The typed value and qualifier of any type.
  const int typ = size > 2 ? data[2] : 1;
  int32_t v = 0;
  if (ParseValue(av, typ, text.left(64), v)) {
    const ValueKind k = ValueKindOf(av, typ);
    if (k.ranged()) Check(v >= k.min && v <= k.max);
  }
  (void)ValueText(av, typ, v);
  (void)AdaptValue(av, typ, v);
  uint8_t q = 0;
  (void)ParseQualifier(av, text.left(64), q);
  (void)CauseForType(av, typ, size > 3 ? data[3] : 3);
  return 0;
}
