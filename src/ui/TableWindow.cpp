#include "ui/TableWindow.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include "app/MainCommands.h"
#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "core/Station.h"

namespace telebench {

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
  grid_->horizontalHeader()->setSectionsClickable(false);
  grid_->horizontalHeader()->setHighlightSections(false);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  v->addWidget(grid_, 1);
  buttons_ = new QHBoxLayout;
  v->addLayout(buttons_);
}

Station& TableWindow::st() { return runtime_.station(); }

QPushButton* TableWindow::AddButton(const char* name, int text) {
  auto* b = new QPushButton(st().av.GetText(text), this);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(st().av.GetText(text + 1));
  b->setAutoDefault(false);
  buttons_->addWidget(b);
  return b;
}

void TableWindow::RestorePlacement() {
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
  telebench::StorePlacement(placement_, show, show == WindowShow::Normal ? geometry() : normalGeometry());
}

void TableWindow::Help() {
  ShowHelp(st(), helpContext_, [](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

void TableWindow::CopyText(const QString& s) {
  if (QClipboard* c = QGuiApplication::clipboard()) c->setText(s);
}

}  // namespace telebench
