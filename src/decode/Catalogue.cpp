/*
 * Answers questions about type identifications from the TypAttr table and the text settings:
 * validity, time tags, element length, the pick list string that maps list positions to types, the
 * causes each position admits and the names per view. CheckAsdu combines these to check the
 * structure, length and cause of an I-format telegram and records the outcome in te.stat.
 */
#include "decode/Catalogue.h"

#include <algorithm>

#include "core/TextIds.h"
#include "decode/ObjectLocator.h"

namespace telebench {

namespace {
// Splits a name text at its first two blanks: Logisch (view 3) takes the part
// after them, every other view the part before.
QString NamensTeil(const QString& text, int v) {
  // A text without two blanks is returned whole for every view. For example, with "A  B" view 3
  // gets "B" and every other view gets "A".
  const qsizetype p = text.indexOf(QStringLiteral("  "));
  if (p < 0) return text;
  return v == 3 ? text.mid(p + 2) : text.left(p);
}
}  // namespace


// These tests cover only 0..127, so the pick-only entries 128..133 never count as valid types and
// never report a time tag.
bool TypValid(int t) { return t >= 0 && t <= 127 && (TypAttr[size_t(t)] & taIec104); }
bool TypHasTime(int t) { return t >= 0 && t <= 127 && (TypAttr[size_t(t)] & (taT56 | taT24)); }
bool TypHasCP56(int t) { return t >= 0 && t <= 127 && (TypAttr[size_t(t)] & taT56); }
int ElemLen(int t) { return TypAttrWort(t) & taLenMask; }

// Each type with taIec104 becomes one character whose code equals the type, in ascending order, so
// the entries 128..133 are included. PickType and PickPos read this string back.
QString BaueTypStr() {
  QString s;
  for (int t = 0; t < kTypAttrAnzahl; ++t)
    if (TypAttr[size_t(t)] & taIec104) s.append(QChar(char16_t(t)));
  return s;
}

int PickType(const TextSettings& texts, int p) {
  // Positions are 1-based, and 0 stands for "not in the list". For example, position 1 gives the
  // code of the first character.
  if (p < 1 || p > texts.maxpicktyp || p > texts.TypStr.size()) return 0;
  return texts.TypStr[p - 1].unicode();
}

int PickPos(const TextSettings& texts, int t) {
  if (t < 0 || t > 0xFFFF) return 0;
  const qsizetype i = texts.TypStr.indexOf(QChar(char16_t(t)));
  return i < 0 ? 0 : int(i) + 1;
}

bool CauseAllowed(const TextSettings& texts, int p, int c) {
  // UrsMengen[p] holds one bit per cause 1..63. p is a pick position, and 0 is the slot used for
  // types that are not in the list.
  if (c < 1 || c > 63 || p < 0 || size_t(p) >= texts.UrsMengen.size()) return false;
  return (texts.UrsMengen[size_t(p)] >> c) & 1;
}

QString TypText(const TextSettings& texts, int t, int v) {
  if (!TypValid(t)) return texts.GetText(kTxtTypeName) + QString::number(t);
  return NamensTeil(texts.GetText(kTxtTypeName + t), v);
}

QString UrsText(const TextSettings& texts, int c, int v) {
  if (c < 0 || c > 63) return QString();
  return NamensTeil(texts.GetText(kTxtCauseName + c), v);
}

uint32_t ObjAddr(int k, const T_Telegramm& te) { return LocateObject(te, k, te.lg).address; }

int ObjElem(int k, const T_Telegramm& te) { return LocateObject(te, k, te.lg).elementOffset; }

bool CheckAsdu(T_Telegramm& te, const T_AllgVar& av) {
  if (te.ta != taI) return true;
  const int typ = te.typ;
  const int n = te.struk & 0x7F;
  const bool sq = (te.struk & 0x80) != 0;
  const uint16_t attr = TypAttrWort(typ);
  uint8_t stat;

  if (te.lg < 15) {
    te.stat = stAsduLaenge;
    return false;
  }
  if (TypValid(typ)) {
    stat = stOk;
  } else if (typ <= 127 && (attr & ta101)) {
    stat = stTyp101;
  } else {
    te.stat = stTypUnbekannt;
    return false;
  }

  // With SQ set, the type needs taSeq. Without it, zero objects are rejected, F_DR_TA_1 is always
  // rejected, and more than one object needs taMulti.
  if (sq ? !(attr & taSeq) : (n == 0 || typ == F_DR_TA_1 || (n > 1 && !(attr & taMulti)))) {
    te.stat = stStruktur;
    return false;
  }

  const int netto = te.lg - te.idm;
  // The expected length is worked out from the attributes. For example, M_SP_NA_1 (element length
  // 1) with 3 objects gives 3+12+9=24 when SQ is 0, and 3+12+3=18 when SQ is 1. For F_SG_NA_1 the
  // expected length follows from the segment length octet b[18].
  const int soll = typ == F_SG_NA_1 ? te.b[18] + 19 : n * (attr & taLenMask) + 12 + 3 * (sq ? 1 : n);
  if (netto != soll) {
    te.stat = stAsduLaenge;
    return false;
  }

  if (typ != F_SG_NA_1) {
    const int c = te.urs & 0x3F;
    if (!CauseAllowed(av.texts, PickPos(av.texts, typ), c)) {
      // Even a 101-only type gets the cause status here. stUrsUnbekannt is chosen only when
      // frb[urs] is set and the cause is also missing from slot 0.
      stat = (av.view.pfu.frb[te.urs].gesetzt() && !CauseAllowed(av.texts, 0, c)) ? stUrsUnbekannt : stUrsache;
    }
  }
  te.stat = stat;
  return stat == stOk;
}

}  // namespace telebench
