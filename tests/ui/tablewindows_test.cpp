// The process image and statistics windows on an off-screen display: opened
// from the View menu on an empty table (rebuilt from the log), refreshed by
// the tick (not while minimised), Copy, Clear, Save, the sums-only view, the
// row-header click that sets and clears the output filter, and what closing
// remembers.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

#include "StationWindow.h"
#include "core/TextIds.h"
#include "log/ConnectionStats.h"
#include "log/ProcessImage.h"
#include "support/QtPrint.h"
#include "ui/LogView.h"
#include "ui/TfmObj.h"
#include "ui/TfmVb.h"

namespace telebench {

namespace {

QPushButton* Button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }

// Messages of level 60 in the live log.
QStringList Messages60(StationWindow& u) {
  QStringList out;
  auto r = u.run->log().NewReader();
  r->LogReaderOpen(false);
  do {
    const T_Telegramm& te = r->Current();
    if (te.lga == 0) break;
    if (te.ta == taMeldung && te.stat == msInfo) out << te.s0.str();
  } while (r->LogStepForward());
  return out;
}

}  // namespace

TEST(TfmObj, OpensOnTheRebuiltTableAndTheTickRefreshesIt) {
  StationWindow u;
  u.st().es1.bp.fkt = fktClient;
  for (uint32_t a = 1; a <= 3; ++a) u.Receive(a);
  u.action("aAbbild")->trigger();
  TfmObj* w = u.w->imageWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(u.action("aAbbild")->isChecked());
  EXPECT_EQ(u.av().files.paramRec.flag(kFlagImageOpen), 1);
  EXPECT_EQ(w->model().rowCount(), 3);
  EXPECT_EQ(w->model().columnCount(), 16);
  EXPECT_EQ(w->model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), u.av().GetText(kTxtImageColumnFirst + 1));
  EXPECT_EQ(w->model().headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), "   3");
  EXPECT_TRUE(w->windowTitle().contains(u.av().GetText(kTxtImageCaption).section(u':', 0, 0)));
  EXPECT_FALSE(u.run->image().Changed());

  // A new object appears at the next refresh, not before.
  u.Receive(10);
  EXPECT_TRUE(u.run->image().Changed());
  EXPECT_EQ(w->model().rowCount(), 3);
  u.ToRefresh();
  EXPECT_EQ(w->model().rowCount(), 4);
  EXPECT_FALSE(u.run->image().Changed());
  // Minimised, the window is left alone.
  w->showMinimized();
  u.Receive(11);
  u.ToRefresh();
  EXPECT_EQ(w->model().rowCount(), 4);
  EXPECT_TRUE(u.run->image().Changed());
  w->showNormal();
  u.ToRefresh();
  EXPECT_EQ(w->model().rowCount(), 5);

  // Automatic widths follow the contents at once.
  const int before = w->grid()->columnWidth(2);
  w->autoWidths()->setChecked(true);
  EXPECT_GE(w->grid()->columnWidth(2), before);
}

TEST(TfmObj, CopyClearAndTheRowHeaderFilter) {
  StationWindow u;
  u.Receive(1, 1);
  u.Receive(1, 2);
  u.action("aAbbild")->trigger();
  TfmObj* w = u.w->imageWindow();
  ASSERT_NE(w, nullptr);

  Button(w, "btnCopy")->click();
  const QString copy = QGuiApplication::clipboard()->text();
  EXPECT_EQ(copy, w->copyText());
  EXPECT_EQ(copy.count(QStringLiteral("\r\n")), 1 + 2 + 1);
  EXPECT_TRUE(copy.endsWith(w->windowTitle() + QStringLiteral("\r\n")));

  // The second object's header: only its telegrams are shown.
  int filterChanges = 0;
  auto parent = w->onFilterChanged;
  w->onFilterChanged = [&] {
    ++filterChanges;
    parent();
  };
  emit w->grid()->verticalHeader()->sectionClicked(1);
  EXPECT_TRUE(u.av().log.afi.ein);
  EXPECT_EQ(filterChanges, 1);
  EXPECT_EQ(w->grid()->selectionModel()->selectedRows().value(0).row(), 1);
  // The same header again: the filter is empty and off.
  emit w->grid()->verticalHeader()->sectionClicked(1);
  EXPECT_FALSE(u.av().log.afi.ein);
  EXPECT_EQ(u.av().log.afi.akt, 0);
  EXPECT_EQ(filterChanges, 2);

  Button(w, "btnClear")->click();
  EXPECT_EQ(u.run->image().anz(), 0);
  EXPECT_EQ(w->model().rowCount(), 1);
  EXPECT_EQ(w->model().data(w->model().index(0, 0), Qt::DisplayRole).toString(), "");
}

