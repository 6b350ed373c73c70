/*
 * Draws the telegram log into an off-screen RGB32 image, bild_, which paintEvent only copies to
 * the screen. In the online display OnlineTick appends telegrams taken from the log's recent ring
 * and scrolls the page up; in the log display a LogReader pages through the stored log, and each
 * move is a command queued by Anfordern and drained by Abarbeiten, which draws a whole page with
 * DrawLog and sets the vertical scroll bar. Lines come from the decode context ctx_ through
 * NextLine, while a second context, messCtx_, only counts lines, so measuring never disturbs the
 * drawing context's delta time. Characters below 256 are drawn by copying glyph cells rendered
 * once per colour pair, other text by glyph runs or drawText. Find runs in time slices on a zero
 * timer, and the selection is held as wrapping telegram numbers that are turned back into log
 * positions when used.
 */
#include "ui/LogView.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cstring>

#include "app/StationRuntime.h"
#include "config/Farbpalette.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "decode/Catalogue.h"
#include "decode/ObjectLocator.h"
#include "decode/ObjectTexts.h"
#include "decode/LineGenerator.h"
#include "log/FilterDecision.h"
#include "log/LogFind.h"
#include "log/LogReader.h"
#include "log/LogStore.h"
#include "log/ShownCount.h"

namespace telebench {

namespace {

// Colour pairs of the colours and size block.
enum Rolle : int { rolleKopf = 4, rolleFehler = 5, rolleMeldung = 6, rolleQualitaet = 7 };
// Colours beyond the palette: the selection's background and text; a search
// hit is black on yellow.
constexpr uint8_t kAuswahlHg = 20, kAuswahlVg = 21;
constexpr T_FarbIndex kTrefferFarbe{1, 5};
constexpr int kZaehlScheibeMs = 6;     // counting the shown telegrams, per tick

constexpr int kRandX = 10;        // text lines start here
constexpr int kKopfAbstand = 6;   // below the mode line and the date header
constexpr int kModusBreite = 80;  // the mode line is left-aligned in this many characters
// keyPressEvent adds one of these to kPageUp or kPageDown according to the Shift and Ctrl keys
// held.
constexpr int kUmschalt = 1536, kStrg = 512, kStrgUmschalt = 1024;  // added to Page Up/Down
// Capitals and letters with descenders, so the measured height covers the tallest and deepest
// glyphs of a line.
const QString kMessText = QStringLiteral("ABCQgj01234567890");
// One NextLine result can hold several screen lines separated by CR LF.
const QLatin1String kCrLf("\r\n");

// A pair counts as coloured when either of its parts is a colour of its own by FarbeEigen.
bool HatFarbe(T_FarbIndex f) { return FarbeEigen(f.vg) || FarbeEigen(f.hg); }

// The same family order as DialogRahmen::Festbreitenschrift, sized in pixels; a size below 1
// becomes 1.
QFont LogSchrift(int pixel, bool fett) {
  QFont f;
  if (QFontDatabase::hasFamily(QStringLiteral("Courier New")))
    f = QFont(QStringLiteral("Courier New"));
  else if (QFontDatabase::hasFamily(QStringLiteral("Liberation Mono")))
    f = QFont(QStringLiteral("Liberation Mono"));
  else
    f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setStyleHint(QFont::TypeWriter);
  // Pixels rather than points: the window and the back buffer then agree
  // whatever resolution each of them reports.
  f.setPixelSize(std::max(1, pixel));
  f.setBold(fett);
  return f;
}

// The quality bits of object j and the two flag bits of its time tag's minute
// octet at bits 14 and 15, to be tested against FltQuaFrb.
uint32_t CombinedQuality(const T_Telegramm& te, int j) {
  // A missing quality octet leaves the low bits 0 and a missing time tag leaves bits 14 and 15
  // clear: quality 0x01 with a minute octet of 0x85 gives 0x0001 | (0x80 << 8) = 0x8001.
  const ObjectPlace o = LocateObject(te, j, StoredApduLength(te));
  uint32_t q = 0;
  uint8_t b = 0;
  if (o.Quality(te, b)) q = b;
  if (o.TimeMinute(te, b)) q |= uint32_t(b & 0xC0) << 8;
  return q;
}

// Copies the cells of one line into the buffer. A cell row is a handful of
// pixels: with its width known at compile time it is a few vector moves.
template <int W>
void ZellenKopieren(uint32_t* basis, qsizetype bpl, const uint32_t* const* zellen, int n, int zeilen, int w = W) {
  // W above 0 gives a copy of fixed size; W of 0 uses the runtime width w. Cell i lands i * breite
  // pixels from basis, and each of its rows advances the target by one scanline (bpl pixels) and
  // the source by breite, since a cell is stored row after row. A null cell is skipped and leaves
  // the pixels already there.
  const int breite = W > 0 ? W : w;
  for (int i = 0; i < n; ++i) {
    const uint32_t* q = zellen[i];
    if (!q) continue;
    uint32_t* ziel = basis + qsizetype(i) * breite;
    for (int r = 0; r < zeilen; ++r, ziel += bpl, q += breite) {
      if constexpr (W > 0)
        std::memcpy(ziel, q, W * sizeof(uint32_t));
      else
        std::memcpy(ziel, q, size_t(breite) * sizeof(uint32_t));
    }
  }
}

}  // namespace

LogView::LogView(StationRuntime& lauf, QWidget* parent) : QWidget(parent), lauf_(lauf) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  // The range is not counted in lines: the position is proportional to the telegram's place in the
  // log, and ScrollAktion turns the bar's actions into log commands.
  scbr_ = new QScrollBar(Qt::Vertical, this);
  scbr_->setRange(0, kScrollMax);
  scbr_->setSingleStep(1);
  scbr_->setPageStep(1);
  scbr_->setFocusPolicy(Qt::NoFocus);
  // Both bars take no focus and are filtered, so wheel and key events over them reach this view's
  // own handlers.
  scbr_->installEventFilter(this);
  connect(scbr_, &QScrollBar::actionTriggered, this, [this](int a) { ScrollAktion(a); });
  connect(scbr_, &QScrollBar::sliderReleased, this, [this] { Anfordern(kThumb, scbr_->sliderPosition()); });

  hbar_ = new QScrollBar(Qt::Horizontal, this);
  hbar_->setObjectName(QStringLiteral("hbarLog"));
  hbar_->setRange(0, 0);
  hbar_->setFocusPolicy(Qt::NoFocus);
  hbar_->installEventFilter(this);
  connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) { SetHorizontalOffset(v); });

  // Both timers are single-shot and are started again explicitly, by Anfordern and by
  // SucheSchritt.
  zeitgeber_.setSingleShot(true);
  connect(&zeitgeber_, &QTimer::timeout, this, [this] { Abarbeiten(); });
  sucheTakt_.setSingleShot(true);
  connect(&sucheTakt_, &QTimer::timeout, this, [this] { SucheSchritt(); });

  // Both contexts are prepared alike and share the runtime's object filters; fonts and the back
  // buffer exist before the first paint.
  PrepareOutput(ctx_, st(), viewLogisch);
  PrepareOutput(messCtx_, st(), viewLogisch);
  ctx_.objectFilter = &lauf_.filters();
  messCtx_.objectFilter = &lauf_.filters();
  Geometrie();
  BildNeu();
}

LogView::~LogView() {
  // The log outlives the view (it logs the shut-down): it must not look at
  // the view's reader any more.
  if (st().log) lauf_.log().SetViewReader(nullptr);
  suche_.reset();
  zaehler_.reset();
}

Station& LogView::st() { return lauf_.station(); }
const Station& LogView::st() const { return lauf_.station(); }

// Null when the station has no log or the runtime has ended; every log-display path checks for
// that.
LogStore* LogView::log() const { return st().log && !lauf_.ended() ? &lauf_.log() : nullptr; }

