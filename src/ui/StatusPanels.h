#pragma once
// The status bar `stbrMain`: six panels drawn by hand, each filled with its
// colour (when one applies) and its text drawn at 4, 2 inside.
//   0 "Online"   1 "TelAus"   2 "LFilter"   3 "AFilter"   4 "Log"   5 "Text"
#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

namespace telebench {

struct Station;

struct StatusPanel {
  QString text;
  std::optional<QColor> farbe;  // none: the bar's own background
  bool operator==(const StatusPanel&) const = default;
};

// What the six panels show for the station's state and the display mode;
// `dropped` is the log filter's count of telegrams it did not store.
std::array<StatusPanel, 6> StatusPanelInhalt(const Station& st, bool onlineAnzeige, int64_t dropped = 0);

class StatusPanels : public QWidget {
 public:
  static constexpr int kAnzahl = 6;

  explicit StatusPanels(Station& st, QWidget* parent = nullptr);

  // Takes the texts and colours from the station; repaints only on a change.
  // True when something changed.
  bool Aktualisieren(bool onlineAnzeige, int64_t dropped = 0);

  const StatusPanel& panel(int i) const { return panels_[size_t(i)]; }
  QRect panelRect(int i) const;
  // The hint at x: the object-text file's full path over the right 30 %,
  // else the full log path.
  QString HinweisBei(int x) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void Aufteilen();

  Station& st_;
  std::array<StatusPanel, kAnzahl> panels_{};
  std::array<int, kAnzahl + 1> grenzen_{};  // x of each panel's left edge, and the right end
};

}  // namespace telebench
