/*
 * Reads the object-text file into three sorted tables (object names and colours, station names, IP
 * host names), together with two key modes and a cause colour table, and answers lookups against
 * them. ReadObjectTexts parses into an ObjTextContent of its own without touching av;
 * LoadObjectTextsFromData then moves the result into av, so one load replaces all tables together.
 * Object lookups binary-search by station key and address, and the station key depends on the mode
 * set by QAZ or keyword lines. Station and IP lookups search by id. The remaining functions build
 * IP and object-address fields for lines and editors and parse colour entries.
 */
#include "decode/ObjectTexts.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>

#include "core/Meldung.h"
#include "core/Text.h"
#include "core/ShortString.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"

namespace telebench {

namespace {
constexpr int kPaletteMax = 19;
constexpr int kTableStep = 100;  // room for stations and IP texts, grown by this much

// A missing field reads as an empty view instead of indexing past the list.
QStringView Field(const QList<QStringView>& f, qsizetype i) {
  return i < f.size() ? f[i] : QStringView();
}

// The token may carry the hexadecimal marker khex; values above max are rejected.
bool SmallNumber(QStringView s, QChar khex, uint32_t max, uint32_t& v) {
  return TokenValue(s.trimmed(), khex, v) && v <= max;
}

// li records the reserved capacity that Add compares against.
void Reserve(T_TxtVar& t, qsizetype n) {
  t.a.reserve(size_t(n));
  t.li = int32_t(n);
}

void Add(T_TxtVar& t, uint16_t ca, uint16_t cl, uint32_t id, QStringView name) {
  // The table grows by kTableStep whenever its size reaches li.
  if (int32_t(t.a.size()) >= t.li) Reserve(t, t.li + kTableStep);
  t.a.push_back(T_Element{ca, cl, id, name.trimmed().toString()});
}

void Finish(T_TxtVar& t, bool byStation) {
  // The stable sort keeps file order among equal keys, so lookups find the first-listed entry of a
  // duplicate. The station-then-address order must match the comparator in ObjTextIndex.
  if (byStation)
    std::stable_sort(t.a.begin(), t.a.end(), [](const T_Element& x, const T_Element& y) {
      return x.ca != y.ca ? x.ca < y.ca : x.id < y.id;
    });
  else
    std::stable_sort(t.a.begin(), t.a.end(), [](const T_Element& x, const T_Element& y) { return x.id < y.id; });
  // After sorting, anz and li both equal the entry count.
  t.a.shrink_to_fit();
  t.anz = int32_t(t.a.size());
  t.li = t.anz;
}

// First entry with key id, -1 if none (tables sorted by id).
int FindById(const T_TxtVar& t, uint32_t id) {
  // Binary search, valid only on a table sorted by id alone.
  const auto it = std::lower_bound(t.a.begin(), t.a.end(), id,
                                   [](const T_Element& e, uint32_t k) { return e.id < k; });
  return it != t.a.end() && it->id == id ? int(it - t.a.begin()) : -1;
}

// One line of the file; false when its fields do not parse.
bool ReadLine(const T_AllgVar& av, const QString& keyStation, QStringView z, ObjTextContent& c) {
  // split always returns at least one element, so f[0] exists.
  const QList<QStringView> f = z.split(av.texts.tz);
  const QStringView key = f[0].trimmed();
  uint32_t v = 0;
  uint16_t cl = 0;
  // Mode lines change only object lines that come after them, because each object line reads the
  // modes while it is parsed.
  if (key == u"QAZ") {
    c.nibbleMode = true;
  } else if (!keyStation.isEmpty() && key == keyStation) {
    c.stationMode = true;
  } else if (key == u"CA") {
    if (!AdrParse(av, AdrKind::Common, Field(f, 1), v)) return false;
    Add(c.stationTexts, 0, 0, v, Field(f, 2));
  } else if (key == u"IP") {
    if (!AdrParse(av, AdrKind::Ip, Field(f, 1), v)) return false;
    // Stored in the octet order of the connection identification.
    Add(c.ipTexts, 0, 0, qbswap(v), Field(f, 2));
  } else if (key == u"URS") {
    if (!SmallNumber(Field(f, 1), av.texts.khex, 255, v) || !ParseColourSpec(Field(f, 2), av.texts.khex, cl)) return false;
    // cl holds the foreground in its low byte and the background in its high byte, split here into
    // the cause's colour entry.
    c.pfu.frb[v] = T_FarbIndex{uint8_t(cl & 0xFF), uint8_t(cl >> 8)};
  } else {
    qsizetype k = 0;
    uint16_t station = 0;
    if (c.nibbleMode) {
      if (!SmallNumber(Field(f, k++), av.texts.khex, 15, v)) return false;
      station = uint16_t(v);
    }
    // With both modes the nibble is read but the whole common address keys the
    // object, as StationKey does for lookups.
    if (c.stationMode) {
      if (!AdrParse(av, AdrKind::Common, Field(f, k++), v)) return false;
      station = uint16_t(v);
    }
    uint32_t oa = 0;
    // Fields are taken in order through k, so the address, colour and name move right by one for
    // each active mode.
    if (!AdrParse(av, AdrKind::Object, Field(f, k++), oa)) return false;
    if (!ParseColourSpec(Field(f, k++), av.texts.khex, cl)) return false;
    Add(c.objTexts, station, cl, oa, Field(f, k));
  }
  return true;
}
}  // namespace


ObjTextContent ReadObjectTexts(const T_AllgVar& av, QStringView text) {
  ObjTextContent c;
  c.pfu = av.view.pfu;
  // Lines split on '\n' only; a trailing '\r' is removed per line below.
  QList<QStringView> lines = text.split(u'\n');
  // A final line break does not open another line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  c.lines = int(lines.size());
  // Each line adds at most one object entry, so reserving the line count avoids growth while
  // reading.
  Reserve(c.objTexts, lines.size());
  Reserve(c.stationTexts, kTableStep);
  Reserve(c.ipTexts, kTableStep);
  const QString keyStation = av.GetText(kTxtStationKeyword).trimmed();

  for (qsizetype i = 0; i < lines.size(); ++i) {
    QStringView z = lines[i];
    if (z.endsWith(u'\r')) z.chop(1);
    // A leading quote and a matching trailing one are dropped before parsing.
    if (z.startsWith(u'"')) {
      z = z.mid(1);
      if (z.endsWith(u'"')) z.chop(1);
    }
    // Empty lines, comment lines and lines without any separator are skipped without counting as
    // errors.
    if (z.isEmpty() || z.front() == av.texts.tz || !z.contains(av.texts.tz)) continue;
    if (!ReadLine(av, keyStation, z, c)) {
      ++c.errors;
      // errors counts every faulty line, but only the first kObjTextErrorLinesMax numbers, counted
      // from 1, are kept.
      if (c.errors <= kObjTextErrorLinesMax) c.errorLines.push_back(int(i + 1));
    }
  }
  Finish(c.objTexts, true);
  Finish(c.stationTexts, false);
  Finish(c.ipTexts, false);
  return c;
}

bool LoadObjectTexts(Station& st, const QString& fileName) {
  QFile f(fileName);
  QByteArray data;
  bool ok = f.open(QIODevice::ReadOnly);
  if (ok) {
    data = f.readAll();
    // A read error after a successful open also counts as unreadable.
    ok = f.error() == QFileDevice::NoError;
  }
  if (!ok) {
    const QString msg = FormatText(st.av.GetText(kTxtObjectTextUnreadable), {fileName});
    MeldeText(st.es1, msg, msFehler);
    if (st.display) st.display->ShowMsg(msg, MsgKind::Error);
    return false;
  }
  // Faulty lines do not make the load fail; they are only reported.
  LoadObjectTextsFromData(st, data, fileName);
  return true;
}

void LoadObjectTextsFromData(Station& st, const QByteArray& data, const QString& fileName) {
  T_AllgVar& av = st.av;
  ObjTextContent c = ReadObjectTexts(av, DecodeTextBytes(data));
  av.addresses.objTexts = std::move(c.objTexts);
  av.addresses.stationTexts = std::move(c.stationTexts);
  av.addresses.ipTexts = std::move(c.ipTexts);
  av.addresses.nibbleMode = c.nibbleMode;
  av.addresses.stationMode = c.stationMode;
  av.view.pfu = c.pfu;
  av.addresses.dtOaTxt = fileName;
  // The warning appears only when a display exists, although the tables are replaced in any case.
  if (c.errors > 0 && st.display)
    st.display->ShowMsg(FormatText(av.GetText(kTxtObjectTextErrors), {fileName, QString::number(c.lines), QString::number(c.errors),
                                                      ObjTextErrorList(av, c.errorLines)}),
                        MsgKind::Warning);
}

void ClearObjectTexts(T_AllgVar& av) {
  av.addresses.objTexts = T_TxtVar{};
  av.addresses.stationTexts = T_TxtVar{};
  av.addresses.ipTexts = T_TxtVar{};
  av.addresses.nibbleMode = false;
  av.addresses.stationMode = false;
}

void ForgetObjectTexts(T_AllgVar& av) {
  ClearObjectTexts(av);
  av.addresses.dtOaTxt.clear();
}

uint16_t StationKey(const AddressTexts& at, uint16_t ca) {
  // Station mode wins over nibble mode, matching ReadLine, which stores the whole common address
  // when both are set; in nibble mode ca 0x1234 gives 4.
  if (at.stationMode) return ca;
  if (at.nibbleMode) return ca & 0x0F;
  return 0;
}

int ObjTextIndex(const AddressTexts& at, uint32_t oa, uint16_t ca) {
  const std::vector<T_Element>& a = at.objTexts.a;
  const uint16_t key = StationKey(at, ca);
  // Searches by station key first, then address, in the order Finish gave objTexts.
  const auto it = std::lower_bound(a.begin(), a.end(), std::make_pair(key, oa),
                                   [](const T_Element& e, const std::pair<uint16_t, uint32_t>& k) {
                                     return e.ca != k.first ? e.ca < k.first : e.id < k.second;
                                   });
  return it != a.end() && it->ca == key && it->id == oa ? int(it - a.begin()) : -1;
}

QString ObjText(const AddressTexts& at, int index) {
  return index >= 0 && size_t(index) < at.objTexts.a.size() ? at.objTexts.a[size_t(index)].s0 : QString();
}

T_FarbIndex ObjColour(const AddressTexts& at, int index) {
  if (index < 0 || size_t(index) >= at.objTexts.a.size()) return T_FarbIndex{0, 0};
  const uint16_t cl = at.objTexts.a[size_t(index)].cl;
  return T_FarbIndex{uint8_t(cl & 0xFF), uint8_t(cl >> 8)};
}

QString StationText(const AddressTexts& at, uint16_t ca) {
  // In nibble mode station names are looked up by ca >> 4, e.g. 0x123 by 0x12.
  const int i = FindById(at.stationTexts, at.nibbleMode ? uint32_t(ca >> 4) : uint32_t(ca));
  QString t = QStringLiteral(" ");
  if (i >= 0) t += at.stationTexts.a[size_t(i)].s0;
  return t;
}

QString IpText(const T_AllgVar& av, uint32_t ip) {
  const int i = FindById(av.addresses.ipTexts, ip);
  if (i >= 0) return av.addresses.ipTexts.a[size_t(i)].s0;
  return QStringLiteral("%1.%2.%3.%4").arg(ip & 0xFF).arg((ip >> 8) & 0xFF).arg((ip >> 16) & 0xFF).arg(ip >> 24);
}

bool IpFieldRead(const T_AllgVar& av, const QString& text, int32_t& value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    value = 0;
    return true;
  }
  // Names match after trimming and regardless of case; the first match in id order wins.
  for (const T_Element& e : av.addresses.ipTexts.a) {
    if (e.s0.trimmed().compare(t, Qt::CaseInsensitive) == 0) {
      value = int32_t(e.id);
      return true;
    }
  }
  uint32_t v = 0;
  if (!AdrParse(av, AdrKind::Ip, t, v)) return false;
  // The parser puts the first octet highest; the filter compares it lowest.
  value = int32_t(((v & 0xFF) << 24) | ((v & 0xFF00) << 8) | ((v >> 8) & 0xFF00) | (v >> 24));
  return true;
}