int LogView::view() const {
  const int v = st().av.files.paramRec.logView;
  // A stored view outside the known range falls back to viewLogisch.
  return v >= viewLogisch && v <= viewExport ? v : viewLogisch;
}

// ---------------------------------------------------------------------------
// Mode switches

LogReader& LogView::Leser(LogStore& log) {
  // Created on first use and kept: later code closes and reopens this reader but does not replace
  // it.
  if (!reader_) reader_ = log.NewReader();
  return *reader_;
}

// The reader is closed and detached from the log, the page is marked for a full rebuild at the
// next OnlineTick, and the redraw request only reaches DrawLog's online branch, which sets that
// flag again.
void LogView::SetOnlineDisplay() {
  if (reader_) reader_->LogReaderClose();
  if (LogStore* lg = log()) lg->SetViewReader(nullptr);
  online_ = true;
  vollNeu_ = true;
  scbr_->hide();
  Anordnen();
  if (onDisplayChanged) onDisplayChanged(true);
  RequestRedraw(1);
}

void LogView::SetLogDisplay() {
  // online_ is cleared before Anordnen so Breite leaves room for the scroll bar; the reader is
  // made the log's view reader before it opens, and the page starts at the end of the log.
  online_ = false;
  scbr_->show();
  Anordnen();
  setFocus();
  if (onDisplayChanged) onDisplayChanged(false);
  if (LogStore* lg = log()) {
    LogReader& r = Leser(*lg);
    lg->SetViewReader(&r);
    r.LogReaderOpen(true);
  }
  RequestRedraw(kEnd);
}

// ---------------------------------------------------------------------------
// Geometry and the back buffer

void LogView::Geometrie() {
  const T_FarbGroesse& fg = st().av.files.paramRec.colours;
  const int punkte = LogSchriftGroesse(fg.LogFontSize);
  const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
  // Points become pixels at the logical resolution: 10 points at 96 dpi give int(10 * 96 / 72 +
  // 0.5) = 13 pixels; the bold header font is one point larger, 11 points giving 15 pixels.
  font_ = LogSchrift(int(punkte * dpi / 72.0 + 0.5), false);
  fett_ = LogSchrift(int((punkte + 1) * dpi / 72.0 + 0.5), true);
  const QFontMetrics fm(font_), fmFett(fett_);
  h_ = std::max(1, fm.size(Qt::TextSingleLine, kMessText).height());
  hFett_ = std::max(1, fmFett.size(Qt::TextSingleLine, kMessText).height());
  aufstieg_ = fm.ascent();
  aufstiegFett_ = fmFett.ascent();
  const int abstand = std::clamp(int(fg.TelegramSpacing), 0, kAbstandMax);
  // The spacing setting is a percentage of the line height: a height of 13 and a spacing of 50
  // give a gap of 6 pixels between telegrams.
  luecke_ = h_ * abstand / 100;
  const int hoehe = height() - HbarHoehe();
  zeilenProSeite_ = hoehe / h_ - 6;
  y0_ = 6;
  yInhalt_ = y0_ + hFett_ + kKopfAbstand;
  // Telegram drawing stops once a further line would reach below this limit, a third of a line
  // above the horizontal bar.
  unten_ = hoehe - h_ / 3;

  // Glyphs of the first 256 characters, so a line is drawn without shaping.
  zellTabelle_.assign(size_t(256) * kFarben * kFarben, -1);
  zellPixel_.clear();
  raw_ = QRawFont::fromFont(font_);
  glyphLatin_.fill(0);
  vorschubLatin_.fill(0);
  if (raw_.isValid()) {
    for (int c = 0; c < 256; ++c) {
      const QChar ch{char16_t(c)};
      quint32 g = 0;
      int n = 1;
      // A character the raw font lacks, or that maps to more than one glyph, keeps glyph 0, and
      // any text holding it is drawn by drawText.
      if (!raw_.supportsCharacter(ch) || !raw_.glyphIndexesForChars(&ch, 1, &g, &n) || n != 1) continue;
      QPointF a;
      if (!raw_.advancesForGlyphIndexes(&g, &a, 1)) continue;
      glyphLatin_[size_t(c)] = g;
      vorschubLatin_[size_t(c)] = a.x();
    }
  }
  // The advance of '0' serves as the width of every cell. Without a usable raw font it stays 0,
  // which makes ZellenZeichnen refuse and visibleColumns assume 8 pixels.
  zellBreite_ = int(vorschubLatin_[u'0'] + 0.5);
}

void LogView::BildNeu() {
  const qreal dpr = devicePixelRatioF();
  // The image is sized in device pixels and tagged with the ratio, so painters on it work in
  // logical units.
  const QSize s = size().expandedTo(QSize(1, 1)) * dpr;
  bild_ = QImage(s, QImage::Format_RGB32);
  bild_.setDevicePixelRatio(dpr);
  PaletteLaden();
  // The header role's background fills the new image, its index capped so the selection colours 20
  // and 21 are never used for it.
  bild_.fill(palette_[size_t(std::min<int>(st().av.files.paramRec.colours.roles[rolleKopf].hg, 19))]);
}

void LogView::PaletteLaden() {
  const QPalette sys = QGuiApplication::palette();
  for (int i = 0; i < kFarben; ++i) {
    // Entries 20 and 21 follow the system's highlight colours, the others the configured palette.
    // Any changed entry drops every cell, since each cell holds its colours baked in.
    const QColor c = i == kAuswahlHg   ? sys.color(QPalette::Active, QPalette::Highlight)
                     : i == kAuswahlVg ? sys.color(QPalette::Active, QPalette::HighlightedText)
                                       : PaletteColour(i);
    if (c != palette_[size_t(i)]) {
      palette_[size_t(i)] = c;
      zellTabelle_.assign(size_t(256) * kFarben * kFarben, -1);  // the cells hold the old colours
      zellPixel_.clear();
    }
  }
  kopfFarbe_ = st().av.files.paramRec.colours.roles[rolleKopf];
}

// The online display rebuilds on its next tick; the log display redraws the same page in place.
void LogView::SettingsChanged() {
  Geometrie();
  BildNeu();
  if (online_)
    vollNeu_ = true;
  else
    RequestRedraw(1);
}

int LogView::HbarHoehe() const { return hbar_ ? hbar_->sizeHint().height() : 0; }

// The online display hides the vertical bar, so its lines get the whole width.
int LogView::Breite() const { return width() - (online_ ? 0 : scbr_->sizeHint().width()); }

void LogView::Anordnen() {
  const int sb = scbr_->sizeHint().width();
  const int hb = HbarHoehe();
  scbr_->setGeometry(width() - sb, 0, sb, height() - hb);
  hbar_->setGeometry(0, height() - hb, Breite(), hb);
  HBereich();
}

void LogView::resizeEvent(QResizeEvent*) {
  Anordnen();
  Geometrie();
  BildNeu();
  if (online_)
    vollNeu_ = true;
  else
    RequestRedraw(amEnde_ ? kEnd : 1);  // a page that showed the end is filled again
}

int LogView::visibleColumns() const {
  const int z = zellBreite_ > 0 ? zellBreite_ : 8;
  // Whole cells after the left margin: a width of 783 with 8-pixel cells gives (783 - 10) / 8 = 96
  // columns.
  return std::max(1, (Breite() - kRandX) / z);
}

