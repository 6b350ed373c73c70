#pragma once
// The telegram area of the main window: the online display (the newest
// telegrams as they arrive) and the log display (the log page by page under
// the scroll bar, the keys and the wheel). Both draw the lines of the line
// generator into a back buffer that is then copied to the window.
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/Farben.h"
#include "decode/OutputContext.h"

class QProgressDialog;
class QScrollBar;

namespace telebench {

class StationRuntime;
class LogReader;
class LogSearch;
class LogStore;
class ShownCount;
struct Station;
struct T_Telegramm;

class LogView : public QWidget {
 public:
  // Navigation commands of the log display (1..7 are view changes: no move).
  enum Command : int {
    kThumb = 0,
    kPageUp = 33,
    kPageDown = 34,
    kEnd = 35,
    kHome = 36,
    kLineUp = 38,
    kLineDown = 40,
    kCtrlPageUp = 545,
    kCtrlPageDown = 546,
    kCtrlShiftPageUp = 1057,
    kCtrlShiftPageDown = 1058,
    kShiftPageUp = 1569,
    kShiftPageDown = 1570,
    kGoTo = 2000,  // to the telegram at a place counted from the oldest
  };
  static constexpr int kScrollMax = 1000;
  // One copy takes at most this many telegrams.
  static constexpr int64_t kCopyMax = 100000;

  explicit LogView(StationRuntime& lauf, QWidget* parent = nullptr);
  ~LogView() override;

  void SetOnlineDisplay();          // closes the reader; full redraw pending
  void SetLogDisplay();             // opens the reader at the end
  bool isOnline() const { return online_; }
  void OnlineTick();                // every station tick
  void RequestRedraw(int cmd);      // queued; cmd 0 takes the scroll bar's position
  void SettingsChanged();    // font size, spacing or colours changed
  QString ModeLine() const;
  int64_t currentPosition() const;  // place of the current telegram counted from the oldest (0-based)
  std::function<void(bool online)> onDisplayChanged;
  // Per station tick: counts the telegrams the output filter shows, in a
  // slice, and refreshes the mode line when the count changed.
  void CountTick();

  // Find: from the selection (or the page's first telegram) on, forward or
  // backward, through the whole log; in slices, with progress shown from
  // 300 ms on and a Cancel button. The telegram found is selected and shown.
  void FindStart(const QString& text, bool forward, bool matchCase);
  // Find next or previous with the last text; false when there is none yet.
  bool FindAgain(bool forward);
  void FindCancel();
  bool searching() const;
  const QString& findText() const { return findText_; }
  bool findMatchCase() const { return findCase_; }
  const LogSearch* search() const { return suche_.get(); }
  // How long one slice of a search may run and from when on its progress is
  // shown, in milliseconds (tests make a small log search slowly).
  void SetSearchPacing(int sliceMs, int progressFromMs) {
    sucheScheibeMs_ = sliceMs;
    fortschrittAbMs_ = progressFromMs;
  }
  QProgressDialog* searchProgress() const { return fortschritt_; }
  // Go to: telegram `number` (1 for the oldest) selected and shown. A number
  // outside the log is reported (text 1958); false then.
  bool GoTo(int64_t number);
  // The selection: places counted from the oldest; -1 when there is none.
  bool hasSelection() const { return selektiert_; }
  int64_t selectionFirst() const;
  int64_t selectionLast() const;
  void Select(int64_t from, int64_t to);
  void ClearSelection();
  int64_t hit() const;  // place of the telegram a search found and marks, -1 none
  // The selected telegrams as the current view renders them; onto the
  // clipboard with CopySelection (at most kCopyMax telegrams, text 1959).
  QString SelectionText(bool* complete = nullptr);
  void CopySelection();
  // Horizontal scrolling of the telegram lines, in characters.
  int horizontalOffset() const { return xZeichen_; }
  void SetHorizontalOffset(int chars);
  int longestLine() const { return breitesteZeile_; }  // in characters, of the lines drawn
  int visibleColumns() const;
  QScrollBar* horizontalBar() const { return hbar_; }
  // Places of the telegrams on the log page, top to bottom, and where each is.
  struct PagePlace {
    int64_t pos;
    int top, bottom;
  };
  const std::vector<PagePlace>& page() const { return seite_; }

  // For tests and the benchmark: what the area holds and has to do.
  bool redrawPending() const { return geplant_ || !anfragen_.empty(); }
  const QImage& image() const { return bild_; }
  int lineHeight() const { return h_; }
  int linesPerPage() const { return zeilenProSeite_; }
  int firstObject() const { return ersterObj_; }        // first object shown of a paged ASDU (0-based)
  int lastObject() const { return seiteObjektBis_; }  // last object line of the page's first telegram (1-based)
  int telegramsOnPage() const { return seiteAnzahl_; }  // telegrams on the last log page
  const LogReader* reader() const { return reader_.get(); }  // the view's reader, once there is one
  // Draws one telegram into the back buffer at y, as the online display
  // does, without scrolling; returns the y below it and its gap.
  int RenderTelegram(const T_Telegramm& te, int y);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  struct Anfrage {
    int cmd;
    int64_t pos;  // -1: the scroll bar's position when it runs
  };
  // Result of drawing one telegram.
  struct Gezeichnet {
    bool fertig;  // every line was drawn
    bool voll;    // the page is full
  };

  Station& st();
  const Station& st() const;
  LogStore* log() const;  // null until the station has its log, and after it ended
  int view() const;

