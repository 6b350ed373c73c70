#pragma once
// The telegram area of the main window: the online display (the newest
// telegrams as they arrive) and the log display (the log page by page under
// the scroll bar, the keys and the wheel). Both draw the lines of the line
// generator into a back buffer that is then copied to the window.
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

class QScrollBar;

namespace telebench {

class StationRuntime;
class LogReader;
class LogStore;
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
  };
  static constexpr int kScrollMax = 1000;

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
  void ZeileZeichnen(QPainter& p, QStringView s, int y);
  bool ZellenZeichnen(QStringView s, int y);
  int32_t Zelle(char16_t c, uint8_t vg, uint8_t hg);  // offset of the cell in zellPixel_
  void FettZeichnen(QPainter& p, const QString& s, int y);
  Gezeichnet TelegrammZeichnen(QPainter& p, const T_Telegramm& roh, int& y, int auslassen, int obja);
  T_FarbIndex ObjektFarbe(const T_Telegramm& roh) const;
  void Scrollen(int von, int bis, int um);
  void Leeren(QPainter& p, int von, int bis);
  void ScrollAktion(int aktion);

  StationRuntime& lauf_;
  QScrollBar* scbr_ = nullptr;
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

  // Colours
  std::array<QColor, 20> palette_;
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
};

}  // namespace telebench