void LogView::HBereich() {
  // The widest line less the visible columns plus one, never below the current offset: a widest
  // line of 150 with 96 columns allows offsets 0 to 55.
  const int max = std::max({0, breitesteZeile_ - visibleColumns() + 1, xZeichen_});
  if (hbar_->maximum() != max) {
    // Blocked because valueChanged drives SetHorizontalOffset, which would redraw while the range
    // is being adjusted.
    const QSignalBlocker b(hbar_);
    hbar_->setRange(0, max);
  }
  const int seite = visibleColumns();
  if (hbar_->pageStep() != seite) hbar_->setPageStep(seite);
  if (hbar_->value() != xZeichen_) {
    const QSignalBlocker b(hbar_);
    hbar_->setValue(xZeichen_);
  }
}

void LogView::SetHorizontalOffset(int chars) {
  // Clamped to the same bound HBereich gives the bar, so keys and the wheel cannot pass the widest
  // line.
  chars = std::clamp(chars, 0, std::max({0, breitesteZeile_ - visibleColumns() + 1, xZeichen_}));
  if (chars == xZeichen_) return;
  xZeichen_ = chars;
  HBereich();
  if (online_)
    vollNeu_ = true;
  else
    RequestRedraw(1);
}

void LogView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // All drawing happens in bild_ elsewhere; with the opaque-paint attribute this copy is the whole
  // of painting.
  p.drawImage(0, 0, bild_);
}

// ---------------------------------------------------------------------------
// Drawing primitives

template <size_t N>
static QColor Farbwert(const std::array<QColor, N>& pal, uint8_t i) {
  // An index outside the palette falls back to entry 0.
  return pal[size_t(i < N ? i : 0)];
}

// Callers with a new painter first set farbe_ to {255, 255}.
void LogView::Farbe(QPainter& p, T_FarbIndex f) {
  // Only the pen is set; backgrounds are filled by the drawing routines from farbe_.hg. Resetting
  // farbe_ to {255, 255} beforehand makes the next call set the pen on a new painter.
  if (f.vg != farbe_.vg) p.setPen(Farbwert(palette_, f.vg));
  farbe_ = f;
}

void LogView::Leeren(QPainter& p, int von, int bis) {
  // Clears full width in the header role's background, the colour the page is filled with.
  if (bis > von) p.fillRect(QRect(0, von, width(), bis - von), Farbwert(palette_, kopfFarbe_.hg));
}

// Reloads the palette, clears the page from the top, forgets the online line tops and draws the
// mode line; the y it returns is where the first content line goes.
int LogView::SeiteLeeren(QPainter& p) {
  PaletteLaden();
  Leeren(p, y0_ - 6, height());
  zeilenOben_.clear();
  farbe_ = {255, 255};
  Farbe(p, kopfFarbe_);
  modusGezeigt_ = ModeLine();
  FettZeichnen(p, modusGezeigt_, y0_);
  return y0_ + hFett_ + kKopfAbstand;
}

// Repaints only the mode line's strip and restores farbe_ with its pen, so drawing that follows
// keeps its colours.
void LogView::ModusZeileNeu() {
  QPainter p(&bild_);
  Leeren(p, y0_ - 6, yInhalt_ - kKopfAbstand);
  const T_FarbIndex vorher = farbe_;
  farbe_ = {255, 255};
  Farbe(p, kopfFarbe_);
  modusGezeigt_ = ModeLine();
  FettZeichnen(p, modusGezeigt_, y0_);
  farbe_ = {255, 255};
  Farbe(p, vorher);
  update(0, 0, width(), yInhalt_);
}

void LogView::FettZeichnen(QPainter& p, const QString& s, int y) {
  p.setFont(fett_);
  // Only a background differing from the page's is filled; the page is already cleared to the
  // header colour.
  if (farbe_.hg != kopfFarbe_.hg)
    p.fillRect(QRect(kRandX, y, QFontMetrics(fett_).horizontalAdvance(s), hFett_), Farbwert(palette_, farbe_.hg));
  p.drawText(QPointF(kRandX, y + aufstiegFett_), s);
}

// The cell of character c in the colours fg on bg: the glyph drawn once on
// its background, so that a line is a series of copies.
int32_t LogView::Zelle(char16_t c, uint8_t vg, uint8_t hg) {
  vg = vg < kFarben ? vg : 0;
  hg = hg < kFarben ? hg : 0;
  int32_t& platz = zellTabelle_[(size_t(c) * kFarben + vg) * kFarben + hg];
  if (platz < 0) {
    QImage z(zellBreite_, h_, QImage::Format_RGB32);
    z.fill(palette_[hg]);
    if (c != u' ') {
      QPainter q(&z);
      q.setFont(font_);
      q.setPen(palette_[vg]);
      q.drawText(QPointF(0, aufstieg_), QString(QChar(c)));
    }
    // An offset rather than a pointer, because appending later cells may reallocate the pool.
    platz = int32_t(zellPixel_.size());
    for (int r = 0; r < h_; ++r) {
      const auto* zeile = reinterpret_cast<const uint32_t*>(z.constScanLine(r));
      zellPixel_.insert(zellPixel_.end(), zeile, zeile + zellBreite_);
    }
  }
  return platz;
}

bool LogView::ZellenZeichnen(QStringView s, int x, int y) {
  // False sends the caller to the glyph or text path: a scaled or differently formatted buffer, no
  // cell width, any character from 256 up, or any non-space without a glyph.
  if (zellBreite_ <= 0 || bild_.devicePixelRatio() != 1.0 || bild_.format() != QImage::Format_RGB32) return false;
  for (const QChar c : s)
    if (c.unicode() >= 256 || (c.unicode() != u' ' && glyphLatin_[c.unicode()] == 0)) return false;
  // Clipped to whole cells at the right and to the rows left at the bottom: an 800-pixel buffer, x
  // of 10 and 8-pixel cells allow 98 cells.
  const int zeilen = std::min(h_, bild_.height() - y);
  const int n = int(std::min<qsizetype>(s.size(), (bild_.width() - x) / zellBreite_));
  // True even when nothing is visible: there is nothing to draw and no other path is needed.
  if (y < 0 || zeilen <= 0 || n <= 0) return true;
  // On the page's own background spaces become null cells and are skipped, since the cleared page
  // already has their pixels.
  const bool aufGrund = farbe_.hg == kopfFarbe_.hg;
  // Offsets first: drawing a new cell may move the pool.
  zellOrt_.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    const char16_t c = s[i].unicode();
    zellOrt_[size_t(i)] = c == u' ' && aufGrund ? -1 : Zelle(c, farbe_.vg, farbe_.hg);
  }
  zeiger_.resize(size_t(n));
  for (int i = 0; i < n; ++i)
    zeiger_[size_t(i)] = zellOrt_[size_t(i)] < 0 ? nullptr : zellPixel_.data() + zellOrt_[size_t(i)];
  // Scanline length in pixels, so ZellenKopieren steps whole rows with uint32_t pointers.
  const qsizetype bpl = bild_.bytesPerLine() / qsizetype(sizeof(uint32_t));
  uint32_t* basis = reinterpret_cast<uint32_t*>(bild_.scanLine(y)) + x;
  switch (zellBreite_) {
    case 6: ZellenKopieren<6>(basis, bpl, zeiger_.data(), n, zeilen); break;
    case 7: ZellenKopieren<7>(basis, bpl, zeiger_.data(), n, zeilen); break;
    case 8: ZellenKopieren<8>(basis, bpl, zeiger_.data(), n, zeilen); break;
    case 9: ZellenKopieren<9>(basis, bpl, zeiger_.data(), n, zeilen); break;
    case 10: ZellenKopieren<10>(basis, bpl, zeiger_.data(), n, zeilen); break;
    case 11: ZellenKopieren<11>(basis, bpl, zeiger_.data(), n, zeilen); break;
    case 12: ZellenKopieren<12>(basis, bpl, zeiger_.data(), n, zeilen); break;
    default: ZellenKopieren<0>(basis, bpl, zeiger_.data(), n, zeilen, zellBreite_); break;
  }
  return true;
}

