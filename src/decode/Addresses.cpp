/*
 * Converts addresses between 32-bit values and text using bit structures that split a value into
 * fields. RebuildAddressFormats checks the stored structures in av.ap and derives display widths,
 * format strings and text lengths into av.addresses. AppendAdrFormat reads those display widths,
 * and DisplayWidth recomputes one when it does not match. Text is split into numbers by AdrTokens
 * and TokenValue, both for addresses (Parse) and for the structures themselves (StructParse). A
 * structure that is not valid is replaced by one field of the kind's full width, in av by
 * RebuildAddressFormats and only in the returned copy by BitStructure.
 */
#include "decode/Addresses.h"

#include <algorithm>

#include "core/TextIds.h"

namespace telebench {

namespace {
// Largest token value, 2^31-1; checking after each digit keeps the 64-bit accumulator far from
// overflow.
constexpr uint32_t kTokenMax = 0x7FFFFFFF;

// These clamps keep loops within fd[] and shifts within 0..32 even for a damaged structure.
int ClampFields(int32_t anz) { return std::clamp<int32_t>(anz, 1, kAdrFieldsMax); }
int ClampWidth(int32_t w) { return std::clamp<int32_t>(w, 0, 32); }

T_AdrStruktur IpStructure() {
  T_AdrStruktur s{};
  s.anz = 4;
  for (int i = 0; i < 4; ++i) s.fd[i] = 8;
  return s;
}

bool IsTokenChar(QChar c, QChar khex) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f') || c == khex;
}

int HexDigit(char16_t u) {
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

// The display width of field i: the derived one when it belongs to this
// structure, else computed (the derived values may not have been rebuilt yet).
int DisplayWidth(const T_AdrStruktur& disp, const T_AdrStruktur& bits, int n, int i) {
  // Derived widths lie in 1..10, since a 32-bit field needs at most 10 digits.
  if (disp.anz == n && disp.fd[i] >= 1 && disp.fd[i] <= 10) return disp.fd[i];
  return DecimalDigits(FieldMax(ClampWidth(bits.fd[i])));
}

// Worked example for 8-8-8: each field max 255 gives 3 digits, so disp.fd is 3-3-3, total is 3 + 9
// = 12 and fmt is "%*d-%*d-%*d".
void Derive(const T_AdrStruktur& bits, T_AdrStruktur& disp, QString& fmt, int& total) {
  const int n = ClampFields(bits.anz);
  disp = T_AdrStruktur{};
  disp.anz = n;
  fmt = QStringLiteral("%*d");
  total = n;
  for (int i = 0; i < n; ++i) {
    disp.fd[i] = DecimalDigits(FieldMax(ClampWidth(bits.fd[i])));
    total += disp.fd[i];
    if (i > 0) fmt += QStringLiteral("-%*d");
  }
}

// Whether the whole text is one number, optionally signed; a signed one is
// judged as a number, so "-5" is refused rather than read as the field 5.
// Returns true for a plain number that is not negative.
bool PlainNumber(QStringView s, QChar khex, bool& plain, uint32_t& v) {
  // Any character outside the token set leaves plain false, so the text goes on to the structured
  // parse; "-0" is accepted as 0.
  plain = false;
  bool negative = false;
  if (!s.isEmpty() && (s.front() == u'+' || s.front() == u'-')) {
    negative = s.front() == u'-';
    s = s.mid(1);
  }
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (!IsTokenChar(c, khex)) return false;
  if (!TokenValue(s, khex, v)) return false;
  plain = true;
  return !(negative && v != 0);
}

bool Parse(const T_AllgVar& av, AdrKind kind, QStringView text, bool fewer, uint32_t& out) {
  const QStringView s = text.trimmed();
  // IPv4 skips the plain-number path, so a lone number counts as one field of four.
  if (kind != AdrKind::Ip) {
    bool plain = false;
    uint32_t v = 0;
    const bool ok = PlainNumber(s, av.texts.khex, plain, v);
    if (plain) {
      if (!ok || v > FieldMax(AdrBits(kind))) return false;
      out = v;
      return true;
    }
  }
  const T_AdrStruktur st = BitStructure(av, kind);
  uint32_t tok[kAdrFieldsMax];
  const int n = AdrTokens(s, av.texts.khex, tok);
  // n above st.anz also covers the 6 that AdrTokens returns for a sixth run.
  if (n < 1 || n > st.anz || (!fewer && n != st.anz)) return false;
  uint32_t f[kAdrFieldsMax] = {};
  for (int i = 0; i < n; ++i) {
    // Fewer numbers fill the last fields: "5-7" under 8-8-8 gives n=2, j=1,2, f={0,5,7} and value
    // (5<<8)+7 = 1287.
    const int j = st.anz - n + i;
    if (tok[i] > FieldMax(st.fd[j])) return false;
    f[j] = tok[i];
  }
  uint64_t value = 0;
  // Accumulated in 64 bits so that a shift by a 32-bit field is defined.
  for (int j = 0; j < st.anz; ++j) value = (value << st.fd[j]) + f[j];
  out = uint32_t(value);
  return true;
}
}  // namespace

uint32_t FieldMax(int width) {
  if (width < 1 || width > 32) return 0;
  // Width 32 is handled apart because shifting a 32-bit 1 by 32 is undefined.
  return width == 32 ? 0xFFFFFFFFu : (uint32_t(1) << width) - 1;
}

int DecimalDigits(uint32_t v) {
  int d = 1;
  while (v >= 10) {
    v /= 10;
    ++d;
  }
  return d;
}

int AdrBits(AdrKind kind) {
  switch (kind) {
    case AdrKind::Common: return kCaBits;
    case AdrKind::Object: return kOaBits;
    case AdrKind::Ip: return 32;
  }
  // Reached only for a value outside the enumerators.
  return kOaBits;
}

bool StructValid(const T_AdrStruktur& s, int total) {
  if (s.anz < 1 || s.anz > kAdrFieldsMax) return false;
  int sum = 0;
  for (int i = 0; i < s.anz; ++i) {
    if (s.fd[i] < 1 || s.fd[i] > 32) return false;
    sum += s.fd[i];
  }
  // A structure is valid only when its widths add up exactly to the address width, itself a
  // multiple of 8.
  return sum == total && sum % 8 == 0;
}

T_AdrStruktur BitStructure(const T_AllgVar& av, AdrKind kind) {
  if (kind == AdrKind::Ip) return IpStructure();
  const T_AdrStruktur& s = kind == AdrKind::Common ? av.ap.adrca : av.ap.adrioa;
  return StructValid(s, AdrBits(kind)) ? s : AdrStrukturSingle(AdrBits(kind));
}

void RebuildAddressFormats(T_AllgVar& av) {
  if (!StructValid(av.ap.adrca, kCaBits)) av.ap.adrca = AdrStrukturSingle(kCaBits);
  if (!StructValid(av.ap.adrioa, kOaBits)) av.ap.adrioa = AdrStrukturSingle(kOaBits);
  Derive(av.ap.adrca, av.addresses.cabrt, av.addresses.cafmt, av.addresses.lgcastr);
  Derive(av.ap.adrioa, av.addresses.oabrt, av.addresses.oafmt, av.addresses.lgoastr);
}

// Works from the last field up, masking and shifting; 1287 under 8-8-8 gives f={0,5,7}.
int AdrSplit(const T_AdrStruktur& s, uint32_t value, uint32_t f[kAdrFieldsMax]) {
  const int n = ClampFields(s.anz);
  uint64_t v = value;
  for (int i = n - 1; i >= 0; --i) {
    const int w = ClampWidth(s.fd[i]);
    f[i] = uint32_t(v) & FieldMax(w);
    v >>= w;
  }
  return n;
}

QString AdrFormat(const T_AllgVar& av, AdrKind kind, uint32_t value) {
  QString s;
  AppendAdrFormat(s, av, kind, value);
  return s;
}

void AppendAdrFormat(QString& s, const T_AllgVar& av, AdrKind kind, uint32_t value) {
  const T_AdrStruktur st = BitStructure(av, kind);
  uint32_t f[kAdrFieldsMax];
  const int n = AdrSplit(st, value, f);
  // The IPv4 structure always has four fields, so f[0..3] are all set.
  if (kind == AdrKind::Ip) {
    s += QStringLiteral("%1.%2.%3.%4").arg(f[0]).arg(f[1]).arg(f[2]).arg(f[3]);
    return;
  }

  const T_AdrStruktur& disp = kind == AdrKind::Common ? av.addresses.cabrt : av.addresses.oabrt;
  // At most 5 fields of 10 digits and 4 separators.
  char16_t buf[kAdrFieldsMax * 11];
  int p = 0;
  for (int i = 0; i < n; ++i) {
    if (i > 0) buf[p++] = u'-';
    char16_t d[10];
    int nd = 0;
    uint32_t v = f[i];
    do {
      d[nd++] = char16_t(u'0' + v % 10);
      v /= 10;
    } while (v != 0);
    // Spaces before the digits right-align the field; a field already as wide gets none.
    for (int pad = DisplayWidth(disp, st, n, i) - nd; pad > 0; --pad) buf[p++] = u' ';
    while (nd > 0) buf[p++] = d[--nd];
  }
  // Relies on QChar holding exactly one UTF-16 code unit, like char16_t.
  s.append(reinterpret_cast<const QChar*>(buf), p);
}

bool TokenValue(QStringView token, QChar khex, uint32_t& out) {
  if (token.isEmpty()) return false;
  // khex counts as hexadecimal only at the front; anywhere else HexDigit refuses it.
  const bool hex = token.front() == khex;
  if (hex) token = token.mid(1);
  if (token.isEmpty()) return false;
  uint64_t v = 0;
  for (QChar c : token) {
    const int d = HexDigit(c.unicode());
    // A decimal token containing A-F is refused rather than read as hexadecimal.
    if (d < 0 || (!hex && d > 9)) return false;
    v = v * (hex ? 16 : 10) + uint64_t(d);
    if (v > kTokenMax) return false;
  }
  out = uint32_t(v);
  return true;
}

int AdrTokens(QStringView text, QChar khex, uint32_t out[kAdrFieldsMax]) {
  const QStringView s = text.trimmed();
  int n = 0;
  qsizetype i = 0;
  // Any character outside the token set separates, so "5-7", "5 7" and "5/7" all give two numbers.
  while (i < s.size()) {
    if (!IsTokenChar(s[i], khex)) {
      ++i;
      continue;
    }
    qsizetype j = i;
    while (j < s.size() && IsTokenChar(s[j], khex)) ++j;
    // A sixth run returns 6 at once, without being converted.
    if (n == kAdrFieldsMax) return kAdrFieldsMax + 1;
    // A run that does not convert ends the scan and keeps the numbers before it.
    if (!TokenValue(s.mid(i, j - i), khex, out[n])) break;
    ++n;
    i = j;
  }
  return n;
}

bool AdrParse(const T_AllgVar& av, AdrKind kind, QStringView text, uint32_t& out) {
  return Parse(av, kind, text, false, out);
}

bool AdrParseFewer(const T_AllgVar& av, AdrKind kind, QStringView text, uint32_t& out) {
  return Parse(av, kind, text, true, out);
}

bool StructParse(QStringView text, QChar khex, int total, T_AdrStruktur& out) {
  uint32_t tok[kAdrFieldsMax];
  const int n = AdrTokens(text, khex, tok);
  if (n < 1 || n > kAdrFieldsMax) return false;
  T_AdrStruktur s{};
  s.anz = n;
  for (int i = 0; i < n; ++i) {
    // Widths 0 and above 32 are refused here, before the sum check.
    if (tok[i] == 0 || tok[i] > 32) return false;
    s.fd[i] = int32_t(tok[i]);
  }
  if (!StructValid(s, total)) return false;
  out = s;
  return true;
}

QString StructText(const T_AllgVar& av, const T_AdrStruktur& s) {
  QString sep = av.GetText(kTxtAddressSeparator);
  // Falls back to "-" when text 26 is empty.
  if (sep.isEmpty()) sep = QStringLiteral("-");
  QString t;
  const int n = ClampFields(s.anz);
  for (int i = 0; i < n; ++i) {
    if (i > 0) t += sep;
    t += QString::number(s.fd[i]);
  }
  return t;
}

QString StructRangeText(const T_AdrStruktur& s) {
  QString t;
  const int n = ClampFields(s.anz);
  for (int i = 0; i < n; ++i) {
    // The first field gets " 0.." and each later one " - 0..", so 8-8 gives " 0..255 - 0..255".
    t += i == 0 ? QStringLiteral(" 0..") : QStringLiteral(" - 0..");
    t += QString::number(FieldMax(ClampWidth(s.fd[i])));
  }
  return t;
}

}  // namespace telebench
