/*
 * Builds the default send definitions, compares headers, and converts the definitions to and from
 * the stored blocks. DefaultDefinitions fills each set through DefaultSet, which starts from
 * DefaultHeader. It fills each list through DefaultList, which fills every row with DefaultRow,
 * and it zeroes the side entries. Each writer emits a 4-byte length followed by the raw bytes of
 * its array. Each reader accepts only a block of exactly that length whose prefix repeats it,
 * copies the records, and then clears the run state so that nothing read starts sending.
 */
#include "send/SendRecords.h"

#include <cstring>

#include "decode/Catalogue.h"
#include "decode/TypeIds.h"
#include "send/ListRows.h"
#include "core/TextIds.h"

namespace telebench {

namespace {
template <typename T>
void Zero(T& r) {
  // The whole object is zeroed, including reserved bytes and the name's unused characters, so that
  // the byte comparisons and stored blocks below see defined content.
  std::memset(static_cast<void*>(&r), 0, sizeof r);
}
}  // namespace

QString TypeShortName(const T_AllgVar& av, int typ) { return TypText(av.texts, typ, 4); }

// Fields not set here stay zero: trigger is trOperator, wait is 0 and state is rsIdle.
T_SendHeader DefaultHeader() {
  T_SendHeader h;
  Zero(h);
  h.count = 1;
  h.endCode = 2;
  h.vsq = 1;
  h.value = 1;
  h.cot = 3;
  return h;
}

T_SendSet DefaultSet(const T_AllgVar& av, int i) {
  T_SendSet s;
  Zero(s);
  s.h = DefaultHeader();
  // Sets 1 to 8 get consecutive types: i = 1 gives 30 and i = 8 gives 37. An i outside 1..12 keeps
  // type 0 from the zeroed header.
  if (i >= 1 && i <= 8) {
    s.h.typ = uint8_t(29 + i);  // M_SP_TB_1 .. M_IT_TB_1
  } else if (i == 9) {
    s.h.typ = C_IC_NA_1;
    s.h.cot = 6;
    s.h.value = 20;  // station interrogation
  } else if (i == 10) {
    s.h.typ = C_TS_TA_1;
    s.h.cot = 6;
    s.h.value = 0x55AA;
  } else if (i == 11 || i == 12) {
    s.h.typ = i == 11 ? C_SC_TA_1 : C_DC_TA_1;
    s.h.cot = 6;
  }
  // The name is cut to kNameMax characters so that it fits the header's name field.
  s.h.name.set(TypeShortName(av, s.h.typ).left(kNameMax));
  return s;
}

T_ListRow DefaultRow() { return T_ListRow{0, 1, 0, M_SP_TB_1, 3, 0}; }

bool IsDefaultRow(const T_ListRow& r) {
  const T_ListRow d = DefaultRow();
  // A byte comparison is valid because the packed row has no padding; its 12 bytes are exactly its
  // fields.
  return std::memcmp(&r, &d, sizeof r) == 0;
}

void DefaultList(const T_AllgVar& av, int i, T_SendList& l) {
  Zero(l);
  l.res0 = kListBlockLength;
  l.h = DefaultHeader();
  // For example, list 3 is named text kTxtListName followed by "3", cut to kNameMax characters.
  l.h.name.set((av.GetText(kTxtListName) + QString::number(i)).left(kNameMax));
  l.curRow = 1;
  l.setting168 = 1;
  const T_ListRow d = DefaultRow();
  for (T_ListRow& r : l.rows) r = d;
}

std::unique_ptr<SendDefinitions> DefaultDefinitions(const T_AllgVar& av) {
  auto d = std::make_unique<SendDefinitions>();
  // Set numbers are 1-based, so array index 0 holds set 1.
  for (int i = 0; i < kSets; ++i) d->sets[size_t(i)] = DefaultSet(av, i + 1);
  for (int i = 0; i < kLists; ++i) {
    DefaultList(av, i + 1, d->lists[size_t(i)]);
    Zero(d->sides[size_t(i)]);
  }
  return d;
}

void ResetRun(T_SendHeader& h) {
  h.sent = 0;
  h.state = rsIdle;
  h.vsq = 1;
}

void ResetRun(T_SendList& l) {
  ResetRun(l.h);
  l.curRow = 1;
  l.sentInPass = 0;
}

bool HeaderDiffers(const T_SendHeader& a, const T_SendHeader& b) {
  // The comparison works on copies, and the fields that change while running or navigating are
  // zeroed in both copies before the byte comparison.
  T_SendHeader x = a, y = b;
  x.focus = y.focus = 0;
  x.waitEnd = y.waitEnd = 0;
  x.state = y.state = 0;
  return std::memcmp(&x, &y, sizeof x) != 0;
}

namespace {
void PutLength(QByteArray& b, uint32_t n) {
  b.resize(4);
  std::memcpy(b.data(), &n, 4);
}
// The total size must equal n, and the first four bytes must hold n. For example, a set block is
// 6532 = 4 + 12 × 544 bytes. Because every n exceeds 4, the size check also guarantees that the
// 4-byte read stays in range.
bool LengthIs(const QByteArray& b, uint32_t n) {
  if (b.size() != qsizetype(n)) return false;
  uint32_t v = 0;
  std::memcpy(&v, b.constData(), 4);
  return v == n;
}
}  // namespace

QByteArray SetBlock(const SendDefinitions& d) {
  QByteArray b;
  PutLength(b, kSetBlockLength);
  b.append(reinterpret_cast<const char*>(d.sets.data()), qsizetype(sizeof d.sets));
  return b;
}

QByteArray ListBlock(const SendDefinitions& d) {
  QByteArray b;
  PutLength(b, kListBlockLength);
  b.append(reinterpret_cast<const char*>(d.lists.data()), qsizetype(sizeof d.lists));
  return b;
}

QByteArray SideBlock(const SendDefinitions& d) {
  QByteArray b;
  PutLength(b, kSideBlockLength);
  b.append(reinterpret_cast<const char*>(d.sides.data()), qsizetype(sizeof d.sides));
  return b;
}

// What comes from a file never starts sending by itself.
bool ReadSetBlock(const QByteArray& b, SendDefinitions& d) {
  if (!LengthIs(b, kSetBlockLength)) return false;
  // The copy starts after the 4-byte length prefix.
  std::memcpy(static_cast<void*>(d.sets.data()), b.constData() + 4, sizeof d.sets);
  for (T_SendSet& s : d.sets) {
    ResetRun(s.h);
    // A line handle read from a file is dropped, because the sender keeps the data lines itself.
    s.h.lines = 0;
  }
  return true;
}

bool ReadListBlock(const QByteArray& b, SendDefinitions& d) {
  if (!LengthIs(b, kListBlockLength)) return false;
  std::memcpy(static_cast<void*>(d.lists.data()), b.constData() + 4, sizeof d.lists);
  for (T_SendList& l : d.lists) {
    ResetRun(l);
    l.h.lines = 0;
    // The list's computed fields are brought in line with the rows just read.
    UpdateCounts(l);
  }
  return true;
}

bool ReadSideBlock(const QByteArray& b, SendDefinitions& d) {
  if (!LengthIs(b, kSideBlockLength)) return false;
  // Side entries carry no run state, so nothing is reset after the copy.
  std::memcpy(static_cast<void*>(d.sides.data()), b.constData() + 4, sizeof d.sides);
  return true;
}

}  // namespace telebench