void LogView::ZeileZeichnen(QPainter& p, QStringView s, int y, bool fest) {
  // Backgrounds of their own span the whole line.
  if (farbe_.hg != kopfFarbe_.hg) p.fillRect(QRect(0, y, Breite(), h_), Farbwert(palette_, farbe_.hg));
  if (fest) {
    TextZeichnen(p, s, kRandX, y);
    return;
  }
  // Feeds the horizontal bar's range; DrawLog and OnlineVoll reset it for each full page.
  if (s.size() > breitesteZeile_) breitesteZeile_ = int(s.size());
  if (online_ && y >= yInhalt_) {
    // The online display remembers each content line's top so that scrolling can clear lines
    // pushed partly under the header; the oldest drop out past 4096.
    zeilenOben_.push_back(y);
    if (zeilenOben_.size() > 4096) zeilenOben_.pop_front();
  }
  // The sideways shift drops the first xZeichen_ characters; a line shorter than the offset shows
  // nothing.
  if (xZeichen_ < s.size()) TextZeichnen(p, s.mid(xZeichen_), kRandX, y);
  if (trefferZeichnen_) TrefferZeichnen(p, s, y);
}

// The search text wherever it occurs in a line of the telegram found.
void LogView::TrefferZeichnen(QPainter& p, QStringView s, int y) {
  // Matches are found left to right without overlap. One partly scrolled off starts at the offset:
  // a match at 5 of length 4 with offset 7 draws its last 2 characters at the left margin. Matches
  // wholly left of the offset are skipped.
  const qsizetype n = findText_.size();
  if (n == 0) return;
  const int z = zellBreite_ > 0 ? zellBreite_ : int(vorschubLatin_[u'0'] + 0.5);
  const Qt::CaseSensitivity cs = findCase_ ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const T_FarbIndex vorher = farbe_;
  for (qsizetype i = s.indexOf(findText_, 0, cs); i >= 0; i = s.indexOf(findText_, i + n, cs)) {
    const qsizetype a = std::max<qsizetype>(i, xZeichen_);
    if (a >= i + n) continue;
    const int x = kRandX + int(a - xZeichen_) * z;
    p.fillRect(QRect(x, y, int(i + n - a) * z, h_), Farbwert(palette_, kTrefferFarbe.hg));
    Farbe(p, kTrefferFarbe);
    TextZeichnen(p, s.mid(a, i + n - a), x, y);
  }
  // Restores the line's colour so the following lines are not drawn in the hit colours.
  Farbe(p, vorher);
}

// Cells first; failing that, characters below 256 become a glyph run placed by summed advances,
// and anything else is drawn by drawText with shaping.
void LogView::TextZeichnen(QPainter& p, QStringView s, int x0, int y) {
  if (ZellenZeichnen(s, x0, y)) return;
  const qsizetype n = s.size();
  glyphen_.resize(size_t(n));
  orte_.resize(size_t(n));
  bool glyphen = raw_.isValid();
  qreal x = 0;
  size_t k = 0;
  for (qsizetype i = 0; i < n && glyphen; ++i) {
    const char16_t c = s[i].unicode();
    if (c >= 256 || (glyphLatin_[c] == 0 && c != u' ')) {
      glyphen = false;
      break;
    }
    if (c != u' ' && glyphLatin_[c] != 0) {
      glyphen_[k] = glyphLatin_[c];
      orte_[k] = QPointF(x, 0);
      ++k;
    }
    // A space the font lacks advances by the width of '0'.
    x += c == u' ' && glyphLatin_[c] == 0 ? vorschubLatin_[u'0'] : vorschubLatin_[c];
  }
  if (glyphen) {
    // A line of spaces draws nothing over the background already filled.
    if (k == 0) return;
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setRawData(glyphen_.data(), orte_.data(), int(k));
    p.drawGlyphRun(QPointF(x0, y + aufstieg_), run);
  } else {
    // Characters beyond the first 256 take the font's fallbacks.
    p.setFont(font_);
    p.drawText(QPointF(x0, y + aufstieg_), s.toString());
  }
}

QString LogView::ModeLine() const {
  QString s = telebench::ModeLine(st().av, online_, view());
  // What the output filter lets through, once counted.
  const T_AllgVar& av = st().av;
  // The count is appended only while the output filter is on and CountTick has created the
  // counter; the result is padded to 80 characters, and CountTick compares it with modusGezeigt_
  // to decide on a redraw.
  if (av.log.afi.ein && zaehler_) {
    const QLocale ort;
    const QString gezeigt =
        zaehler_->complete()
            ? FormatText(av.GetText(kTxtShownOf), {ort.toString(qlonglong(zaehler_->shown())),
                                                   ort.toString(qlonglong(zaehler_->total()))})
            : FormatText(av.GetText(kTxtShownCounting), {ort.toString(qlonglong(zaehler_->total()))});
    if (!gezeigt.isEmpty()) {
      while (s.endsWith(u' ')) s.chop(1);
      s = (s + QStringLiteral("  ") + gezeigt).leftJustified(kModusBreite);
    }
  }
  return s;
}

// The object's own colour: quality, object text, type, cause, in this order.
T_FarbIndex LogView::ObjektFarbe(const T_Telegramm& roh) const {
  const T_AllgVar& av = st().av;
  const T_FarbGroesse& fg = av.files.paramRec.colours;
  // Lines before the first object have objnr 0 and take object 1's colour.
  const int j = std::max(1, ctx_.objnr);
  T_FarbIndex p{0, 0};
  if (CombinedQuality(roh, j) & av.view.FltQuaFrb)
    p = fg.roles[rolleQualitaet];
  else if (ctx_.obji >= 0 && HatFarbe(ObjColour(av.addresses, ctx_.obji)))
    p = ObjColour(av.addresses, ctx_.obji);
  else if (HatFarbe(av.view.pft.frb[roh.typ]))
    p = av.view.pft.frb[roh.typ];
  else
    p = av.view.pfu.frb[roh.urs];
  // Only the parts of p that are colours of their own replace the context's base colour, so a
  // colour with only its own text colour keeps the base background.
  T_FarbIndex f = ctx_.tcl;
  if (FarbeEigen(p.vg)) f.vg = p.vg;
  if (FarbeEigen(p.hg)) f.hg = p.hg;
  return f;
}

// Draws the lines of one telegram from y on, leaving out its first
// `auslassen` lines and starting its objects at `obja` (0-based).
LogView::Gezeichnet LogView::TelegrammZeichnen(QPainter& p, const T_Telegramm& roh, int& y, int auslassen,
                                                     int obja) {
  T_TeleAusgabe& ctx = ctx_;
  ctx.v = view();
  LogStore* lg = log();
  InitAusgabe(ctx, roh, lg ? lg->ring().nralt : 1);
  ctx.obja = obja > 0 ? obja + 1 : 0;
  // objektBis_ ends as the last object reached and becomes seiteObjektBis_ for the first telegram
  // of a page.
  objektBis_ = 0;
  // A selected telegram is drawn in the selection's colours throughout.
  const bool auswahl = !online_ && Selektiert(roh.nr);
  trefferZeichnen_ = !online_ && treffer_ && roh.nr == trefferNr_;
  // Object colours apply only to taI telegrams without an error status that are not selected; any
  // other telegram keeps one colour throughout.
  const bool objektFarben = roh.ta == taI && !StatFehler(roh.stat) && !auswahl;
  T_FarbIndex f = auswahl ? T_FarbIndex{kAuswahlVg, kAuswahlHg} : ctx.tcl;
  bool erst = true;
  int32_t oa = 0;
  for (;;) {
    const QString s = NextLine(ctx);
    if (s.isEmpty()) {
      trefferZeichnen_ = false;
      return {true, false};
    }
    // A new object address selects that object's colour; the header lines
    // take the first object's.
    if (objektFarben && (erst || ctx.oa != oa)) {
      oa = ctx.oa;
      f = ObjektFarbe(roh);
    }
    erst = false;
    Farbe(p, f);
    objektBis_ = ctx.objnr;
    // Splits one NextLine result at CR LF; auslassen counts screen lines from the telegram's
    // first.
    qsizetype a = 0;
    for (;;) {
      const qsizetype e = s.indexOf(kCrLf, a);
      const QStringView zeile = QStringView(s).mid(a, e < 0 ? -1 : e - a);
      if (auslassen > 0) {
        --auslassen;
      } else {
        ZeileZeichnen(p, zeile, y);
        y += h_;
        // Stops when the next line would pass unten_. Peeking another line advances ctx_, which no
        // longer matters as drawing of this telegram ends; fertig is then true only if nothing was
        // left.
        if (unten_ < y + h_) {
          trefferZeichnen_ = false;
          const bool rest = e >= 0 || !NextLine(ctx).isEmpty();
          return {!rest, true};
        }
      }
      if (e < 0) break;
      a = e + 2;
    }
  }
}

