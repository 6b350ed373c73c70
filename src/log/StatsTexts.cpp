/*
 * Turns the connection statistics into text: the cells of the grid, the summary and caption, the
 * clipboard copy, the lines VbSave sends as messages, and the output filter picked from a row.
 * Each column title is read from text kTxtStatsColumnFirst + column through ReadColumnTitle, which
 * gives both the caption and the width. Copy lays VbCellText out with GridText. VbSaveTexts builds
 * its own lines from the same row fields, with the address and port joined by a colon.
 */
#include "log/StatsTexts.h"

#include "config/Settings.h"
#include "core/Meldung.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "decode/ObjectTexts.h"
#include "log/FilterDecision.h"
#include "log/TableTexts.h"

namespace telebench {

namespace {

// Upper bound for VbColumnCount and the number of columns VbCellText fills (0 to 10).
constexpr int kColumns = 11;

// An address in host order as text: its name from the object texts, or dotted.
QString Address(const T_AllgVar& av, uint32_t hostOrder) { return IpText(av, SwapAddress(hostOrder)); }

// A count of zero gives an empty text, so a compact save skips exactly the rows whose count is
// zero.
QString CountText(const VbDisplay& d, size_t i) { return d.counts[i] ? QString::number(d.counts[i]) : QString(); }

}  // namespace

int VbColumnCount(const T_AllgVar& av) {
  bool ok = false;
  const int n = av.GetText(kTxtStatsColumnCount).trimmed().toInt(&ok);
  // A text of " 7 " gives 7. A text that is not a number, or is 0 or 12, gives all 11 columns.
  return ok && n >= 1 && n <= kColumns ? n : kColumns;
}

int VbColumnWidth(const T_AllgVar& av, int column) {
  return ReadColumnTitle(av.GetText(kTxtStatsColumnFirst + column)).width;
}

QString StatsTexts::VbCellText(const VbDisplay& d, int column, int row) {
  const T_AllgVar& av = st_.av;
  if (row == 0) return ReadColumnTitle(av.GetText(kTxtStatsColumnFirst + column)).caption;
  // Rows past the display give empty cells instead of reading beyond d.rows.
  if (row < 1 || size_t(row) > d.rows.size()) return {};
  const size_t i = size_t(row - 1);
  const T_VbEl& e = d.rows[i];
  switch (column) {
    case 0: return QString::number(e.VbNr);
    case 1: return CountText(d, i);
    case 2: return u' ' + Address(av, e.vid.ips);
    case 3: {
      QString s = QString::number(e.vid.prts).rightJustified(5);
      // A sub-id above 0 is shown one higher after a dash: port 502 with subId 1 gives "  502-2".
      if (e.subId > 0) s += u'-' + QString::number(e.subId + 1);
      return s;
    }
    case 4: return u' ' + Address(av, e.vid.ipd);
    case 5: return QString::number(e.vid.prtd).rightJustified(5);
    case 6: return QString::number(e.syn).rightJustified(4);
    case 7: return QString::number(e.fzl).rightJustified(8);
    case 8: {
      // The first time shows its date, two spaces and the time; column 9 shows only the time of
      // the last.
      const TimeParts t = SplitTime(e.first);
      return texts_.Date(t.day) + QStringLiteral("  ") + texts_.Time(t);
    }
    case 9: return texts_.Time(SplitTime(e.last));
    case 10: return DurationText(e.last - e.first).rightJustified(11);
    default: return {};
  }
}

QString StatsTexts::Summary(const ConnectionStats& stats) {
  const T_VbVar& t = stats.table();
  // When the table's pcap flag is set, the end is the log's av.log.dt instead of the table's own
  // end, and the duration uses the same end.
  const double ende = t.pcap ? st_.av.log.dt : t.ende;
  return FormatText(st_.av.GetText(kTxtStatsSummary),
                    {QString::number(t.anz), QString::number(t.AnzUs), DateTimeText(texts_, t.start),
                     DateTimeText(texts_, ende), DurationText(ende - t.start)});
}

QString StatsTexts::Caption(const ConnectionStats& stats) { return InstanceSuffix(st_.av) + Summary(stats); }

QString StatsTexts::Copy(const VbDisplay& d, const ConnectionStats& stats) {
  // One row more than the display for the header row at row 0.
  return GridText(int(d.rows.size()) + 1, VbColumnCount(st_.av),
                  [&](int c, int r) { return VbCellText(d, c, r); }, Summary(stats));
}

QStringList VbSaveTexts(const Station& st, ConnectionStats& stats, bool sumsOnly, bool compact) {
  if (stats.anz() == 0) return {};
  const T_AllgVar& av = st.av;
  const VbDisplay d = stats.Display(sumsOnly);
  StatsTexts texts(st);
  // The save lines take their times from a LocaleTexts of their own, not from the grid's texts_.
  LocaleTexts lt;
  QStringList out{texts.Summary(stats), av.GetText(kTxtStatsSaveHeading)};
  for (size_t i = 0; i < d.rows.size(); ++i) {
    const QString count = CountText(d, i);
    if (compact && count.isEmpty()) continue;
    const T_VbEl& e = d.rows[i];
    out << FormatText(av.GetText(kTxtStatsSaveRow),
                      {QString::number(e.VbNr), count,
                       Address(av, e.vid.ips) + u':' + QString::number(e.vid.prts),
                       Address(av, e.vid.ipd) + u':' + QString::number(e.vid.prtd), QString::number(e.syn),
                       QString::number(e.fzl), lt.Time(SplitTime(e.first)), lt.Time(SplitTime(e.last)),
                       DurationText(e.last - e.first)});
  }
  return out;
}

void VbSave(Station& st, ConnectionStats& stats, bool sumsOnly, bool compact) {
  // Each text becomes its own message at level msInfo.
  for (const QString& s : VbSaveTexts(st, stats, sumsOnly, compact)) MeldeText(st.es1, s, msInfo);
}

void VbRowFilter(T_AllgVar& av, const T_VbEl& row) {
  // Starts from a reset filter, so only the row's source address and port are set.
  T_FilterEx f = FilterReset(av);
  f.ip.ae = 1;
  f.ip.w1 = int32_t(SwapAddress(row.vid.ips));
  f.prt.ae = 1;
  f.prt.w1 = row.vid.prts;
  FilterPrepare(f, av);
  // The filter is switched on only when FilterPrepare left akt nonzero. Storing it in av.log.afi
  // changes the key ShownCount compares, so its count starts afresh.
  f.ein = f.akt != 0;
  av.log.afi = f;
}

}  // namespace telebench
