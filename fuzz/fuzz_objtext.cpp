// Arbitrary bytes as an object-text file: the loader must report faulty lines
// and build sorted tables whose every entry is found again by its lookup;
// address texts that parse must format and parse back to the same value.
// The first byte picks separator, hexadecimal marker and address structures.
#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

#include "core/Station.h"
#include "decode/Addresses.h"
#include "decode/ObjectTexts.h"

namespace telebench {

namespace {
// Keeps every text the loader shows or asks about and answers each question with no, so the test
// can count the loader's reports.
class Recorder : public MessageDisplay {
 public:
  QStringList shown;
  void ShowMsg(const QString& text, MsgKind) override { shown.append(text); }
  bool AskYesNo(const QString& text) override {
    shown.append(text);
    return false;
  }
};

// Fields count only when wider than zero, e.g. Struct(16, 8) gives anz 2 with widths 16, 8, 0.
T_AdrStruktur Struct(int a, int b = 0, int c = 0) {
  T_AdrStruktur s{};
  s.anz = 1 + (b > 0) + (c > 0);
  s.fd[0] = a;
  s.fd[1] = b;
  s.fd[2] = c;
  return s;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

// Requires the count to equal the vector size and neighbours in ascending order, by ca then id
// when byStation, else by id alone; equal keys may stand side by side.
void CheckSorted(const T_TxtVar& t, bool byStation) {
  Check(t.anz == int32_t(t.a.size()));
  for (size_t i = 1; i < t.a.size(); ++i) {
    const T_Element& p = t.a[i - 1];
    const T_Element& q = t.a[i];
    Check(byStation ? (p.ca < q.ca || (p.ca == q.ca && p.id <= q.id)) : p.id <= q.id);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t cfg = data[0];
  Station st;
  Recorder rec;
  st.display = &rec;
  T_AllgVar& av = st.av;
  // The text list gets 1600 empty entries first so that indices 883, 1432 and 1433 exist before
  // they are set.
  for (int n = 0; n < 1600; ++n) av.texts.TxtList.append(QString());
  av.texts.TxtList[883] = QStringLiteral("STATION");
  av.texts.TxtList[1432] = QStringLiteral("%s %d %d%s");
  av.texts.TxtList[1433] = QStringLiteral("L: ");
  static const char16_t kTz[4] = {u';', u',', u'|', u'\t'};
  // For example, cfg 0x25 gives separator ',', marker '#', a 16-bit common address and object
  // structure 1, 7, 16.
  av.texts.tz = QChar(kTz[cfg & 3]);
  av.texts.khex = (cfg & 4) ? QChar(u'#') : QChar(u'$');
  av.ap.adrca = (cfg & 8) ? Struct(8, 8) : Struct(16);
  static const T_AdrStruktur kOa[4] = {Struct(24), Struct(8, 8, 8), Struct(1, 7, 16), Struct(16, 8)};
  av.ap.adrioa = kOa[(cfg >> 4) & 3];
  // Here anz becomes cfg itself, at least 64; the check after the rebuild demands that both
  // structures come out valid anyway.
  if (cfg & 0x40) av.ap.adrioa.anz = int32_t(cfg);  // a damaged structure
  RebuildAddressFormats(av);
  Check(StructValid(av.ap.adrca, kCaBits) && StructValid(av.ap.adrioa, kOaBits));

  const QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  LoadObjectTextsFromData(st, file, QStringLiteral("fuzz.otx"));
  // Faulty lines may be reported, but in at most one message for the whole load.
  Check(rec.shown.size() <= 1);

  CheckSorted(av.addresses.objTexts, true);
  CheckSorted(av.addresses.stationTexts, false);
  CheckSorted(av.addresses.ipTexts, false);
  for (const T_Element& e : av.addresses.objTexts.a) {
    Check(e.id <= 0xFFFFFF);
    Check((e.cl & 0xFF) <= 19 && (e.cl >> 8) <= 19);
    // Outside station mode an object entry's ca is at most 15 in nibble mode, otherwise zero.
    if (!av.addresses.stationMode) Check(av.addresses.nibbleMode ? e.ca <= 15 : e.ca == 0);
    const int i = ObjTextIndex(av.addresses, e.id, e.ca);
    Check(i >= 0 && av.addresses.objTexts.a[size_t(i)].ca == e.ca && av.addresses.objTexts.a[size_t(i)].id == e.id);
    (void)ObjColour(av.addresses, i);
    (void)ObjAddrField(av, e.id, ObjText(av.addresses, i));
  }
  for (const T_Element& e : av.addresses.stationTexts.a) {
    Check(e.id <= 0xFFFF);
    // In nibble mode the id is shifted up four bits and cut to 16, e.g. 0x123 is looked up as
    // 0x1230.
    const QString s = StationText(av.addresses, uint16_t(av.addresses.nibbleMode ? (e.id << 4) & 0xFFFF : e.id));
    Check(s.startsWith(u' '));
  }
  for (const T_Element& e : av.addresses.ipTexts.a) (void)IpText(av, e.id);
  (void)IpText(av, 0x0100007F);
  // One above the 24-bit id limit checked for every entry, so nothing can match it.
  Check(ObjTextIndex(av.addresses, 0x1000000, 0) == -1);

  // The same bytes as typed addresses and structures.
  const QString text = DecodeTextBytes(file.left(64));
  for (AdrKind k : {AdrKind::Common, AdrKind::Object, AdrKind::Ip}) {
    uint32_t v = 0;
    if (AdrParse(av, k, text, v)) {
      Check(k == AdrKind::Ip || v <= FieldMax(AdrBits(k)));
      // Starting from ~v means a parse that left back untouched would fail the comparison.
      uint32_t back = ~v;
      Check(AdrParse(av, k, AdrFormat(av, k, v), back) && back == v);
    }
    (void)AdrParseFewer(av, k, text, v);
  }
  T_AdrStruktur s{};
  if (StructParse(text, av.texts.khex, kOaBits, s)) Check(StructValid(s, kOaBits));
  (void)StructRangeText(s);
  return 0;
}

}  // namespace telebench
