#pragma once
// The connection overview `tbSt`: 3 rows by 9 columns. Row 0 holds the column
// titles, rows 1 and 2 the ends ES1 and ES2. Shown only in the online display.
#include <QTableWidget>
#include <array>
#include <cstdint>

namespace telebench {

struct Station;
struct T_ComVar;

class Uebersichtsgitter : public QTableWidget {
 public:
  static constexpr int kZeilen = 3;
  static constexpr int kSpalten = 9;

  explicit Uebersichtsgitter(Station& st, QWidget* parent = nullptr);

  // Titles and column widths from texts 1282..1290 ("width,caption"), row
  // titles 1280/1281; run at creation and after a language change.
  void Beschriften();
  // Columns 5..8 of the end's row (and the column 6 title, which follows ES1's function).
  void EndeAktualisieren(const T_ComVar& end);
  // Both rows completely.
  void AllesAktualisieren();
  // The counter columns 1..4; only cells whose counter changed since they were
  // last shown are written. Returns the number of cells written.
  int ZaehlerAktualisieren();

  QString zelle(int zeile, int spalte) const;
  // Sum of the title widths plus 4.
  int gesamtBreite() const { return breite_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  void Setzen(int zeile, int spalte, const QString& text);
  int Zeile(const T_ComVar& end) const;

  Station& st_;
  int breite_ = 4;
  // Counters as last shown: [row - 1][column - 1]; -1 = never shown.
  std::array<std::array<int64_t, 4>, 2> gezeigt_{};
};

// Splits a column title text "width,caption". A text without a leading
// number gives width 0 and the whole text as caption.
struct SpaltenTitel {
  int breite = 0;
  QString titel;
};
SpaltenTitel SpaltenTitelLesen(const QString& text);

}  // namespace telebench