// The measuring context has a delta time of its own: the drawing context
// never sees a telegram that is only measured.
int LogView::ZeilenZaehlen(const T_Telegramm& te) {
  messCtx_.v = view();
  LogStore* lg = log();
  InitAusgabe(messCtx_, te, lg ? lg->ring().nralt : 1);
  int n = 0;
  for (;;) {
    const QString s = NextLine(messCtx_);
    if (s.isEmpty()) break;
    n += int(s.count(kCrLf)) + 1;
  }
  return n;
}

// Moves the content between `von` and `bis` up by `um` pixels and clears the
// strip freed at the bottom.
void LogView::Scrollen(int von, int bis, int um) {
  const qreal dpr = bild_.devicePixelRatio();
  const int pv = int(von * dpr), pb = std::min(int(bis * dpr), bild_.height()), pu = int(um * dpr);
  const qsizetype zeile = bild_.bytesPerLine();
  uchar* bits = bild_.bits();
  if (pb - pv > pu && pu > 0) std::memmove(bits + pv * zeile, bits + (pv + pu) * zeile, size_t((pb - pv - pu) * zeile));
  QPainter p(&bild_);
  Leeren(p, bis - um, height());
}

// ---------------------------------------------------------------------------
// Online display

void LogView::OnlineVoll(QPainter& p, LogStore& log) {
  breitesteZeile_ = 0;
  const int y = SeiteLeeren(p);
  // The delta time of the first telegram drawn starts from 0.
  ctx_.dtalt = 0;
  ctx_.ekalt = 0;
  const int hoehe = unten_ - y;
  const RecentRing& ring = log.recent();
  struct Eintrag {
    int platz, zeilen;
  };
  std::vector<Eintrag> liste;
  int64_t summe = 0;
  for (int i = 1; i <= RecentRing::kSlots && summe < hoehe; ++i) {
    const T_Telegramm& te = ring.slot(ring.head() - i);
    // An empty slot (lga 0) ends the walk: nothing older is in the ring.
    if (te.lga == 0) break;
    if (!log.Shown(te)) continue;
    const int n = ZeilenZaehlen(te);
    liste.push_back({ring.head() - i, n});
    summe += int64_t(n) * h_ + luecke_;
  }
  // Oldest first; the first lines of the oldest drop out so the page is filled exactly.
  int64_t ys = summe > hoehe ? y - (summe - hoehe) : y;
  for (auto it = liste.rbegin(); it != liste.rend(); ++it) {
    const int auslassen = ys < y ? int((y - ys + h_ - 1) / h_) : 0;
    int yy = int(ys) + auslassen * h_;
    const T_Telegramm te = ring.slot(it->platz);
    if (auslassen < it->zeilen) TelegrammZeichnen(p, te, yy, auslassen, 0);
    ys += int64_t(it->zeilen) * h_ + luecke_;
  }
  // yOnline_ is where the next telegram goes; it stays at the content top when nothing was drawn.
  yOnline_ = int(std::max<int64_t>(ys, y));
  HBereich();
}

// Takes at most one telegram from the ring per call; filtered-out telegrams are taken but not
// drawn.
void LogView::OnlineTick() {
  if (!online_) return;
  LogStore* lg = log();
  if (!lg) return;
  RecentRing& ring = lg->recent();
  // A tail that moved without us means the ring overflowed or was cleared.
  if (ring.tail() != schwanzErwartet_) vollNeu_ = true;
  if (vollNeu_) {
    vollNeu_ = false;
    {
      QPainter p(&bild_);
      OnlineVoll(p, *lg);
    }
    T_Telegramm t;
    // The ring is drained after a rebuild because the rebuilt page already shows the telegrams
    // still queued.
    while (ring.Get(t)) {
    }
    schwanzErwartet_ = ring.tail();
    update();
    return;
  }
  T_Telegramm te;
  if (!ring.Get(te)) return;
  schwanzErwartet_ = ring.tail();
  if (!lg->Shown(te)) return;
  const int breitVorher = breitesteZeile_;
  // The height includes the gap after the telegram.
  const int hoehe = ZeilenZaehlen(te) * h_ + luecke_;
  if (hoehe > unten_ - yInhalt_) {
    // Taller than the page: it starts on a page of its own.
    QPainter p(&bild_);
    int y = SeiteLeeren(p);
    TelegrammZeichnen(p, te, y, 0, 0);
    yOnline_ = unten_;
  } else {
    // Scrolls by what is missing: yOnline_ 380, a height of 40 and unten_ 400 move the content up
    // 20 and leave yOnline_ at 360.
    if (yOnline_ + hoehe > unten_) {
      const int fehlt = yOnline_ + hoehe - unten_;
      Scrollen(yInhalt_, unten_, fehlt);
      yOnline_ -= fehlt;
      // A line pushed partly under the header goes whole: what stays shows
      // whole lines only.
      for (int& o : zeilenOben_) o -= fehlt;
      while (!zeilenOben_.empty() && zeilenOben_.front() < yInhalt_) zeilenOben_.pop_front();
      // The strip from the content top to the first whole line left is cleared, so no part-line
      // remains under the header.
      const int erste = zeilenOben_.empty() ? yOnline_ : std::min(zeilenOben_.front(), yOnline_);
      if (erste > yInhalt_) {
        QPainter p(&bild_);
        Leeren(p, yInhalt_, erste);
      }
    }
    QPainter p(&bild_);
    // A new painter, so the pen must be set afresh.
    farbe_ = {255, 255};
    int y = yOnline_;
    TelegrammZeichnen(p, te, y, 0, 0);
    yOnline_ += hoehe;
  }
  if (breitesteZeile_ != breitVorher) HBereich();
  update();
}

// Draws one telegram at y and returns the y after it including the gap; it does not call update.
int LogView::RenderTelegram(const T_Telegramm& te, int y) {
  QPainter p(&bild_);
  farbe_ = {255, 255};
  TelegrammZeichnen(p, te, y, 0, 0);
  return y + luecke_;
}

// ---------------------------------------------------------------------------
// Log display

void LogView::RequestRedraw(int cmd) { Anfordern(cmd, -1); }

// Commands keep their order; pos -1 means the scroll bar's value at the time of drawing. While a
// run is pending, new commands only join the queue.
void LogView::Anfordern(int cmd, int64_t pos) {
  anfragen_.push_back({cmd, pos});
  if (geplant_) return;
  geplant_ = true;
  // Pending events run first, then a short pause lets further input gather.
  QMetaObject::invokeMethod(this, [this] { zeitgeber_.start(12); }, Qt::QueuedConnection);
}