TEST(TfmObj, ClosingClearsSwitchesOffAndRemembersWidthsAndTheCheckBox) {
  StationWindow u;
  u.Receive(1);
  u.action("aAbbild")->trigger();
  TfmObj* w = u.w->imageWindow();
  ASSERT_NE(w, nullptr);
  w->grid()->setColumnWidth(3, 222);
  u.action("aAbbild")->trigger();  // the command again closes it
  QCoreApplication::processEvents();
  EXPECT_EQ(u.w->imageWindow(), nullptr);
  EXPECT_FALSE(u.action("aAbbild")->isChecked());
  EXPECT_EQ(u.av().files.paramRec.flag(kFlagImageOpen), 0);
  EXPECT_FALSE(u.run->image().on());
  EXPECT_EQ(u.run->image().anz(), 0);
  EXPECT_EQ(u.av().files.paramRec.imageCols[4], 111);
  // Opened again: the stored widths (automatic widths off), and the table rebuilt.
  u.action("aAbbild")->trigger();
  w = u.w->imageWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->grid()->columnWidth(3), 222);
  EXPECT_EQ(u.run->image().anz(), 1);
  // Closing the main window remembers that it was open.
  u.w->close();
  EXPECT_EQ(u.av().files.paramRec.flag(kFlagImageOpen), 1);
}

TEST(TfmVb, OpensRefreshesSumsOnlyCopyClearAndSave) {
  StationWindow u;
  u.st().es1.bp.fkt = fktClient;
  u.Receive(1, 1, 1, 50001);
  u.Receive(2, 1, 1, 50002);
  u.action("aVerbg")->trigger();
  TfmVb* w = u.w->statsWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(u.av().files.paramRec.flag(kFlagStatsOpen), 1);
  EXPECT_EQ(w->model().rowCount(), 2);
  EXPECT_EQ(w->model().columnCount(), 10);
  EXPECT_EQ(w->model().data(w->model().index(0, 1), Qt::DisplayRole).toString(), " 192.168.10.1");
  EXPECT_EQ(w->model().headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "2");

  // Sums only: one row for the address pair, with its count.
  w->sumsOnly()->setChecked(true);
  EXPECT_EQ(w->model().rowCount(), 1);
  EXPECT_EQ(w->model().data(w->model().index(0, 0), Qt::DisplayRole).toString(), "2");
  w->sumsOnly()->setChecked(false);

  // The refresh waits for a multiple of 32 ticks and 14 ticks since the last one.
  u.Receive(3, 1, 1, 50003);
  u.Ticks(14);
  EXPECT_EQ(w->model().rowCount(), 2);
  u.ToRefresh();
  EXPECT_EQ(w->model().rowCount(), 3);

  Button(w, "btnCopy")->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), w->copyText());
  EXPECT_TRUE(w->copyText().endsWith(w->model().texts().Summary(u.run->stats()) + QStringLiteral("\r\n")));

  Button(w, "btnSave")->click();
  const QStringList saved = Messages60(u);
  ASSERT_EQ(saved.size(), 2 + 3);
  EXPECT_EQ(saved[0], w->model().texts().Summary(u.run->stats()));
  EXPECT_EQ(saved[1], u.av().GetText(kTxtStatsSaveHeading));

  Button(w, "btnClear")->click();
  EXPECT_EQ(u.run->stats().anz(), 0);
  EXPECT_EQ(w->model().rowCount(), 1);
  w->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(u.av().files.paramRec.flag(kFlagStatsOpen), 0);
  EXPECT_FALSE(u.run->stats().on());
}

TEST(TfmVb, RowHeaderClickShowsOnlyThatConnection) {
  StationWindow u;
  u.st().es1.bp.fkt = fktClient;
  u.Receive(1, 1, 1, 50001);
  u.Receive(2, 1, 1, 50002);
  u.action("aVerbg")->trigger();
  TfmVb* w = u.w->statsWindow();
  ASSERT_NE(w, nullptr);
  emit w->grid()->verticalHeader()->sectionClicked(1);
  const T_FilterEx& f = u.av().log.afi;
  EXPECT_TRUE(f.ein);
  EXPECT_EQ(f.ip.ae, 1);
  EXPECT_EQ(uint32_t(f.ip.w1), 0x010AA8C0u);  // 192.168.10.1 as transmitted
  EXPECT_EQ(f.prt.ae, 1);
  EXPECT_EQ(f.prt.w1, 50002);
  // The log view shows the one telegram of that connection.
  auto r = u.run->log().NewReader();
  r->LogReaderOpen(false);
  int shown = 0;
  do shown += r->Current().lga != 0 && r->Shown(r->Current()) && r->Current().ta == taI;
  while (r->LogStepForward());
  EXPECT_EQ(shown, 1);
}

}  // namespace telebench
