/*
 * Maps an ASDU type number to what the set editor shows and checks. QualifierKindOf picks the
 * qualifier kind, SetFieldsOf turns it and the language texts into a SetFields record, and
 * FirstBadField uses that record to decide which range checks apply to a set. ParseRawHex and
 * RawHexText convert between the raw-octet field and its text. ChangeSetType and ChangeRowType
 * convert value and cause after a type switch, and SetsDiffer tells whether saving would change
 * the stored set.
 */
#include "send/SetLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "decode/Catalogue.h"
#include "decode/TypeIds.h"
#include "config/Beschriftung.h"
#include "core/TextIds.h"
#include "send/SendValue.h"

namespace telebench {

// Any type not listed falls to qkNone, so SetFieldsOf gives it no qualifier list, label or number.
int QualifierKindOf(int typ) {
  switch (typ) {
    case M_SP_NA_1: case M_DP_NA_1: case M_SP_TB_1: case M_DP_TB_1:
      return qkQuality4;
    case M_ST_NA_1: case M_BO_NA_1: case M_ME_NA_1: case M_ME_NB_1: case M_ME_NC_1: case M_PS_NA_1:
    case M_ST_TB_1: case M_BO_TB_1: case M_ME_TD_1: case M_ME_TE_1: case M_ME_TF_1:
      return qkQuality5;
    case M_IT_NA_1: case M_IT_TB_1:
      return qkCounter;
    case M_EP_TD_1: case M_EP_TE_1: case M_EP_TF_1:
      return qkProtection;
    case C_SC_NA_1: case C_DC_NA_1: case C_RC_NA_1: case C_SC_TA_1: case C_DC_TA_1: case C_RC_TA_1:
      return qkCommand;
    case C_SE_NA_1: case C_SE_NB_1: case C_SE_NC_1: case C_SE_TA_1: case C_SE_TB_1: case C_SE_TC_1:
      return qkSetpoint;
    case C_CI_NA_1:
      return qkCounterCall;
    case P_ME_NA_1: case P_ME_NB_1: case P_ME_NC_1:
      return qkParameter;
    case F_FR_NA_1:
      return qkFile;
    default:
      return qkNone;
  }
}

SetFields SetFieldsOf(const T_AllgVar& av, int typ) {
  SetFields f;
  // PickPos counts from 1. The value field appears only when the position is known (p >= 0) and
  // its label text is non-empty, so a type without a label text gets no value entry, and
  // FirstBadField then skips the value check.
  const int p = PickPos(av.texts, typ) - 1;  // position in the type box
  if (p >= 0 && !av.GetText(kTxtValueLabelFirst + p).isEmpty()) {
    f.value = true;
    f.valueLabel = kTxtValueLabelFirst + p;
  }
  f.transient = typ == M_ST_NA_1 || typ == M_ST_TB_1;
  f.qualifier = QualifierKindOf(typ);
  // Each kind sets its check-list text and column count. Counter, command, setpoint and parameter
  // also get a numeric part, flagged by hasQualifierNumber, whose range FirstBadField checks.
  switch (f.qualifier) {
    case qkQuality4: f.qualifierList = kTxtQualityBits4; f.qualifierColumns = 4; break;
    case qkQuality5: f.qualifierList = kTxtQualityBits5; f.qualifierColumns = 5; break;
    case qkCounter:
      f.qualifierList = kTxtCounterBits;
      f.qualifierColumns = 3;
      f.qualifierLabel = kTxtLabelCounterSeq;
      f.qualifierHint = kTxtHintCounterSeq;
      f.qualifierNumber = {0, 31};
      f.hasQualifierNumber = true;
      break;
    case qkProtection: f.qualifierList = kTxtProtectionBits; f.qualifierColumns = 4; break;
    case qkCommand:
    case qkSetpoint:
      f.qualifierList = kTxtSelectExecute;
      f.qualifierColumns = 1;
      f.qualifierLabel = kTxtLabelSelectExecute;
      f.qualifierHint = f.qualifier == qkCommand ? kTxtHintQu : kTxtHintQl;
      // Commands take QU 0..31 and setpoints QL 0..127, though both share the select/execute list.
      f.qualifierNumber = f.qualifier == qkCommand ? Range{0, 31} : Range{0, 127};
      f.hasQualifierNumber = true;
      break;
    // The counter call uses a selection box, so qualifierColumns stays 0.
    case qkCounterCall: f.qualifierList = kTxtCounterQualifier; f.qualifierLabel = kTxtCounterQualifier; break;
    case qkParameter:
      f.qualifierList = kTxtParamBits;
      f.qualifierColumns = 2;
      f.qualifierLabel = kTxtLabelParamQualifier;
      f.qualifierHint = HinweisNr(kTxtLabelParamQualifier);
      f.qualifierNumber = {0, 63};
      f.hasQualifierNumber = true;
      break;
    case qkFile: f.qualifierLabel = kTxtLabelFile; break;
    default: break;
  }
  // F_SC_NB_1 is added to both the time and date rows by hand; twoTimeTags below marks it as well.
  f.timeRow = TypHasTime(typ) || typ == F_SC_NB_1;
  f.dateRow = TypHasCP56(typ) || typ == F_SC_NB_1;
  f.elapsed = typ == M_EP_TD_1 || typ == M_EP_TE_1 || typ == M_EP_TF_1;
  f.twoTimeTags = typ == F_SC_NB_1;
  f.directory = typ == F_DR_TA_1;
  // Types 128 to 130 get no ASDU fields. Types 131 and 132 still count as asdu, but FirstBadField
  // skips their cause check through rawHex.
  f.asdu = typ < 128 || typ > 130;
  f.rawHex = typ == 131 || typ == 132;
  f.dataFile = typ == 133;
  return f;
}

// Items count down from the top bit: item 0 sets bit 7 and item 3 sets bit 4. The fifth quality
// item (OV, item 4) is the exception and maps to bit 0 rather than bit 3.
int QualifierItemBit(int kind, int item) {
  if (kind == qkQuality5 && item == 4) return 0;  // OV
  return 7 - item;
}

// pending holds a first digit waiting for its partner, or -1 for none. Example: "1 A2 f" gives
// 0x01 (closed by the blank), then 0xA2, then 0x0F from the trailing lone digit.
QByteArray ParseRawHex(const QString& text) {
  QByteArray out;
  int pending = -1;
  for (QChar c : text) {
    // The cap is checked before each character, so input beyond kRawMax octets is ignored rather
    // than rejected.
    if (out.size() >= kRawMax) break;
    const char16_t u = c.unicode();
    const int d = (u >= '0' && u <= '9') ? u - '0' : (u >= 'A' && u <= 'F') ? u - 'A' + 10
                  : (u >= 'a' && u <= 'f')   ? u - 'a' + 10
                                             : -1;
    if (d < 0) {
      if (pending >= 0) out.append(char(pending));
      pending = -1;
    } else if (pending < 0) {
      pending = d;
    } else {
      out.append(char(pending * 16 + d));
      pending = -1;
    }
  }
  // A lone last digit becomes an octet too, unless the buffer is already full.
  if (pending >= 0 && out.size() < kRawMax) out.append(char(pending));
  return out;
}

QString RawHexText(const QByteArray& bytes) {
  QString s;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    // A newline replaces the blank before every tenth octet. For example, 12 octets give a line of
    // ten and a line of two.
    if (i > 0) s += i % 10 == 0 ? u'\n' : u' ';
    // The uint8_t cast keeps octets above 0x7F from formatting as negative numbers; each octet
    // becomes two upper-case digits.
    s += QStringLiteral("%1").arg(uint8_t(bytes[i]), 2, 16, QChar(u'0')).toUpper();
  }
  return s;
}

