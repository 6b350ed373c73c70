/*
 * Draws the fixed overview table of both link ends: a header row with column titles and widths
 * from language texts, then one row each for ES1 and ES2 with four counters from the telegram log
 * and text columns from UebersichtZeile. Beschriften sets titles, widths and row labels, then
 * rewrites every cell; EndeAktualisieren rewrites one end's text columns, and ZaehlerAktualisieren
 * writes only counters that changed since they were last written, tracked in gezeigt_. A cell's
 * text is set only when it differs.
 */
#include "ui/Uebersichtsgitter.h"

#include <QHeaderView>
#include <QLocale>

#include "core/Station.h"
#include "core/TextIds.h"
#include "link/Uebersicht.h"

namespace telebench {

// "60,Name" gives width 60 and title "Name"; with no comma after the first character, or a width
// that is not a number of 0 or more, the whole text is the title and breite keeps its initial
// value.
SpaltenTitel SpaltenTitelLesen(const QString& text) {
  SpaltenTitel t;
  const qsizetype komma = text.indexOf(u',');
  bool ok = false;
  const int b = komma > 0 ? text.left(komma).trimmed().toInt(&ok) : 0;
  if (ok && b >= 0) {
    t.breite = b;
    t.titel = text.mid(komma + 1);
  } else {
    t.titel = text;
  }
  return t;
}

Uebersichtsgitter::Uebersichtsgitter(Station& st, QWidget* parent)
    : QTableWidget(kZeilen, kSpalten, parent), st_(st) {
  setObjectName(QStringLiteral("tbSt"));
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWordWrap(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows are fixed at the font height plus 4 pixels.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  for (int z = 0; z < kZeilen; ++z)
    for (int s = 0; s < kSpalten; ++s) {
      auto* item = new QTableWidgetItem;
      // Counters are right-aligned like the fixed-width numbers they stand for.
      const bool zahl = z > 0 && s >= 1 && s <= 4;
      item->setTextAlignment((zahl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
      // The header row and the label column are bold.
      if (z == 0 || s == 0) {
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
      }
      setItem(z, s, item);
    }
  // -1 makes the first counter update write every counter cell, zeros included.
  for (auto& zeile : gezeigt_) zeile.fill(-1);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  Beschriften();
}

void Uebersichtsgitter::Setzen(int zeile, int spalte, const QString& text) {
  QTableWidgetItem* it = item(zeile, spalte);
  // Unchanged text is not set again, so repeated updates do not touch the item.
  if (it && it->text() != text) it->setText(text);
}

QString Uebersichtsgitter::zelle(int zeile, int spalte) const {
  const QTableWidgetItem* it = item(zeile, spalte);
  return it ? it->text() : QString();
}

// Any end other than es2 is shown in row 1.
int Uebersichtsgitter::Zeile(const T_ComVar& end) const { return &end == &st_.es2 ? 2 : 1; }

void Uebersichtsgitter::Beschriften() {
  const QStringList kopf = UebersichtKopf(st_);
  // 4 pixels for the frame, the rest summed from the column widths.
  breite_ = 4;
  for (int s = 0; s < kSpalten; ++s) {
    // Column 6 follows ES1's function, but its width is always that of text 1288.
    const SpaltenTitel t = SpaltenTitelLesen(kopf.value(s));
    const int b = SpaltenTitelLesen(st_.av.GetText(kTxtOverviewColumnFirst + s)).breite;
    setColumnWidth(s, b);
    breite_ += b;
    Setzen(0, s, t.titel);
  }
  Setzen(1, 0, st_.av.GetText(kTxtRowEs1));
  Setzen(2, 0, st_.av.GetText(kTxtRowEs2));
  // Link state and function texts are language texts as well.
  AllesAktualisieren();
  // The total width may have changed, so the layout is told to ask sizeHint again.
  updateGeometry();
}

void Uebersichtsgitter::EndeAktualisieren(const T_ComVar& end) {
  const QStringList z = UebersichtZeile(st_, end);
  const int zeile = Zeile(end);
  // Columns 0 to 4 are skipped: the row label and the counters are written elsewhere.
  for (int s = 5; s < kSpalten; ++s) Setzen(zeile, s, z.value(s));
  // The heading of column 6 is set again on each end update.
  Setzen(0, 6, SpaltenTitelLesen(UebersichtKopf(st_).value(6)).titel);
  // The ES2 row shows ES1's second monitored address and server port.
  if (&end == &st_.es1) {
    const QStringList z2 = UebersichtZeile(st_, st_.es2);
    // This runs only for ES1, so an ES1 update alone keeps row 2's columns 6 and 7 current.
    for (int s = 6; s < 8; ++s) Setzen(2, s, z2.value(s));
  }
}

void Uebersichtsgitter::AllesAktualisieren() {
  // Forgetting the shown counts makes the update below rewrite every counter.
  for (auto& zeile : gezeigt_) zeile.fill(-1);
  EndeAktualisieren(st_.es1);
  EndeAktualisieren(st_.es2);
  ZaehlerAktualisieren();
}

int Uebersichtsgitter::ZaehlerAktualisieren() {
  const TelegramLog* log = st_.log;
  int geschrieben = 0;
  const T_ComVar* enden[2] = {&st_.es1, &st_.es2};
  for (int r = 0; r < 2; ++r) {
    const T_ComVar& e = *enden[r];
    // Columns 1 and 2 count by em.enr, columns 3 and 4 by se.snr; the second of each pair passes
    // true to Count.
    const uint8_t codes[4] = {e.em.enr, e.em.enr, e.se.snr, e.se.snr};
    for (int k = 0; k < 4; ++k) {
      // Without a log every counter shows 0.
      const int64_t n = log ? log->Count(codes[k], k % 2 == 1) : 0;
      if (n == gezeigt_[size_t(r)][size_t(k)]) continue;
      gezeigt_[size_t(r)][size_t(k)] = n;
      // Counts are written with the system locale's digit grouping.
      Setzen(r + 1, k + 1, QLocale::system().toString(qlonglong(n)));
      ++geschrieben;
    }
  }
  return geschrieben;
}

QSize Uebersichtsgitter::sizeHint() const {
  // The 4 pixels beyond the column widths hold the frame.
  return {breite_, kZeilen * verticalHeader()->defaultSectionSize() + 2 * frameWidth()};
}

}  // namespace telebench
