/*
 * Builds the frame the table windows share: a vertical layout holding a read-only table that
 * selects single rows, with a row of buttons beneath it. Every captioned widget is remembered with
 * its text numbers, so Relabel can caption it again from the station's current texts. Placement is
 * restored from and stored into the T_Placement passed in, which must outlive the window. Help
 * goes through the station and the platform's URL opener, and copies go to the application
 * clipboard.
 */
#include "ui/TableWindow.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QAbstractButton>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QScreen>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "app/MainCommands.h"
#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "core/Station.h"

namespace telebench {

namespace {
// Cells drawn as plain text: a grid of many rows is redrawn on every
// refresh, and the style's full item drawing costs several times as much.
class PlainCells : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Draws only the selection highlight and the text, which is cut off with an ellipsis when it is
  // wider than the cell minus 3 pixels on each side. An empty text draws only the highlight.
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    const bool selected = o.state & QStyle::State_Selected;
    if (selected) p->fillRect(o.rect, o.palette.brush(QPalette::Highlight));
    const QString s = index.data(Qt::DisplayRole).toString();
    if (s.isEmpty()) return;
    const QRect r = o.rect.adjusted(3, 0, -3, 0);
    const QVariant a = index.data(Qt::TextAlignmentRole);
    // Without an alignment from the model, the text sits on the left and is centred vertically.
    const int align = a.isValid() ? a.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
    p->setPen(o.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QFontMetrics& fm = o.fontMetrics;
    p->drawText(r, align, fm.horizontalAdvance(s) > r.width() ? fm.elidedText(s, Qt::ElideRight, r.width()) : s);
  }
};
}  // namespace

TableWindow::TableWindow(StationRuntime& runtime, T_Placement& placement, int helpContext, QWidget* parent)
    : QWidget(parent, Qt::Window), runtime_(runtime), placement_(placement), helpContext_(helpContext) {
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(4, 4, 4, 4);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("grid"));
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setWordWrap(false);
  grid_->setCornerButtonEnabled(false);
  // The delegate is parented to the grid and is deleted with it.
  grid_->setItemDelegate(new PlainCells(grid_));
  grid_->horizontalHeader()->setSectionsClickable(false);
  grid_->horizontalHeader()->setHighlightSections(false);
  // Rows keep a fixed height; the user cannot drag them to another size.
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  v->addWidget(grid_, 1);
  buttons_ = new QHBoxLayout;
  v->addLayout(buttons_);
}

Station& TableWindow::st() { return runtime_.station(); }

QPushButton* TableWindow::AddButton(const char* name, int text) {
  auto* b = new QPushButton(this);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  // The hint is always the following text number, for example caption 500 with hint 501.
  Captions(b, text, text + 1);
  buttons_->addWidget(b);
  return b;
}

void TableWindow::Captions(QWidget* w, int text, int hint) {
  // The widget is recorded before it is captioned, so Relabel later repeats exactly this
  // captioning.
  captioned_.push_back({w, text, hint});
  const T_AllgVar& av = st().av;
  // Only buttons and check boxes take a caption, and only for a nonzero text; every widget gets
  // the hint as its tool tip.
  if (auto* b = qobject_cast<QAbstractButton*>(w); b && text) b->setText(av.GetText(text));
  w->setToolTip(av.GetText(hint));
}

void TableWindow::Relabel() {
  const T_AllgVar& av = st().av;
  for (const Captioned& c : captioned_) {
    if (auto* b = qobject_cast<QAbstractButton*>(c.widget); b && c.text) b->setText(av.GetText(c.text));
    c.widget->setToolTip(av.GetText(c.hint));
  }
}

void TableWindow::RestorePlacement() {
  // Without the window's own screen the primary screen is used, and without any screen an area of
  // 1280 by 800.
  QScreen* screenAt = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect available = screenAt ? screenAt->availableGeometry() : QRect(0, 0, 1280, 800);
  const PlacementAction a = telebench::RestorePlacement(placement_, available.size());
  if (a.kind == PlacementAction::SetGeometry) setGeometry(a.geometry);
  if (a.maximise) setWindowState(windowState() | Qt::WindowMaximized);
}

void TableWindow::StorePlacement() {
  const WindowShow show = isMaximized()   ? WindowShow::Maximised
                          : isMinimized() ? WindowShow::Minimised
                                          : WindowShow::Normal;
  // For a maximised or minimised window the normal geometry is stored, so a later restore gets the
  // size it had before.
  telebench::StorePlacement(placement_, show, show == WindowShow::Normal ? geometry() : normalGeometry());
}

void TableWindow::Help() {
  // The platform's URL opener is passed in as the way to show the help page.
  ShowHelp(st(), helpContext_, [](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

void TableWindow::CopyText(const QString& s) {
  // Without a clipboard, nothing is copied.
  if (QClipboard* c = QGuiApplication::clipboard()) c->setText(s);
}

}  // namespace telebench