QString IpFieldText(const T_AllgVar& av, int32_t value) { return IpText(av, uint32_t(value)); }

QString ObjAddrField(const T_AllgVar& av, uint32_t oa, const QString& name) {
  QString s;
  AppendObjAddrField(s, av, oa, name);
  return s;
}

void AppendObjAddrField(QString& s, const T_AllgVar& av, uint32_t oa, const QString& name) {
  // Width is measured from start, so s may already hold text before the field.
  const qsizetype start = s.size();
  AppendAdrFormat(s, av, AdrKind::Object, oa);
  int width = av.addresses.lgoastr + 1;
  if (!name.isEmpty()) {
    s += u' ';
    s += name;
    width = av.addresses.lgoastr + 21;
  }
  // With lgoastr 5 and the five-character address "1.2.3" and no name, one blank pads it to six; a
  // field already at or past width gets one blank.
  if (s.size() - start < width)
    s.resize(start + width, u' ');
  else
    s += u' ';
}

bool ParseColourSpec(QStringView angabe, QChar khex, uint16_t& cl) {
  const QStringView s = angabe.trimmed();
  if (s.isEmpty() || s == u"0") {
    cl = 0;
    return true;
  }
  const qsizetype dash = s.indexOf(u'-');
  uint32_t fg = 0, bg = 0;
  if (!SmallNumber(dash < 0 ? s : s.left(dash), khex, kPaletteMax, fg)) return false;
  if (dash >= 0 && !SmallNumber(s.mid(dash + 1), khex, kPaletteMax, bg)) return false;
  // "3-12" gives foreground 3 and background 12, so cl = 0x0C03.
  cl = uint16_t(fg | (bg << 8));
  return true;
}

QString ObjTextErrorList(const T_AllgVar& av, const std::vector<int>& lines) {
  const QString head = QStringLiteral("\n") + QString(12, u' ') + av.GetText(kTxtObjectTextErrorLines);
  QString s;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The separator comes before the heading, so ",  " ends a row of ten and the 11th number
    // starts a new one.
    if (i > 0) s += QStringLiteral(",  ");
    if (i % 10 == 0) s += head;
    s += QString::number(lines[i]);
  }
  return s;
}

}  // namespace telebench
