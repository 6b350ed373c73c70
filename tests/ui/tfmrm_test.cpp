// The command-response table editor, offscreen: cells edited and refused,
// Cut and Paste through the clipboard, OK keeping and Cancel restoring the
// whole block, the captions of both languages.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

#include "config/TextTable.h"
#include "core/Station.h"
#include "decode/Addresses.h"
#include "support/Aufzeichner.h"
#include "support/WidgetApp.h"
#include "ui/TfmRm.h"

namespace telebench {

namespace {

// Editor is the fixture behind every test. It loads the text table for the given language and
// points the data directory at a temporary folder. It fills rows 1 to 5 with ca 1, oa 101 to 105
// and con set, sets wait to 200, and then opens the dialog on that table. Because d is declared
// last, it is destroyed first, so the dialog goes before the station and table it was built on.
struct Editor {
  QTemporaryDir tmp;
  Station st;
  AufzeichnungsAnzeige anzeige;
  ResponseTable table;
  std::unique_ptr<TfmRm> d;

  explicit Editor(int sprache = 1) {
    WidgetApp();
    st.display = &anzeige;
    // ProgDir is set before LoadTextTable is called with st.av.
    st.av.files.ProgDir = QStringLiteral(TELEBENCH_RESOURCES) + u'/';
    EXPECT_TRUE(LoadTextTable(st.av, sprache, &anzeige));
    st.av.texts.Sprache = sprache;
    st.av.files.DataDir = tmp.path() + u'/';
    // Address formats are derived from st.av, so they are rebuilt here and again whenever the
    // address structure changes.
    RebuildAddressFormats(st.av);
    for (int i = 1; i <= 5; ++i) {
      T_ResponseRow& r = table.row(i);
      r.ca = 1;
      r.oa = uint32_t(100 + i);
      r.con = 1;
    }
    table.block().wait = 200;
    d = std::make_unique<TfmRm>(st, table);
  }
  ResponseTableModel& m() { return d->model(); }
  // Tests count rows from 1, as table.row does, while the model counts from 0, so At(3, col) is
  // model row 2.
  QModelIndex At(int row, int col) { return m().index(row - 1, col); }
  // The current index goes to the first row, and rows first to last are selected in column rcCa;
  // Cut and Copy act on these rows.
  void Select(int first, int last) {
    QTableView* v = d->table();
    v->clearSelection();
    v->setCurrentIndex(At(first, rcCa));
    v->selectionModel()->select(QItemSelection(At(first, rcCa), At(last, rcCa)), QItemSelectionModel::Select);
  }
};

TEST(TfmRm, CellsShowAndEditTheRows) {
  Editor e;
  // The model always offers 1000 rows, though only five were filled.
  EXPECT_EQ(e.m().rowCount(), 1000);
  EXPECT_EQ(e.m().columnCount(), 9);
  EXPECT_EQ(e.m().headerData(rcRetType, Qt::Horizontal).toString(), "Return type");
  EXPECT_EQ(e.m().data(e.At(3, rcRow)).toInt(), 3);
  EXPECT_EQ(e.m().data(e.At(3, rcOa)).toString(), "103");
  EXPECT_EQ(e.m().data(e.At(3, rcCon), Qt::CheckStateRole).toInt(), int(Qt::Checked));
  // The return type shows as its number, two spaces, then its name.
  EXPECT_EQ(e.m().data(e.At(3, rcRetType)).toString(), "31  M_DP_TB_1");

  // Accepted entries reach the live table at once.
  EXPECT_TRUE(e.m().setData(e.At(2, rcCa), "7"));
  EXPECT_TRUE(e.m().setData(e.At(2, rcQualifier), "-5"));
  // A leading '$' reads the value as hexadecimal, so "$1F" stores 0x1F.
  EXPECT_TRUE(e.m().setData(e.At(2, rcRetOa), "$1F"));
  EXPECT_TRUE(e.m().setData(e.At(2, rcRetType), "30"));
  EXPECT_TRUE(e.m().setData(e.At(2, rcTerm), int(Qt::Checked), Qt::CheckStateRole));
  const T_ResponseRow& r = e.table.row(2);
  EXPECT_EQ(r.ca, 7u);
  EXPECT_EQ(r.qualifier, -5);
  EXPECT_EQ(r.retOa, 0x1Fu);
  EXPECT_EQ(r.retType, 30);
  EXPECT_EQ(r.term, 1);
  // Refused: out of range, not a return type the editor offers, not a number.
  for (const auto& [col, text] : std::vector<std::pair<int, QString>>{{rcCa, "65536"},
                                                                       {rcOa, "16777216"},
                                                                       {rcQualifier, "128"},
                                                                       {rcRetType, "37"},
                                                                       {rcRetType, "2"},
                                                                       {rcRetType, "x"}})
    EXPECT_FALSE(e.m().setData(e.At(2, col), text)) << col << " " << text.toStdString();
  // Each refused entry left the row as it was, so the earlier 30 still stands.
  EXPECT_EQ(r.retType, 30);
  EXPECT_FALSE(e.m().flags(e.At(2, rcRow)) & Qt::ItemIsEditable);

  // Addresses in the structure of the general parameters: 8-8-8 objects.
  e.st.av.ap.adrioa.anz = 3;
  // Three fields of 8 bits each: "1-2-3" packs to 1<<16 | 2<<8 | 3 = 0x010203, and each field
  // shows padded to three places.
  e.st.av.ap.adrioa.fd[0] = e.st.av.ap.adrioa.fd[1] = e.st.av.ap.adrioa.fd[2] = 8;
  RebuildAddressFormats(e.st.av);
  EXPECT_TRUE(e.m().setData(e.At(4, rcOa), "1-2-3"));
  EXPECT_EQ(e.table.row(4).oa, 0x010203u);
  EXPECT_EQ(e.m().data(e.At(4, rcOa)).toString(), "1-  2-  3");
}

TEST(TfmRm, CutAndPasteThroughTheClipboard) {
  Editor e;
  e.Select(2, 3);
  e.d->Cut();
  // One line per row, with values separated and ended by ';' and lines ended by CRLF; the second
  // value is oa.
  EXPECT_EQ(QApplication::clipboard()->text(), "1;102;-1;1;0;0;0;31;\r\n1;103;-1;1;0;0;0;31;\r\n");
  // The rows below move up, so old row 4 (oa 104) is now row 2. The freed row 1000 holds return
  // type 3.
  EXPECT_EQ(e.table.row(2).oa, 104u);
  EXPECT_EQ(e.table.row(3).oa, 105u);
  EXPECT_EQ(e.table.row(1000).retType, 3);
  // Pasted at row 1, the rows move down.
  e.d->table()->setCurrentIndex(e.At(1, rcCa));
  e.d->Paste();
  // The two cut rows are inserted before the current row 1, so the order becomes 102, 103, 101,
  // 104, 105.
  EXPECT_EQ(e.table.row(1).oa, 102u);
  EXPECT_EQ(e.table.row(2).oa, 103u);
  EXPECT_EQ(e.table.row(3).oa, 101u);
  EXPECT_EQ(e.m().data(e.At(1, rcOa)).toString(), "102");
  // Copy leaves the table alone; the keys do what the menu does.
  e.Select(5, 5);
  // Ctrl+C sent to the view copies row 5, which after the paste holds oa 105.
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
  QApplication::sendEvent(e.d->table(), &copy);
  EXPECT_EQ(QApplication::clipboard()->text(), "1;105;-1;1;0;0;0;31;\r\n");
}

TEST(TfmRm, CancelRestoresTheWholeBlockAndOkKeepsIt) {
  {
    Editor e;
    // The snapshot is compared byte for byte after reject, so every change below must be undone,
    // including the cut rows.
    auto before = std::make_unique<T_ResponseBlock>(e.table.block());
    e.d->simulationBox()->setCurrentIndex(1);
    e.d->waitField()->setValue(900);
    e.m().setData(e.At(1, rcCa), "9");
    e.Select(1, 2);
    e.d->Cut();
    e.d->reject();
    EXPECT_EQ(std::memcmp(&e.table.block(), before.get(), sizeof *before), 0);
    EXPECT_EQ(e.m().data(e.At(1, rcCa)).toString(), "1");
  }
  {
    Editor e;
    e.d->simulationBox()->setCurrentIndex(1);
    e.d->waitField()->setValue(900);
    e.m().setData(e.At(1, rcCa), "9");
    // Accept stores the current cell: row 7 of the tests is stored as 0-based row 6.
    e.d->table()->setCurrentIndex(e.At(7, rcRetOa));
    e.d->accept();
    const T_ResponseBlock& b = e.table.block();
    EXPECT_EQ(b.simulation, 1);
    EXPECT_EQ(b.wait, 900);
    EXPECT_EQ(b.rows[0].ca, 9u);
    EXPECT_EQ(b.activeRow, 6);
    EXPECT_EQ(b.activeCol, int(rcRetOa));
  }
  // The editor opens on the stored switch, wait and cell.
  Editor e;
  // The first test editor wrote nothing back, so these show the block's values of 0 and 200.
  EXPECT_EQ(e.d->simulationBox()->currentIndex(), 0);
  EXPECT_EQ(e.d->waitField()->value(), 200);
}

TEST(TfmRm, LoadSaveAndTheReturnTypeColumnLeadsToTheNextRow) {
  Editor e;
  const QString path = e.tmp.filePath("t.rsp");
  e.d->simulationBox()->setCurrentIndex(1);
  ASSERT_TRUE(e.d->SaveFile(path));
  ResponseTable other;
  // A separate ResponseTable reads the file back, showing that the save carries both the switch
  // and the rows.
  ASSERT_TRUE(other.LoadResponseFile(e.st.av, path));
  EXPECT_EQ(other.block().simulation, 1);
  EXPECT_EQ(other.row(5).oa, 105u);
  e.table.Reset();
  e.d->simulationBox()->setCurrentIndex(0);
  // Loading through the dialog updates both the switch and the cells, not just the table.
  ASSERT_TRUE(e.d->LoadFile(path));
  EXPECT_EQ(e.d->simulationBox()->currentIndex(), 1);
  EXPECT_EQ(e.m().data(e.At(5, rcOa)).toString(), "105");

  e.d->table()->setCurrentIndex(e.At(3, rcRetType));
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(e.d->table(), &tab);
  // Tab from the return type column wraps to column rcCa of the next row.
  EXPECT_EQ(e.d->table()->currentIndex(), e.At(4, rcCa));
}

TEST(TfmRm, CaptionsInGerman) {
  // Language 0 gives the German captions, while the fixture's default of 1 gives the English ones.
  Editor e(0);
  EXPECT_EQ(e.d->windowTitle(), "Befehlsantworttabelle");
  EXPECT_EQ(e.d->simulationBox()->count(), 2);
  EXPECT_EQ(e.m().headerData(rcRetOa, Qt::Horizontal).toString(), "RM-Objekt");
}

}  // namespace

}  // namespace telebench
