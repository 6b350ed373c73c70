/*
 * Reads a list text file into one or more consecutive send lists and writes them back out.
 * ReadListText builds each list in a private Filling and copies the fillings into the definitions
 * only after the last line, so lists it does not reach keep their contents. ListFileText produces
 * the matching text: one header line, then the rows of each list joined on. Row parsing and
 * writing come from ListRows.
 */
#include "send/ListFile.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

#include "core/DateiSichern.h"
#include "core/Text.h"
#include "send/ListRows.h"
#include "core/TextIds.h"
#include "send/SetFile.h"

namespace telebench {

namespace {

// A list being filled, committed only when the whole file has been read.
struct Filling {
  // 1-based number of the list this filling is committed to.
  int index;
  // Held behind pointers, so growing the vector moves only the pointers, not whole lists.
  std::unique_ptr<T_SendList> list = std::make_unique<T_SendList>();
  std::unique_ptr<RowSides> sides = std::make_unique<RowSides>();
  int rows = 0;
};

// Starts the list from its defaults; rows past those read stay default.
void Reset(const T_AllgVar& av, Filling& f) {
  DefaultList(av, f.index, *f.list);
  *f.sides = RowSides{};
}

}  // namespace

ListLoadOutcome ReadListText(const T_AllgVar& av, const QString& text, const QString& baseName, SendDefinitions& d,
                             int i, const ListQuestion& ask) {
  ListLoadOutcome o;
  // An out-of-range list number returns ok false and changes nothing.
  if (i < 1 || i > kLists) return o;
  const QStringList lines = TextLines(text);
  std::vector<Filling> filled;
  filled.push_back(Filling{i});
  Reset(av, filled.back());

  qsizetype at = 0;
  int n = 0;
  if (!lines.isEmpty()) {
    LineFields(lines[0], av.texts.tz, n);
    // Only a first line of exactly 16 fields is taken as the header; any other first line stays at
    // index 0 and is read as a row below.
    if (n == 16) {
      ReadHeaderLine(av, lines[0], filled.back().list->h);
      at = 1;
    }
  }
  if (at == 0) filled.back().list->h.name.set(baseName.left(kNameMax));

  for (; at < lines.size(); ++at) {
    T_ListRow row;
    T_RowSide side;
    if (ReadListRow(av, lines[at], row, side) != LineKind::Row) continue;
    // When the current list is full the next one is started; arriving back at list i, or a refused
    // question, stops reading and the remaining rows are dropped.
    if (filled.back().rows == kRows) {
      const int next = NextList(filled.back().index);
      if (next == i || (ask && !ask(filled.back().index, next))) break;
      filled.push_back(Filling{next});
      Reset(av, filled.back());
    }
    Filling& f = filled.back();
    f.list->rows[f.rows] = row;
    (*f.sides)[size_t(f.rows)] = side;
    ++f.rows;
    ++o.objects;
  }

  if (filled.size() > 1) {
    // With several lists, each is renamed to the first list's name shortened by two characters,
    // plus its number right-aligned in two places, e.g. "Meas" gives "Meas 1", "Meas 2".
    const QString stem = filled.front().list->h.name.str().left(kNameMax - 2);
    for (size_t k = 0; k < filled.size(); ++k)
      filled[k].list->h.name.set(stem + QStringLiteral("%1").arg(int(k + 1), 2));
  }
  for (Filling& f : filled) {
    UpdateCounts(*f.list);
    d.lists[size_t(f.index - 1)] = *f.list;
    d.sides[size_t(f.index - 1)] = *f.sides;
  }
  o.ok = true;
  o.first = filled.front().index;
  o.last = filled.back().index;
  o.lists = int(filled.size());
  return o;
}

ListLoadOutcome LoadSendListFile(const T_AllgVar& av, const QString& path, SendDefinitions& d, int i,
                                 const ListQuestion& ask) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray raw = f.readAll();
  if (f.error() != QFile::NoError) return {};
  // The list is named after the file name without its last suffix, e.g. "a.b.txt" gives "a.b".
  return ReadListText(av, DecodeTextBytes(raw), QFileInfo(path).completeBaseName(), d, i, ask);
}

QString ListFileText(const T_AllgVar& av, const SendDefinitions& d, int i, const ListQuestion& ask) {
  if (i < 1 || i > kLists) return {};
  // Only list i's header is written; the following lists contribute rows only, so reading the file
  // back renames them.
  QString t = HeaderLine(av, d.lists[size_t(i - 1)].h) + QStringLiteral("\r\n");
  int cur = i;
  for (;;) {
    const T_SendList& l = d.lists[size_t(cur - 1)];
    const RowSides& s = d.sides[size_t(cur - 1)];
    // LastUsedRow is at least 1, so an empty list still writes row 1.
    const int k = LastUsedRow(l);
    for (int r = 1; r <= k; ++r) t += WriteListRow(av, l.rows[r - 1], s[size_t(r - 1)]) + QStringLiteral("\r\n");
    // Only a list used up to its last row continues into the next, matching how ReadListText
    // spills over.
    if (k < kRows) break;
    const int next = NextList(cur);
    if (next == i || (ask && !ask(cur, next))) break;
    cur = next;
  }
  return t;
}

bool SaveSendListFile(const T_AllgVar& av, const QString& path, const SendDefinitions& d, int i,
                      const ListQuestion& ask, QString* error) {
  return DateiSichern(path, ListFileText(av, d, i, ask).toUtf8(), error);
}

QString ListLoadedText(const T_AllgVar& av, const ListLoadOutcome& o) {
  QString lists = QString::number(o.first);
  // Lists filled across the wrap, from 11 on into 1, show as "11-1".
  if (o.lists > 1) lists += u'-' + QString::number(o.last);
  return FormatText(av.GetText(kTxtListLoaded), {lists, QString::number(o.objects)});
}

}  // namespace telebench