namespace {
bool In(int v, Range r) { return v >= r.lo && v <= r.hi; }
}  // namespace

// Checks run in a fixed order and the first failure is returned, so this order is the order in
// which the editor reports fields. The set's own type decides, through SetFieldsOf, whether the
// value, qualifier, elapsed and millisecond checks apply.
SetField FirstBadField(const T_AllgVar& av, const T_SendSet& s) {
  const T_SendHeader& h = s.h;
  const SetFields f = SetFieldsOf(av, h.typ);
  if (h.name.len > kNameMax) return SetField::Name;
  if (!In(h.trigger, kTriggerRange)) return SetField::Trigger;
  // Triggers up to trDataTransfer are checked on trigPar and later ones on trigMinute; only the
  // field the trigger uses is checked.
  if (h.trigger <= trDataTransfer ? !In(h.trigPar, kTriggerParRange) : !In(h.trigMinute, kTriggerMinuteRange))
    return SetField::TriggerPar;
  if (!In(h.count, kCountRange)) return SetField::Count;
  if (!In(h.wait, kWaitRange)) return SetField::Wait;
  // endCode is stored as twice the editor digit (EndCodeOfDigit), so only 0, 2 and 4 pass.
  if (h.endCode != 0 && h.endCode != 2 && h.endCode != 4) return SetField::End;
  if (f.asdu && !f.rawHex && !f.dataFile && !CauseFits(av, h.typ, h.cot)) return SetField::Cause;
  if (f.value) {
    const ValueKind k = ValueKindOf(av, h.typ);
    if (k.ranged() && (h.value < k.min || h.value > k.max)) return SetField::Value;
  }
  if (f.hasQualifierNumber && !In(h.numQual, f.qualifierNumber)) return SetField::QualifierNumber;
  // For the protection types numQual holds the elapsed count. Their kind has no numeric qualifier,
  // so the line above never checks the same field.
  if (f.elapsed && !In(h.numQual, kElapsedRange)) return SetField::Elapsed;
  if (f.timeRow && !In(h.ms1, kMillisRange)) return SetField::Millis;
  return SetField::None;
}