  void Anfordern(int cmd, int64_t pos);
  void Abarbeiten();
  int DrawLog(int cmd, int64_t pos);
  LogReader& Leser(LogStore& log);  // the view's own reader of the log
  void Bewegen(LogReader& r, int cmd, int64_t pos);
  void ZumSeitenende(LogReader& r);
  bool ObjekteBlaettern(LogReader& r, int cmd);
  int ZeilenZaehlen(const T_Telegramm& te);
  void OnlineVoll(QPainter& p, LogStore& log);

  void Geometrie();
  void BildNeu();
  void PaletteLaden();
  int SeiteLeeren(QPainter& p);
  void Farbe(QPainter& p, T_FarbIndex f);
  // A telegram line follows the horizontal offset; headers (`fest`) stay.
  void ZeileZeichnen(QPainter& p, QStringView s, int y, bool fest = false);
  void TextZeichnen(QPainter& p, QStringView s, int x, int y);
  void TrefferZeichnen(QPainter& p, QStringView s, int y);
  bool ZellenZeichnen(QStringView s, int x, int y);
  int Breite() const;  // width of the drawing area
  int HbarHoehe() const;
  void Anordnen();     // places the scroll bars
  void HBereich();     // the horizontal bar's range from the longest line
  void ModusZeileNeu();
  bool Selektiert(int32_t nr) const;
  int64_t PlatzVon(int32_t nr) const;
  void Zeigen(int64_t pos);
  void SucheSchritt();
  void SucheFertig();
  int32_t Zelle(char16_t c, uint8_t vg, uint8_t hg);  // offset of the cell in zellPixel_
  void FettZeichnen(QPainter& p, const QString& s, int y);
  Gezeichnet TelegrammZeichnen(QPainter& p, const T_Telegramm& roh, int& y, int auslassen, int obja);
  T_FarbIndex ObjektFarbe(const T_Telegramm& roh) const;
  void Scrollen(int von, int bis, int um);
  void Leeren(QPainter& p, int von, int bis);
  void ScrollAktion(int aktion);

  StationRuntime& lauf_;
  QScrollBar* scbr_ = nullptr;
  QScrollBar* hbar_ = nullptr;
  int xZeichen_ = 0;          // horizontal offset of the telegram lines, in characters
  int breitesteZeile_ = 0;    // longest telegram line drawn (page, or since the online redraw)
  std::deque<int> zeilenOben_;  // online display: tops of the lines drawn, oldest first
  QString modusGezeigt_;      // the mode line as last drawn
  bool amEnde_ = false;       // the log page showed the end of the log
  QImage bild_;
  QTimer zeitgeber_;
  std::deque<Anfrage> anfragen_;
  bool geplant_ = false;

  bool online_ = false;
  bool vollNeu_ = true;  // online display: whole page to be drawn
  int schwanzErwartet_ = 0;  // where the recent ring's tail should be if nothing was dropped
  int yInhalt_ = 0;      // online display: top of the telegram lines
  int yOnline_ = 0;      // online display: where the next telegram goes

  // Geometry
  QFont font_, fett_;
  QRawFont raw_;
  std::array<quint32, 256> glyphLatin_{};
  std::array<qreal, 256> vorschubLatin_{};
  std::vector<quint32> glyphen_;
  std::vector<QPointF> orte_;
  // Character cells (first 256 characters) per colour pair, drawn on demand.
  int zellBreite_ = 0;
  std::vector<int32_t> zellTabelle_;
  std::vector<uint32_t> zellPixel_;
  std::vector<int32_t> zellOrt_;
  std::vector<const uint32_t*> zeiger_;
  int h_ = 12, hFett_ = 13, aufstieg_ = 9, aufstiegFett_ = 10;
  int zeilenProSeite_ = 1;
  int luecke_ = 6;
  int y0_ = 6;
  int unten_ = 0;

  // Colours: the 20 of the palette, then selection background and text.
  static constexpr int kFarben = 22;
  std::array<QColor, kFarben> palette_;
  T_FarbIndex farbe_{};  // colours on the canvas
  T_FarbIndex kopfFarbe_{};

  // Log display state
  std::unique_ptr<LogReader> reader_;
  T_TeleAusgabe ctx_, messCtx_;
  QString logPfad_;
  int32_t nrNeu_ = 0;
  int ersterObj_ = 0;       // first object shown of the current telegram (0-based)
  int seiteAnzahl_ = 0;     // telegrams on the previous page
  bool seiteFertig_ = true; // the only telegram of the previous page was shown whole
  int64_t seiteStart_ = -1; // current telegram of the previous page
  int seiteObjektBis_ = 0;  // last object drawn of the page's first telegram
  int objektBis_ = 0;       // last object drawn of the telegram being drawn
  std::vector<PagePlace> seite_;

  // Selection and search (running numbers of the telegrams)
  bool selektiert_ = false;
  int32_t selAnker_ = 0, selEnde_ = 0;
  bool treffer_ = false;
  int32_t trefferNr_ = 0;
  bool trefferZeichnen_ = false;  // the telegram being drawn is the hit
  std::unique_ptr<LogSearch> suche_;
  QString findText_;
  bool findCase_ = false;
  QTimer sucheTakt_;
  QElapsedTimer sucheUhr_;
  QProgressDialog* fortschritt_ = nullptr;
  int sucheScheibeMs_ = 40;    // one slice of a search
  int fortschrittAbMs_ = 300;  // a search running this long shows its progress
  std::unique_ptr<ShownCount> zaehler_;
};

}  // namespace telebench
