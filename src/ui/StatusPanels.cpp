/*
 * Fills and draws the status bar's six panels. StatusPanelInhalt turns the station's state, the
 * display mode and the log filter's dropped count into a text and an optional fill colour per
 * panel. Aktualisieren compares that with the panels it holds. Only on a difference does it
 * recompute the panel edges with Aufteilen and schedule a repaint. Aufteilen also runs on each
 * resize; paintEvent and the tool tip read the edges and texts it leaves in grenzen_ and panels_.
 */
#include "ui/StatusPanels.h"

#include <QFileInfo>
#include <QLocale>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"

namespace telebench {

namespace {
const QColor kGruen(0, 255, 0);
const QColor kHell(240, 202, 166);
const QColor kOnlineAnzeige(192, 220, 192);

QString NamensTeil(const QString& pfad) { return QFileInfo(pfad).fileName(); }
}  // namespace

std::array<StatusPanel, 6> StatusPanelInhalt(const Station& st, bool onlineAnzeige, int64_t dropped) {
  const T_AllgVar& av = st.av;
  std::array<StatusPanel, 6> p;
  // Online shows green and offline the light colour; this is the only panel that always has a
  // fill.
  p[0] = {av.GetText(av.online ? kTxtOnline : kTxtOffline), av.online ? kGruen : kHell};
  p[1] = {av.GetText(onlineAnzeige ? kTxtPanelOnlineDisplay : kTxtPanelLogDisplay),
          onlineAnzeige ? std::optional<QColor>(kOnlineAnzeige) : std::nullopt};
  // A log filter that is on says how many telegrams it kept out of the log.
  QString lfi = av.GetText(kTxtPanelLogFilter) + av.GetText(av.log.lfi.ein ? kTxtOn : kTxtOff);
  // The count is written with the system locale's digit grouping.
  if (av.log.lfi.ein) lfi += FormatText(av.GetText(kTxtLogFilterDropped), {QLocale::system().toString(qlonglong(dropped))});
  p[2] = {lfi, av.log.lfi.ein ? std::optional<QColor>(kHell) : std::nullopt};
  p[3] = {av.GetText(kTxtPanelOutputFilter) + av.GetText(av.log.afi.ein ? kTxtOn : kTxtOff),
          av.log.afi.ein ? std::optional<QColor>(kHell) : std::nullopt};
  p[4] = {av.GetText(kTxtPanelLog) + NamensTeil(av.log.dtlog), std::nullopt};
  // A remembered object-text file that is not there is no file loaded.
  const QString& txt = av.addresses.dtOaTxt;
  // An empty path, or one that no longer exists, shows the no-file text instead of a file name.
  p[5] = {av.GetText(kTxtPanelTexts) +
              (!txt.isEmpty() && QFileInfo::exists(txt) ? NamensTeil(txt) : av.GetText(kTxtNoObjectTextFile)),
          std::nullopt};
  return p;
}

StatusPanels::StatusPanels(Station& st, QWidget* parent) : QWidget(parent), st_(st) {
  setObjectName(QStringLiteral("stbrMain"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMouseTracking(true);
  Aktualisieren(false);
}

QSize StatusPanels::sizeHint() const { return {400, fontMetrics().height() + 8}; }

bool StatusPanels::Aktualisieren(bool onlineAnzeige, int64_t dropped) {
  const auto neu = StatusPanelInhalt(st_, onlineAnzeige, dropped);
  // An unchanged state returns false with no layout or repaint, so repeated calls cost only this
  // comparison.
  if (neu == panels_) return false;
  panels_ = neu;
  Aufteilen();
  update();
  return true;
}

void StatusPanels::Aufteilen() {
  // The first four panels are as wide as the longer of their two texts, so
  // they do not jump when the state changes; Log and Text share the rest.
  const T_AllgVar& av = st_.av;
  const QFontMetrics fm = fontMetrics();
  auto breit = [&](const QString& a, const QString& b) {
    return std::max(fm.horizontalAdvance(a), fm.horizontalAdvance(b)) + 12;
  };
  // The log filter panel is as wide as the widest of its off text, its current text and its on
  // text with a sample count of "99,999". It therefore widens only for a longer count than the
  // sample. Each width adds 12 pixels of margin.
  const int b[4] = {
      breit(av.GetText(kTxtOffline), av.GetText(kTxtOnline)),
      breit(av.GetText(kTxtPanelLogDisplay), av.GetText(kTxtPanelOnlineDisplay)),
      breit(av.GetText(kTxtPanelLogFilter) + av.GetText(kTxtOff),
            std::max(panels_[2].text, av.GetText(kTxtPanelLogFilter) + av.GetText(kTxtOn) +
                                          FormatText(av.GetText(kTxtLogFilterDropped), {QStringLiteral("99,999")}),
                     [&fm](const QString& a, const QString& b) { return fm.horizontalAdvance(a) < fm.horizontalAdvance(b); })),
      breit(av.GetText(kTxtPanelOutputFilter) + av.GetText(kTxtOff), av.GetText(kTxtPanelOutputFilter) + av.GetText(kTxtOn)),
  };
  int x = 0;
  for (int i = 0; i < 4; ++i) {
    grenzen_[size_t(i)] = x;
    x += b[i];
  }
  // Example: width 800 with the first four panels totalling 500 gives rest 300, so Log spans
  // 500..650 and Text spans 650..800. When the four are wider than the bar, rest is 0, the last
  // two panels have zero width and painting skips them.
  const int rest = std::max(0, width() - x);
  grenzen_[4] = x;
  grenzen_[5] = x + rest / 2;
  grenzen_[6] = std::max(width(), x);
}

void StatusPanels::resizeEvent(QResizeEvent*) { Aufteilen(); }

QRect StatusPanels::panelRect(int i) const {
  return {grenzen_[size_t(i)], 0, grenzen_[size_t(i) + 1] - grenzen_[size_t(i)], height()};
}

QString StatusPanels::HinweisBei(int x) const {
  // Integer test for the right 30 %: at width 1000, any x from 700 up gives the object-text path.
  return x * 10 >= width() * 7 ? st_.av.addresses.dtOaTxt : st_.av.log.dtlog;
}

bool StatusPanels::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* he = static_cast<QHelpEvent*>(e);
    const QString hinweis = HinweisBei(he->pos().x());
    if (hinweis.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(he->globalPos(), hinweis, this);
    // The event counts as handled, so the default tool tip never appears; an empty path hides any
    // tip being shown.
    return true;
  }
  return QWidget::event(e);
}

void StatusPanels::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFontMetrics fm = fontMetrics();
  for (int i = 0; i < kAnzahl; ++i) {
    // Shrinking each panel by 2 pixels on the right and 1 at the bottom leaves a gap between
    // neighbours; panels left with no width are skipped.
    const QRect r = panelRect(i).adjusted(0, 0, -2, -1);
    if (r.width() <= 0) continue;
    if (panels_[size_t(i)].farbe) p.fillRect(r, *panels_[size_t(i)].farbe);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r.adjusted(0, 0, -1, 0));
    // Text is black on a filled panel, otherwise it uses the palette's window text colour.
    p.setPen(panels_[size_t(i)].farbe ? QColor(Qt::black) : palette().color(QPalette::WindowText));
    // Clipping to the inside of the border keeps a long text from spilling into the next panel;
    // clipping is switched off again before the next panel.
    p.setClipRect(r.adjusted(1, 1, -1, -1));
    p.drawText(r.left() + 4, r.top() + 2 + fm.ascent(), panels_[size_t(i)].text);
    p.setClipping(false);
  }
}

}  // namespace telebench