void ChangeSetType(const T_AllgVar& av, T_SendSet& s, int typ) {
  s.h.typ = uint8_t(typ);
  // Value and cause are converted for the new type, so the set does not keep a value or cause
  // chosen for the old one.
  s.h.value = AdaptValue(av, typ, s.h.value);
  s.h.cot = uint8_t(CauseForType(av, typ, s.h.cot));
}

bool RowTypeAccepted(int typ) { return typ >= 1 && typ <= 113 && TypValid(typ); }

bool RowCauseAccepted(const T_AllgVar& av, int typ, int cause) {
  return cause >= 1 && cause <= 255 && CauseFits(av, typ, cause);
}

void ChangeRowType(const T_AllgVar& av, T_ListRow& row, int typ) {
  row.typ = uint8_t(typ);
  row.value = AdaptValue(av, typ, row.value);
  row.cot = uint8_t(CauseForType(av, typ, row.cot));
}

// Turns endCode 0, 2 and 4 into digits 0, 1 and 2. The clamp keeps any other code inside the
// editor's range: 7 gives 2, and a negative code gives 0.
int EndDigit(const T_SendHeader& h) { return std::clamp(h.endCode / 2, 0, 2); }

bool SetsDiffer(const T_SendSet& a, const T_SendSet& b) {
  if (HeaderDiffers(a.h, b.h)) return true;
  // Compares the header, then res0, then every byte from fileIndex to the end of the struct.
  // Members lying between h and fileIndex, other than res0, are not compared.
  constexpr size_t from = offsetof(T_SendSet, fileIndex);
  const auto* x = reinterpret_cast<const char*>(&a);
  const auto* y = reinterpret_cast<const char*>(&b);
  return a.res0 != b.res0 || std::memcmp(x + from, y + from, sizeof a - from) != 0;
}

}  // namespace telebench