// Each queued command draws a full page in turn; the scroll bar is not moved while the user holds
// the slider.
void LogView::Abarbeiten() {
  while (!anfragen_.empty()) {
    const Anfrage a = anfragen_.front();
    anfragen_.pop_front();
    const int r = DrawLog(a.cmd, a.pos >= 0 ? a.pos : scbr_->value());
    if (!online_ && !scbr_->isSliderDown()) {
      const QSignalBlocker b(scbr_);
      scbr_->setValue(r);
    }
  }
  geplant_ = false;
}

int64_t LogView::currentPosition() const {
  // 0 without a log, a reader, or an open reader.
  return log() && reader_ && reader_->LogAusg() ? reader_->Position() : 0;
}

// Paging through the objects of the one telegram the previous page showed.
bool LogView::ObjekteBlaettern(LogReader& r, int cmd) {
  const T_Telegramm& te = r.Current();
  if (te.lga == 0 || te.ta != taI || r.Position() != seiteStart_) return false;
  const T_AllgVar& av = st().av;
  const int objekte = te.struk & 0x7F;
  int d;
  if (view() == viewLogNeu) {
    d = zeilenProSeite_ - 1;
  } else {
    d = zeilenProSeite_ - 4 - (MitLink(av) ? 1 : 0) - (te.idm > 0 ? 1 : 0) -
        (MitZeit(av) || StatFehler(te.stat) ? 1 : 0);
    if (view() == viewKompakt) d += 2;
  }
  d = std::max(d, 1);
  if (cmd == kLineDown) {
    if (seiteAnzahl_ != 1 || seiteFertig_) return false;
    // Keeps the last page full: 30 objects with d of 10 go 0, 10, 20, then 29, after which false
    // moves on to the next telegram.
    int neu = std::min(ersterObj_ + d, objekte - d);
    // Never stay put, and never skip objects that were not shown yet.
    if (neu <= ersterObj_) neu = std::min(ersterObj_ + d, objekte - 1);
    if (neu <= ersterObj_) return false;
    ersterObj_ = neu;
    return true;
  }
  if (ersterObj_ <= 0) return false;
  // Backwards one line fewer than a page, at least 1, so one object stays in view.
  ersterObj_ = std::max(0, ersterObj_ - std::max(1, d - 1));
  return true;
}

// To the telegram from which the last page can be filled.
void LogView::ZumSeitenende(LogReader& r) {
  r.JumpTo(INT64_MAX);
  if (r.Current().lga == 0) return;
  if (!r.Shown(r.Current()) && !r.LogPrevShown()) return;
  int64_t summe = 6 * h_ + h_ / 2 + 2;
  bool erstes = true;
  for (;;) {
    summe += int64_t(h_) * ZeilenZaehlen(r.Current()) + luecke_;
    if (summe > unten_) {
      if (!erstes) r.LogNextShown();
      return;
    }
    erstes = false;
    if (!r.LogPrevShown()) return;
  }
}

void LogView::Bewegen(LogReader& r, int cmd, int64_t pos) {
  switch (cmd) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7:
      // Commands 1 to 7 redraw in place, stepping back only when the current telegram is no longer
      // shown.
      if (!r.Shown(r.Current())) r.LogPrevShown();
      break;
    case kPageUp: r.LogMoveBy(-5); break;
    case kPageDown: r.LogMoveBy(5); break;
    case kCtrlPageUp: r.LogMoveBy(-500); break;
    case kCtrlPageDown: r.LogMoveBy(500); break;
    case kShiftPageUp: r.LogMoveBy(-50); break;
    case kShiftPageDown: r.LogMoveBy(50); break;
    case kCtrlShiftPageUp: r.LogMoveBy(-5000); break;
    case kCtrlShiftPageDown: r.LogMoveBy(5000); break;
    case kLineUp:
      if (!ObjekteBlaettern(r, cmd)) r.LogMoveBy(-1);
      break;
    case kLineDown:
      if (!ObjekteBlaettern(r, cmd)) r.LogMoveBy(1);
      break;
    case kHome:
      r.ToOldest();
      if (!r.Shown(r.Current())) r.LogNextShown();
      break;
    case kEnd: ZumSeitenende(r); break;
    case kThumb:
      // The thumb position is proportional to the log: with 10000 telegrams a position halfway up
      // the range jumps to telegram 5000. DrawLog turns positions at either end into kHome and
      // kEnd.
      if (pos > 0 && pos < kScrollMax) r.JumpTo(r.Total() * pos / kScrollMax);
      break;
    case kGoTo: r.JumpTo(pos); break;
    default: break;
  }
}

// Returns the scroll bar value for the page drawn; in the online display only a full rebuild is
// flagged.
int LogView::DrawLog(int cmd, int64_t pos) {
  if (online_) {
    vollNeu_ = true;
    return int(std::clamp<int64_t>(pos, 0, kScrollMax));
  }
  QPainter p(&bild_);
  breitesteZeile_ = 0;
  seite_.clear();
  int y = SeiteLeeren(p);
  LogStore* lg = log();
  if (!lg) {
    seiteAnzahl_ = 0;
    amEnde_ = true;
    update();
    return 0;
  }
  LogStore& log = *lg;
  LogReader& r = Leser(log);
  T_AllgVar& av = st().av;

  // Another log, or the writer came round onto the page shown: from the end.
  bool neu = av.log.dtlog != logPfad_ || log.ring().nrneu < nrNeu_;
  if (log.TakeOvertaken() > 0) neu = true;
  if (neu) r.LogReaderClose();
  if (!r.LogAusg()) {
    log.SetViewReader(&r);
    r.LogReaderOpen(true);
    neu = true;
  }
  logPfad_ = av.log.dtlog;
  nrNeu_ = log.ring().nrneu;
  if (neu || r.Current().lga == 0) cmd = kEnd;
  if (cmd == kThumb) {
    if (pos <= 0)
      cmd = kHome;
    else if (pos >= kScrollMax)
      cmd = kEnd;
  }
  Bewegen(r, cmd, pos);

  // A page starts on a telegram that is shown.
  if (r.Current().lga != 0 && !r.Shown(r.Current()) && !r.LogNextShown()) r.LogPrevShown();
  const bool vorhanden = r.Current().lga != 0 && r.Shown(r.Current());
  const int64_t start = r.Position();
  // Object paging starts afresh whenever the page begins with another telegram.
  if (start != seiteStart_) ersterObj_ = 0;

  // The delta time counts from the shown telegram before the page.
  ctx_.dtalt = 0;
  ctx_.ekalt = 0;
  if (vorhanden) {
    // Steps back at most kBigMove telegrams to find the previous shown one for the delta time,
    // then steps forward the same count to return.
    int64_t k = 0;
    while (k < LogReader::kBigMove && r.LogStepBack()) {
      ++k;
      const T_Telegramm& v = r.Current();
      if (r.Shown(v)) {
        ctx_.dtalt = v.dt;
        ctx_.ekalt = v.ek;
        break;
      }
    }
    while (k-- > 0) r.LogStepForward();
  }

  int anzahl = 0;
  seiteObjektBis_ = 0;
  bool voll = false, ersterFertig = true;
  int64_t tagVorher = 0, schritte = 0;
  bool weiter = vorhanden;
  const QLocale ort;
  while (weiter) {
    const T_Telegramm te = r.Current();  // a copy: the reader moves on
    const int64_t tag = SplitTime(te.dt).day;
    if (anzahl == 0) {
      Farbe(p, kopfFarbe_);
      // The first telegram gets a bold header: its day counted from 30 December 1899, its 1-based
      // position and the total.
      const QString kopf = ort.toString(QDate(1899, 12, 30).addDays(tag), QLocale::LongFormat) +
                           av.GetText(kTxtDateHeaderTelegram) + ort.toString(qlonglong(start + 1)) + av.GetText(kTxtDateHeaderOf) +
                           ort.toString(qlonglong(r.Total()));
      FettZeichnen(p, kopf, y);
      y += hFett_ + kKopfAbstand;
    } else if (tag != tagVorher) {
      Farbe(p, kopfFarbe_);
      ZeileZeichnen(p, ctx_.texts.Date(tag), y, true);
      y += h_;
      if (unten_ < y + h_) {
        voll = true;
        break;
      }
    }
    tagVorher = tag;
    const int oben = y;
    const Gezeichnet g = TelegrammZeichnen(p, te, y, 0, anzahl == 0 ? ersterObj_ : 0);
    // Each telegram's position and y span, gap included, serve mouse clicks and Zeigen.
    seite_.push_back({r.Position(), oben, y + luecke_});
    if (anzahl == 0) {
      ersterFertig = g.fertig;
      seiteObjektBis_ = objektBis_;
    }
    ++anzahl;
    y += luecke_;
    if (g.voll || unten_ < y + h_) {
      voll = true;
      break;
    }
    weiter = false;
    // Skips filtered telegrams, counting the steps so the reader can be put back.
    while (r.LogStepForward()) {
      ++schritte;
      if (r.Shown(r.Current())) {
        weiter = true;
        break;
      }
    }
  }
  if (!voll) {
    Farbe(p, kopfFarbe_);
    ZeileZeichnen(p, av.GetText(kTxtEndOfLog), y, true);
  }
  amEnde_ = !voll;
  HBereich();
  while (schritte-- > 0) r.LogStepBack();

  seiteAnzahl_ = anzahl;
  seiteFertig_ = ersterFertig;
  seiteStart_ = start;
  update();

  const int64_t gesamt = r.Total();
  if (anzahl == 0) return gesamt < 2 ? 0 : kScrollMax;
  // The last page puts the thumb at the bottom.
  if (!voll && gesamt >= 2) return kScrollMax;
  // Proportional to the start: start 4999 of 10000 gives kScrollMax * 4999 / 9999, half the range.
  if (gesamt >= 2) return int(std::clamp<int64_t>(int64_t(kScrollMax) * start / (gesamt - 1), 0, kScrollMax));
  return int(std::clamp<int64_t>(pos, 0, kScrollMax));
}

