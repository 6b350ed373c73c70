/*
 * Renders process-image entries as grid text and turns a clicked row into an output filter.
 * ValueText rebuilds a one-element information telegram from an entry and formats it through the
 * shared context ctx_, which the constructor prepares once for the Kompakt view. ObjRowText fills
 * the other columns from the entry and the address, type and cause texts of T_AllgVar. Caption and
 * Copy wrap the grid for the clipboard, and ObjRowFilter writes its filter straight into
 * av.log.afi.
 */
#include "log/ImageTexts.h"

#include <cstring>

#include "config/Settings.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"
#include "decode/Catalogue.h"
#include "decode/Element.h"
#include "decode/LineGenerator.h"
#include "decode/ObjectTexts.h"
#include "log/FilterDecision.h"
#include "log/TableTexts.h"

namespace telebench {

namespace {

// Columns 0 to 7 hold fixed fields; columns 8 to 16 hold the nine counters uz[0] to uz[8].
constexpr int kColumns = 17;

// Only trailing spaces go: "  12  " becomes "  12".
QString TrimRight(QString s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == u' ') --n;
  s.truncate(n);
  return s;
}

// Writes the low n bytes least significant first: v = 0x1234 with n = 2 gives 34 12.
void Le(uint8_t* p, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Types whose time part in ElementOf is two octets longer than the time tag alone.
bool Protection(int t) { return (t >= 17 && t <= 19) || (t >= 38 && t <= 40); }

// The element octets an entry's value, quality and time tag stand for (the
// reverse of DecodeObjElement). Returns the element's length.
int ElementOf(const T_Obj& e, uint8_t* p) {
  const int t = e.typneu;
  const uint32_t v = uint32_t(e.inf);
  switch (t) {
    case 1: case 2: case 30: case 45: case 58:
    case 3: case 4: case 31: case 17: case 38: case 46: case 47: case 59: case 60:
      // In these types the value bits and the quality share one octet, so the two are OR-ed.
      p[0] = uint8_t(v | e.qua);
      break;
    case 5: case 6: case 32: case 18: case 19: case 39: case 40:
      p[0] = uint8_t(v);
      p[1] = e.qua;
      break;
    case 7: case 8: case 13: case 14: case 15: case 16: case 20: case 33: case 36: case 37: case 50: case 63:
    case 112:
      Le(p, v, 4);
      p[4] = e.qua;
      break;
    case 9: case 10: case 11: case 12: case 34: case 35: case 48: case 49: case 61: case 62: case 110: case 111:
      Le(p, v, 2);
      p[2] = e.qua;
      break;
    case 21: case 104: case 107: case 120: case 121: case 122: case 123: case 124: case 125: case 126: case 127:
      Le(p, v, 2);
      break;
    case 51: case 64:
      Le(p, v, 4);
      break;
    case 70: case 100: case 101: case 113:
      p[0] = e.qua;
      break;
    case 105:
      p[0] = uint8_t(v);
      break;
    default:
      break;
  }
  const int L = ElemLen(t);
  if (TypHasTime(t)) {
    // The time part sits at the element's end: 7 octets for CP56 or 3 otherwise, plus 2 for the
    // Protection types, so 9 at most; when the element is shorter, nothing is copied.
    const int n = (Protection(t) ? 2 : 0) + (TypHasCP56(t) ? 7 : 3);
    if (L >= n) std::memcpy(p + L - n, e.zt, size_t(n));
  }
  return L;
}

}  // namespace

int ObjColumnCount(const T_AllgVar& av) {
  bool ok = false;
  const int n = av.GetText(kTxtImageColumnCount).trimmed().toInt(&ok);
  // Text that is not a number, or lies outside 1 to 17, gives all 17 columns: "5" gives 5, "20"
  // gives 17.
  return ok && n >= 1 && n <= kColumns ? n : kColumns;
}

ImageTexts::ImageTexts(Station& st, const ProcessImage& image) : st_(st), image_(image) {
  PrepareOutput(ctx_, st, viewKompakt);
}

QString ImageTexts::ValueText(const T_Obj& e) {
  const int t = e.typneu;
  // Types the catalogue does not know are shown as the value's octets.
  if (t >= 128 || TypAttrWort(t) == 0)
    return st_.av.texts.khex + QStringLiteral("%1").arg(uint32_t(e.inf), 8, 16, QLatin1Char('0')).toUpper();
  // File transfer keeps only the file's name.
  if (t >= F_FR_NA_1 && t <= F_SC_NB_1) return LabelNum(st_.av, kTxtNof, e.inf);
  T_Telegramm te;
  // Zeroed first, so that octets ElementOf does not set read as zero.
  std::memset(&te, 0, sizeof te);
  te.ta = taI;
  te.stat = stOk;
  te.typ = uint8_t(t);
  te.struk = 1;
  const int L = ElementOf(e, te.b + kOfsElem);
  te.lg = int16_t(kOfsElem + L);
  // lg ends at the element's last octet, and tlg is set two below lg; struk 1 means a single
  // element.
  te.tlg = uint8_t(te.lg - 2);
  InitAusgabe(ctx_, te);
  // View and start position are set after InitAusgabe, right before FmtElement reads them.
  ctx_.v = viewKompakt;
  ctx_.pb = kOfsElem;
  return TrimRight(FmtElement(ctx_));
}

QString ImageTexts::ObjRowText(int column, int row) {
  const T_AllgVar& av = st_.av;
  if (row == 0) return av.GetText(kTxtImageColumnFirst + column);
  // Negative rows and rows past the table give empty text without reading image_.
  if (row < 1 || row > image_.anz()) return {};
  const T_Obj& e = image_.entry(row - 1);
  const uint16_t ca = uint16_t(e.cax >> 8);
  const uint32_t ioa = e.oax >> 8;
  switch (column) {
    case 0: return QString::number(row).rightJustified(4);
    case 1: return ctx_.texts.TimeMs(e.dt);
    case 2: return TrimRight(AdrFormat(av, AdrKind::Common, ca));
    case 3: {
      const int i = ObjTextIndex(av.addresses, ioa, ca);
      return TrimRight(ObjAddrField(av, ioa, ObjText(av.addresses, i)));
    }
    case 4: {
      const int t = e.typneu;
      QString name;
      // The short name is skipped in the logical view unless the type is above 128. After that
      // come the type's own text (or the private-type text above 128), then the generic type text.
      if (av.files.paramRec.logView != viewLogisch || t > 128) name = av.view.KurzTyp[size_t(t)].trimmed();
      if (name.isEmpty()) name = av.GetText(t > 128 ? kTxtTypeNamePrivate : kTxtTypeName + t).trimmed();
      if (name.isEmpty()) name = av.GetText(kTxtTypeName).trimmed();  // a type without a name of its own
      return name + u'=' + QString::number(t);
    }
    case 5: return ValueText(e);
    case 6: {
      QString s;
      // Bit 0x80 adds the test text and 0x40 the P/N text; the cause is the low six bits, so urs
      // 0xC3 shows both texts and cause 3.
      if (e.urs & 0x80) s += av.GetText(kTxtTestBit);
      if (e.urs & 0x40) s += av.GetText(kTxtPnBit);
      const int c = e.urs & 0x3F;
      return s + UrsText(av.texts, c, av.files.paramRec.logView).trimmed() + u'=' + QString::number(c);
    }
    case 7: return QString::number(e.hk);
    default:
      return column >= 8 && column < kColumns ? QString::number(e.uz[column - 8]) : QString();
  }
}

QString ImageTexts::Caption() {
  const T_StVar& t = image_.table();
  return InstanceSuffix(st_.av) +
         FormatText(st_.av.GetText(kTxtImageCaption),
                    {QString::number(t.anz), DateTimeText(ctx_.texts, t.start), DateTimeText(ctx_.texts, t.ende),
                     DurationText(t.ende - t.start)});
}

QString ImageTexts::Copy() {
  // One header row plus one row per entry; only the first ObjColumnCount columns are copied.
  return GridText(image_.anz() + 1, ObjColumnCount(st_.av), [this](int c, int r) { return ObjRowText(c, r); },
                  Caption());
}

bool ObjRowFilter(T_AllgVar& av, const ProcessImage& image, int row, int& lastRow) {
  if (row < 1) return false;
  // Starting from the reset filter means that a clear applies a filter with nothing selected.
  T_FilterEx f = FilterReset(av);
  if (row == lastRow || row > image.anz()) {
    lastRow = -1;
  } else {
    lastRow = row;
    const T_Obj& e = image.entry(row - 1);
    // Searches at most 14 conditions, up to anzvb, for the one with this id, switches it on with
    // w1 and returns it; without such a condition nothing is set and null is returned.
    auto set = [&](int id, int32_t w1) {
      for (int i = 0; i < f.anzvb && i < 14; ++i)
        if (f.vg[i].id == id) {
          f.vg[i].ae = 1;
          f.vg[i].w1 = w1;
          return &f.vg[i];
        }
      return static_cast<T_VonBisVar*>(nullptr);
    };
    // A changed type gives a from-to range: typneu 30 with typalt 1 sets w1 30, bis 1 and w2 1.
    if (T_VonBisVar* typ = set(fcType, e.typneu); typ && e.typalt != 0 && e.typalt != e.typneu) {
      typ->bis = 1;
      typ->w2 = e.typalt;
    }
    uint32_t parts[kAdrFieldsMax];
    // Each address component goes to its own condition, the k-th to fcCa1 + k or fcIoa1 + k.
    const int nca = AdrSplit(BitStructure(av, AdrKind::Common), e.cax >> 8, parts);
    for (int k = 0; k < nca; ++k) set(fcCa1 + k, int32_t(parts[k]));
    const int nioa = AdrSplit(BitStructure(av, AdrKind::Object), e.oax >> 8, parts);
    for (int k = 0; k < nioa; ++k) set(fcIoa1 + k, int32_t(parts[k]));
  }
  FilterPrepare(f, av);
  // The filter counts as on only when FilterPrepare left it active.
  f.ein = f.akt != 0;
  av.log.afi = f;
  return true;
}

}  // namespace telebench
