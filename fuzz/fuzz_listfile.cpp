// Arbitrary bytes as a send-list file: the lists it fills have consistent
// counts and names, list i's rows come back unchanged from its own file, and
// packing the filled lists keeps every telegram within the end's length.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzTexts.h"
#include "core/Text.h"
#include "decode/Catalogue.h"
#include "send/Build.h"
#include "send/ListFile.h"
#include "send/ListRows.h"

namespace telebench {

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckCounts(const T_SendList& l) {
  int highest = 0, count = 0;
  for (int r = 1; r <= kRows; ++r)
    if (l.rows[r - 1].active) {
      highest = r;
      ++count;
    }
  Check(l.highestActive == highest && l.activeCount == count);
  Check(l.h.name.len <= kNameMax);
}

void Pack(const T_AllgVar& av, T_SendList l, const RowSides& sides, int maxL, bool own) {
  PackInput in;
  in.maxLengthOctet = maxL;
  in.ownAddress = own;
  in.countUp = true;
  in.nowMs = 1710498030456;
  int left = l.activeCount;
  for (int guard = 0; left > 0 && guard < kRows; ++guard) {
    T_Telegramm te;
    const int n = PackList(l, sides, std::min(left, kMaxObjects), in, te);
    Check(n >= 1 && n <= kMaxObjects && n <= left);
    Check(te.lg >= kHeadOctets && te.lg <= 255 && te.b[1] == te.lg - 2);
    Check((te.struk & 0x7F) == n);
    if (n > 1) Check(te.b[1] <= maxL);
    // Objects of every known type lie where the catalogue expects them
    // (file transfer's segments carry their own length).
    if (TypValid(te.typ) && te.typ < 120) {
      CheckAsdu(te, av);
      Check(te.stat != stAsduLaenge && te.stat != stStruktur);
    }
    left -= n;
  }
}
}  // namespace

}  // namespace telebench

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace telebench;
  const T_AllgVar& av = FuzzTextTable();
  static std::unique_ptr<SendDefinitions> d = DefaultDefinitions(av);
  const QString text = DecodeTextBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  const int i = 1 + int(size % kLists);
  const bool more = size > 0 && (data[0] & 1);
  const ListLoadOutcome o = ReadListText(av, text, QStringLiteral("fuzz"), *d, i, [&](int, int) { return more; });
  Check(o.ok && o.first == i && o.lists >= 1 && o.lists <= kLists && o.objects <= o.lists * kRows);

  for (int k = 0, l = i; k < o.lists; ++k, l = NextList(l)) {
    const T_SendList& list = d->lists[size_t(l - 1)];
    CheckCounts(list);
    Pack(av, list, d->sides[size_t(l - 1)], 13 + (size % 241), (size & 2) != 0);
  }

  // List i's own file gives its rows back.
  auto copy = DefaultDefinitions(av);
  const QString saved = ListFileText(av, *d, i, [](int, int) { return false; });
  const int j = NextList(i);
  Check(ReadListText(av, saved, QStringLiteral("x"), *copy, j, [](int, int) { return false; }).ok);
  const T_SendList& a = d->lists[size_t(i - 1)];
  const T_SendList& b = copy->lists[size_t(j - 1)];
  Check(std::memcmp(a.rows, b.rows, sizeof a.rows) == 0);
  const int k = LastUsedRow(a);
  for (int r = 0; r < k; ++r) {
    Check(d->sides[size_t(i - 1)][size_t(r)].ca == copy->sides[size_t(j - 1)][size_t(r)].ca);
    Check(d->sides[size_t(i - 1)][size_t(r)].ori == copy->sides[size_t(j - 1)][size_t(r)].ori);
  }
  return 0;
}