// ---------------------------------------------------------------------------
// Keys, wheel and scroll bar

void LogView::keyPressEvent(QKeyEvent* e) {
  // Left and Right scroll the lines sideways, in both displays.
  if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
    // Ctrl moves half the visible columns, otherwise 4 characters.
    const int schritt = e->modifiers() & Qt::ControlModifier ? visibleColumns() / 2 : 4;
    SetHorizontalOffset(xZeichen_ + (e->key() == Qt::Key_Left ? -schritt : schritt));
    e->accept();
    return;
  }
  // With option 1 off, all keys but Left and Right go to the base handler.
  if (!st().av.files.paramRec.options[1]) {
    QWidget::keyPressEvent(e);
    return;
  }
  const int key = e->key();
  if (online_) {
    // In the online display Up, Down and Escape switch to the log display.
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Escape)
      SetLogDisplay();
    else
      QWidget::keyPressEvent(e);
    return;
  }
  const bool strg = e->modifiers() & Qt::ControlModifier;
  const bool umschalt = e->modifiers() & Qt::ShiftModifier;
  const int zusatz = strg && umschalt ? kStrgUmschalt : strg ? kStrg : umschalt ? kUmschalt : 0;
  switch (key) {
    case Qt::Key_Escape: SetOnlineDisplay(); break;
    case Qt::Key_PageUp: RequestRedraw(kPageUp + zusatz); break;
    case Qt::Key_PageDown: RequestRedraw(kPageDown + zusatz); break;
    case Qt::Key_Up: RequestRedraw(kLineUp); break;
    case Qt::Key_Down: RequestRedraw(kLineDown); break;
    case Qt::Key_Home: RequestRedraw(kHome); break;
    case Qt::Key_End: RequestRedraw(kEnd); break;
    default: QWidget::keyPressEvent(e); return;
  }
  e->accept();
}

void LogView::wheelEvent(QWheelEvent* e) {
  // A sideways wheel, or the wheel with Shift, scrolls the lines sideways.
  const int quer = e->angleDelta().x() != 0 ? e->angleDelta().x()
                   : e->modifiers() & Qt::ShiftModifier ? e->angleDelta().y()
                                                        : 0;
  if (quer != 0) {
    SetHorizontalOffset(xZeichen_ + (quer < 0 ? 8 : -8));
    e->accept();
    return;
  }
  const int d = e->angleDelta().y();
  if (d == 0) {
    e->ignore();
    return;
  }
  // A vertical wheel leaves the online display; in the log one event moves one line whatever its
  // delta.
  if (online_)
    SetLogDisplay();
  else
    RequestRedraw(d < 0 ? kLineDown : kLineUp);
  e->accept();
}

