/*
 * Converts the response table between its packed block, its text form and the clipboard. A row is
 * a line of eight fields, each followed by tz. The table text is a header line with the switch and
 * wait time, then the rows up to the last one used. Copy, cut and paste work on 1-based row
 * numbers and shift whole packed rows with memmove. The ResponseTable class owns one heap block
 * that other code refers to in place, so loading copies into it rather than replacing the pointer.
 */
#include "send/ResponseTable.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/DateiSichern.h"
#include "core/Text.h"
#include "decode/Addresses.h"
#include "send/ListRows.h"
#include "send/SetFile.h"

namespace telebench {

namespace {

// Every written line ends with CR LF.
const QString kLineEnd = QStringLiteral("\r\n");

// Takes a trimmed decimal number; it fails when the text is not a number or lies outside lo..hi,
// and v is written even then.
bool Int(QStringView f, qint64 lo, qint64 hi, qint64& v) {
  bool ok = false;
  v = f.trimmed().toLongLong(&ok);
  return ok && v >= lo && v <= hi;
}

bool Address(const T_AllgVar& av, AdrKind kind, QStringView f, uint32_t& out) {
  return AdrParse(av, kind, f.trimmed(), out);
}

// For example, first 0 and last 2000 become 1 and 1000, and last is never below first.
void Clamp(int& first, int& last) {
  first = std::clamp(first, 1, kResponseRows);
  last = std::clamp(last, first, kResponseRows);
}

}  // namespace

T_ResponseRow DefaultResponseRow() {
  T_ResponseRow r;
  // Zeroing covers the reserved octets and run-time fields too.
  std::memset(&r, 0, sizeof r);
  r.retType = kDefaultReturnType;
  r.qualifier = -1;
  return r;
}

// A qualifier of 0 counts as empty, and Con, Ret and Term are not looked at, so rows that differ
// from the default only there are dropped from the end of the table text.
bool ResponseRowEmpty(const T_ResponseRow& r) {
  return r.ca == 0 && r.oa == 0 && r.retOa == 0 && (r.qualifier == -1 || r.qualifier == 0) &&
         r.retType == kDefaultReturnType;
}

void ResponseBlockDefault(T_ResponseBlock& b) {
  std::memset(&b, 0, sizeof b);
  // The length word must be set for ResponseBlockFromBytes to accept these bytes again.
  b.length = kResponseBlockLength;
  const T_ResponseRow d = DefaultResponseRow();
  for (T_ResponseRow& r : b.rows) r = d;
}

// Row 1 is never tested, so an all-empty table still reports 1.
int LastUsedResponseRow(const T_ResponseBlock& b) {
  for (int i = kResponseRows; i > 1; --i)
    if (!ResponseRowEmpty(b.rows[i - 1])) return i;
  return 1;
}

bool EditorReturnType(int typ) {
  switch (typ) {
    case 1: case 3: case 5: case 7: case 9: case 11: case 13: case 20:
    case 30: case 31: case 32: case 33: case 34: case 35: case 36:
      return true;
    default:
      return false;
  }
}

// All eight fields are written, with -1 for any qualifier, so a written line always reads back as
// the 8-field form.
QString WriteResponseRow(const T_AllgVar& av, const T_ResponseRow& r) {
  const QChar tz = av.texts.tz;
  QString s;
  for (const qint64 v : {qint64(r.ca), qint64(r.oa), qint64(r.qualifier), qint64(r.con), qint64(r.ret),
                         qint64(r.term), qint64(r.retOa), qint64(r.retType)}) {
    s += QString::number(v);
    s += tz;
  }
  return s;
}

bool ReadResponseRow(const T_AllgVar& av, const QString& line, T_ResponseRow& out) {
  int n = 0;
  const QStringList f = LineFields(line, av.texts.tz, n);
  // n counts the fields; 7 means no qualifier. The size check keeps the field indexes below inside
  // the list.
  if (n < 7 || n > 8 || f.size() < n) return false;
  T_ResponseRow r;
  std::memset(&r, 0, sizeof r);
  int k = 0;
  uint32_t a = 0;
  qint64 v = 0;
  if (!Address(av, AdrKind::Common, f[k++], a)) return false;
  r.ca = a;
  if (!Address(av, AdrKind::Object, f[k++], a)) return false;
  r.oa = a;
  r.qualifier = -1;
  if (n == 8) {
    if (!Int(f[k++], -1, 127, v)) return false;
    r.qualifier = int8_t(v);
  }
  for (uint8_t* sw : {&r.con, &r.ret, &r.term}) {
    if (!Int(f[k++], 0, 1, v)) return false;
    *sw = uint8_t(v);
  }
  if (!Address(av, AdrKind::Object, f[k++], a)) return false;
  r.retOa = a;
  if (!Int(f[k++], 1, 36, v)) return false;
  r.retType = uint8_t(v);
  out = r;
  return true;
}

bool LoadResponseTable(const T_AllgVar& av, const QStringList& lines, T_ResponseBlock& b) {
  if (lines.size() < 2) return false;
  const uint8_t previousSwitch = b.simulation;
  ResponseBlockDefault(b);
  int n = 0;
  const QStringList head = LineFields(lines[0], av.texts.tz, n);
  qint64 v = 0;
  b.simulation = head.size() > 0 && Int(head[0], 0, 1, v) ? uint8_t(v) : previousSwitch;
  b.wait = head.size() > 1 && Int(head[1], 0, 65535, v) ? uint16_t(v) : 0;
  int next = 0;
  // Accepted lines fill rows one after another, so rejected lines leave no gaps; at most 1000
  // lines after the header are read.
  for (qsizetype i = 1; i < lines.size() && i <= kResponseRows; ++i) {
    T_ResponseRow r;
    if (ReadResponseRow(av, lines[i], r)) b.rows[next++] = r;
  }
  return true;
}

QString ResponseTableText(const T_AllgVar& av, const T_ResponseBlock& b) {
  const QChar tz = av.texts.tz;
  // The header line is the switch and the wait, each followed by tz.
  QString t = QString::number(b.simulation) + tz + QString::number(b.wait) + tz + kLineEnd;
  const int k = LastUsedResponseRow(b);
  for (int i = 1; i <= k; ++i) t += WriteResponseRow(av, b.rows[i - 1]) + kLineEnd;
  return t;
}

QString CopyResponseRows(const T_AllgVar& av, const T_ResponseBlock& b, int first, int last) {
  Clamp(first, last);
  QString t;
  for (int i = first; i <= last; ++i) t += WriteResponseRow(av, b.rows[i - 1]) + kLineEnd;
  return t;
}

QString CutResponseRows(const T_AllgVar& av, T_ResponseBlock& b, int first, int last) {
  Clamp(first, last);
  const QString t = CopyResponseRows(av, b, first, last);
  const int n = last - first + 1;
  // For example, first 3 and last 5 give n 3: rows 6..1000 move to 3..997, and rows 998..1000 are
  // refilled below.
  std::memmove(&b.rows[first - 1], &b.rows[last], size_t(kResponseRows - last) * sizeof(T_ResponseRow));
  for (int i = kResponseRows - n; i < kResponseRows; ++i) {
    std::memset(&b.rows[i], 0, sizeof(T_ResponseRow));
    b.rows[i].retType = kCutReturnType;
  }
  return t;
}

int PasteResponseRows(const T_AllgVar& av, T_ResponseBlock& b, int at, const QString& text) {
  at = std::clamp(at, 1, kResponseRows);
  std::vector<T_ResponseRow> rows;
  for (const QString& line : text.split(u'\n')) {
    T_ResponseRow r;
    // Reading stops at the first line that does not read, so a text's later lines are ignored.
    if (!ReadResponseRow(av, line, r)) break;
    rows.push_back(r);
  }
  // room is the rows from at to 1000. For example, at 999 with 5 rows read gives room 2, n 2, and
  // nothing is moved.
  const int room = kResponseRows - at + 1;
  const int n = std::min(int(rows.size()), room);
  if (n <= 0) return 0;
  // Rows from `at` move down by n; those pushed past the end are lost.
  std::memmove(&b.rows[at - 1 + n], &b.rows[at - 1], size_t(room - n) * sizeof(T_ResponseRow));
  std::copy_n(rows.begin(), n, &b.rows[at - 1]);
  return n;
}

QByteArray ResponseBlockBytes(const T_ResponseBlock& b) {
  // The raw packed block, including run-time fields and the editor's positions.
  return QByteArray(reinterpret_cast<const char*>(&b), sizeof b);
}

bool ResponseBlockFromBytes(const QByteArray& bytes, T_ResponseBlock& b) {
  uint32_t length = 0;
  // Anything else leaves b untouched.
  if (bytes.size() != qsizetype(sizeof b)) return false;
  std::memcpy(&length, bytes.constData(), sizeof length);
  if (length != kResponseBlockLength) return false;
  std::memcpy(&b, bytes.constData(), sizeof b);
  return true;
}

ResponseTable::ResponseTable() : block_(std::make_unique<T_ResponseBlock>()) { Reset(); }

ResponseTable::~ResponseTable() = default;

void ResponseTable::Reset() { ResponseBlockDefault(*block_); }

void ResponseTable::Take(const T_ResponseBlock& b) {
  *block_ = b;
  // The stored command and its end stay; only the pending answers are cleared.
  for (T_ResponseRow& r : block_->rows) r.conPending = r.retPending = r.termPending = 0;
}

bool ResponseTable::LoadResponseFile(const T_AllgVar& av, const QString& path, bool drop) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray raw = f.readAll();
  const bool read = f.error() == QFile::NoError;
  f.close();
  // With drop the file is truncated once it has opened, before the read result is checked.
  if (drop) QFile(path).open(QIODevice::WriteOnly | QIODevice::Truncate);
  if (!read) return false;
  // Read into a copy: a text that does not load leaves the table as it is.
  auto copy = std::make_unique<T_ResponseBlock>(*block_);
  if (!LoadResponseTable(av, TextLines(DecodeTextBytes(raw)), *copy)) return false;
  // Copied in place: the editor's model and the engine keep referring to the block.
  *block_ = *copy;
  return true;
}

bool ResponseTable::SaveResponseFile(const T_AllgVar& av, const QString& path, QString* error) const {
  return DateiSichern(path, ResponseTableText(av, *block_).toUtf8(), error);
}

}  // namespace telebench