bool LogView::eventFilter(QObject* o, QEvent* e) {
  // Wheel and key events on either bar are handled as this view's own and consumed.
  if (o == scbr_ || o == hbar_) {
    if (e->type() == QEvent::Wheel) {
      wheelEvent(static_cast<QWheelEvent*>(e));
      return true;
    }
    if (e->type() == QEvent::KeyPress) {
      keyPressEvent(static_cast<QKeyEvent*>(e));
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

void LogView::ScrollAktion(int aktion) {
  switch (aktion) {
    case QAbstractSlider::SliderSingleStepAdd: RequestRedraw(kLineDown); break;
    case QAbstractSlider::SliderSingleStepSub: RequestRedraw(kLineUp); break;
    case QAbstractSlider::SliderPageStepAdd: RequestRedraw(kPageDown); break;
    case QAbstractSlider::SliderPageStepSub: RequestRedraw(kPageUp); break;
    case QAbstractSlider::SliderToMinimum: RequestRedraw(kHome); break;
    case QAbstractSlider::SliderToMaximum: RequestRedraw(kEnd); break;
    // Dragging queues a thumb command for each move; Abarbeiten leaves the bar alone while the
    // slider is held.
    case QAbstractSlider::SliderMove: Anfordern(kThumb, scbr_->sliderPosition()); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Selection, find, go to, copy

void LogView::mousePressEvent(QMouseEvent* e) {
  // Left click on a telegram's span of the page selects it, stored as its wrapping number via
  // NrAfter; a click outside every span is accepted and does nothing.
  if (online_ || e->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(e);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  const int y = int(e->position().y());
  LogStore* lg = log();
  for (const PagePlace& t : seite_) {
    if (y < t.top || y >= t.bottom || !lg) continue;
    const int32_t nr = NrAfter(lg->ring().nralt, int32_t(t.pos));
    // Shift extends the selection from its anchor; a plain click starts anew.
    if (!(e->modifiers() & Qt::ShiftModifier) || !selektiert_) selAnker_ = nr;
    selEnde_ = nr;
    selektiert_ = true;
    // A click drops the search hit's highlighting.
    treffer_ = false;
    RequestRedraw(1);
    e->accept();
    return;
  }
  e->accept();
}

bool LogView::Selektiert(int32_t nr) const {
  if (!selektiert_) return false;
  // Numbers wrap, so the earlier of anchor and end is the one the other lies less than half the
  // number range after. Anchor 10 and end 14 give start 10 and span 4; number 12 lies 2 after the
  // start and is selected.
  const int32_t a = NrDistance(selEnde_, selAnker_) < (kNrMask >> 1) ? selAnker_ : selEnde_;
  const int32_t b = a == selAnker_ ? selEnde_ : selAnker_;
  return NrDistance(nr, a) <= NrDistance(b, a);
}

int64_t LogView::PlatzVon(int32_t nr) const {
  LogStore* lg = log();
  // A position is the distance from the oldest number in the ring; -1 without a log.
  return lg ? NrDistance(nr, lg->ring().nralt) : -1;
}

int64_t LogView::selectionFirst() const {
  return selektiert_ ? std::min(PlatzVon(selAnker_), PlatzVon(selEnde_)) : -1;
}

int64_t LogView::selectionLast() const {
  return selektiert_ ? std::max(PlatzVon(selAnker_), PlatzVon(selEnde_)) : -1;
}

int64_t LogView::hit() const { return treffer_ ? PlatzVon(trefferNr_) : -1; }

void LogView::Select(int64_t from, int64_t to) {
  LogStore* lg = log();
  if (!lg) return;
  selAnker_ = NrAfter(lg->ring().nralt, int32_t(from));
  selEnde_ = NrAfter(lg->ring().nralt, int32_t(to));
  selektiert_ = true;
  treffer_ = false;
  if (!online_) RequestRedraw(1);
}

void LogView::ClearSelection() {
  selektiert_ = false;
  treffer_ = false;
  if (!online_) RequestRedraw(1);
}

QString LogView::SelectionText(bool* complete) {
  if (complete) *complete = true;
  LogStore* lg = log();
  if (!lg || !selektiert_) return {};
  // Limited to kCopyMax telegrams; complete turns false when the limit cut the text.
  return LogCopyText(*lg, st(), &lauf_.filters(), selectionFirst(), selectionLast(), kCopyMax, complete);
}

void LogView::CopySelection() {
  bool alles = true;
  const QString text = SelectionText(&alles);
  if (text.isEmpty()) return;
  QGuiApplication::clipboard()->setText(text);
  if (!alles && st().display)
    st().display->ShowMsg(FormatText(st().av.GetText(kTxtCopyLimit), {QLocale().toString(qlonglong(kCopyMax))}),
                          MsgKind::Info);
}

// Shows the telegram at `pos`: where it is on the page, else at the top of one.
void LogView::Zeigen(int64_t pos) {
  // A telegram already on the page is redrawn in place; otherwise a kGoTo command starts a page at
  // it.
  for (const PagePlace& t : seite_) {
    if (t.pos == pos) {
      RequestRedraw(1);
      return;
    }
  }
  Anfordern(kGoTo, pos);
}

bool LogView::GoTo(int64_t number) {
  LogStore* lg = log();
  if (!lg) return false;
  const int64_t pos = LogGoTo(*lg, number);
  // A negative result is a number outside the log, warned about with the total and the number
  // asked for.
  if (pos < 0) {
    if (st().display) {
      const QLocale ort;
      st().display->ShowMsg(FormatText(st().av.GetText(kTxtGoToOutside),
                                       {ort.toString(qlonglong(LogTotal(*lg))), ort.toString(qlonglong(number))}),
                            MsgKind::Warning);
    }
    return false;
  }
  if (online_) SetLogDisplay();
  Select(pos, pos);
  Zeigen(pos);
  return true;
}

bool LogView::searching() const { return suche_ && suche_->running(); }

void LogView::FindStart(const QString& text, bool forward, bool matchCase) {
  LogStore* lg = log();
  if (!lg || text.isEmpty()) return;
  FindCancel();
  findText_ = text;
  findCase_ = matchCase;
  // From the selection, else from the page's first telegram; from the
  // online display backwards from the newest.
  int64_t von = 0;
  bool mit = true;
  if (online_) {
    SetLogDisplay();
    von = std::max<int64_t>(0, LogTotal(*lg) - 1);
  } else if (selektiert_) {
    von = forward ? selectionLast() : selectionFirst();
    mit = false;
  } else if (!seite_.empty()) {
    von = seite_.front().pos;
    mit = forward;
  } else {
    von = forward ? 0 : std::max<int64_t>(0, LogTotal(*lg) - 1);
  }
  // Created once and reused for later searches.
  if (!suche_) suche_ = std::make_unique<LogSearch>(*lg, st(), &lauf_.filters());
  suche_->Start(text, forward, matchCase, von, mit);
  sucheUhr_.start();
  // The first slice runs at once; later ones come from the zero timer.
  SucheSchritt();
}

bool LogView::FindAgain(bool forward) {
  if (findText_.isEmpty()) return false;
  FindStart(findText_, forward, findCase_);
  return true;
}

void LogView::FindCancel() {
  if (suche_) suche_->Cancel();
  sucheTakt_.stop();
  if (fortschritt_) fortschritt_->hide();
}

// One slice of the search; the next is queued, so input and drawing go on.
void LogView::SucheSchritt() {
  if (!suche_ || !suche_->running()) return;
  QElapsedTimer scheibe;
  scheibe.start();
  // Steps of 1024 until the search stops running or the slice time is used.
  while (suche_->Step(1024) == LogSearch::State::Running && scheibe.elapsed() < sucheScheibeMs_) {
  }
  if (!suche_->running()) {
    if (fortschritt_) fortschritt_->hide();
    SucheFertig();
    return;
  }
  // The progress dialog appears only once the whole search has run fortschrittAbMs_; its value is
  // per mille, so 250 done of 1000 shows 250.
  if (sucheUhr_.elapsed() >= fortschrittAbMs_) {
    const T_AllgVar& av = st().av;
    if (!fortschritt_) {
      fortschritt_ = new QProgressDialog(this);
      fortschritt_->setObjectName(QStringLiteral("dlgSuche"));
      fortschritt_->setWindowModality(Qt::NonModal);
      fortschritt_->setAutoClose(false);
      fortschritt_->setAutoReset(false);
      fortschritt_->setMinimumDuration(0);
      fortschritt_->setRange(0, 1000);
      // Its Cancel button stops the search and hides the dialog.
      connect(fortschritt_, &QProgressDialog::canceled, this, [this] { FindCancel(); });
    }
    const QLocale ort;
    fortschritt_->setWindowTitle(av.GetText(kTxtFindTitle));
    fortschritt_->setCancelButtonText(av.GetText(kTxtButtonCancel));
    fortschritt_->setLabelText(FormatText(av.GetText(kTxtFindProgress),
                                          {findText_, ort.toString(qlonglong(suche_->done())),
                                           ort.toString(qlonglong(suche_->todo()))}));
    fortschritt_->setValue(int(suche_->todo() > 0 ? 1000 * suche_->done() / suche_->todo() : 0));
    if (!fortschritt_->isVisible()) fortschritt_->show();
  }
  sucheTakt_.start(0);
}

void LogView::SucheFertig() {
  LogStore* lg = log();
  if (!lg) return;
  // A hit is selected, remembered by number so its highlighting follows the telegram, and shown; a
  // cancelled search ends silently.
  if (suche_->state() == LogSearch::State::Found) {
    const int64_t pos = suche_->found();
    Select(pos, pos);
    treffer_ = true;
    trefferNr_ = selAnker_;
    Zeigen(pos);
    return;
  }
  if (suche_->state() == LogSearch::State::NotFound && st().display)
    st().display->ShowMsg(
        FormatText(st().av.GetText(suche_->forward() ? kTxtFindNotFound : kTxtFindNotFoundBack), {findText_}),
        MsgKind::Info);
}

void LogView::CountTick() {
  if (!st().av.log.afi.ein) return;
  LogStore* lg = log();
  if (!lg) return;
  if (!zaehler_) zaehler_ = std::make_unique<ShownCount>(*lg, st().av);
  QElapsedTimer t;
  t.start();
  // Step returns true once counting is complete; each tick counts in steps of 2048 for up to
  // kZaehlScheibeMs.
  while (!zaehler_->Step(2048) && t.elapsed() < kZaehlScheibeMs) {
  }
  // The mode line is redrawn only when its text changed.
  if (ModeLine() != modusGezeigt_) ModusZeileNeu();
}

}  // namespace telebench
