// The send telegram set editor and the send list editor, offscreen: the
// fields each type shows, entries they refuse, the pick list from type,
// cause and address fields, the single-set file, the list's cells, the
// clipboard, and the main window's side: one editor at a time, F12, the
// send items' captions and shortcuts.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "app/MainCommands.h"
#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "core/Text.h"
#include "config/TextTable.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"
#include "decode/Catalogue.h"
#include "send/Build.h"
#include "send/ListRows.h"
#include "send/SendValue.h"
#include "send/Sender.h"
#include "send/SetFile.h"
#include "support/Aufzeichner.h"
#include "support/WidgetApp.h"
#include "ui/TfmMain.h"
#include "ui/TfmSeLi.h"
#include "ui/TfmSeTe.h"
#include "ui/TfmTyp.h"

namespace telebench {

namespace {

// A station with the shipped English texts, a data directory and a sender.
struct Bench {
  // The temporary directory serves as the station's data directory and is removed with the bench.
  // It is declared first, so it outlives every member below it.
  QTemporaryDir tmp;
  Station st;
  AufzeichnungsAnzeige display;
  // Declared last, so it is destroyed first, before the station and display it was built from.
  std::unique_ptr<Sender> sender;

  // The order matters: ProgDir must be set before LoadTextTable reads the shipped texts from it.
  // The language is set to the same number that was loaded. DataDir is set before
  // RebuildAddressFormats and before the sender is built from the station.
  Bench() {
    WidgetApp();
    st.display = &display;
    // Both directories end in a slash.
    st.av.files.ProgDir = QStringLiteral(TELEBENCH_RESOURCES) + u'/';
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void, and a constructor is not one.
    EXPECT_TRUE(LoadTextTable(st.av, 1, &display));
    st.av.texts.Sprache = 1;
    st.av.files.DataDir = tmp.path() + u'/';
    RebuildAddressFormats(st.av);
    // The clock lambda returns the same millisecond count on every call, so any time the sender
    // takes from it is identical in every run.
    sender = std::make_unique<Sender>(st, [] { return int64_t(1710498030456); });
  }
  T_AllgVar& av() { return st.av; }
  // Builds a path inside the temporary data directory. The name is not checked for existence.
  QString Path(const QString& name) const { return tmp.path() + u'/' + name; }
};

// findChild searches all descendants by object name. A missing control throws with its name, so a
// renamed control fails the test with a readable message instead of a null dereference.
template <typename T>
T* Child(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(QString::fromLatin1(name));
  if (!c) throw std::runtime_error(std::string("no control ") + name);
  return c;
}

// Visible to the user: the control and every parent up to the window.
bool Shown(QWidget& window, const char* name) { return Child<QWidget>(window, name)->isVisibleTo(&window); }

// Returns the text of the first label whose buddy is the named field. "<no label>" makes a
// comparison fail visibly instead of matching an empty text.
QString LabelOf(QWidget& w, const char* name) {
  QWidget* field = Child<QWidget>(w, name);
  for (QLabel* l : w.findChildren<QLabel*>())
    if (l->buddy() == field) return l->text();
  return QStringLiteral("<no label>");
}

// Selects the type by its item data, not its row, so the order of items in the type box does not
// matter.
void ChooseType(TfmSeTe& e, int typ) {
  auto* cb = Child<QComboBox>(e, "cbTyp");
  const int at = cb->findData(typ);
  // A fatal assertion here returns only from this helper. The calling test goes on with whatever
  // type was selected before.
  ASSERT_GE(at, 0) << typ;
  cb->setCurrentIndex(at);
}

// Picks the item of the pick list that holds `value`.
std::function<int(TfmTyp&)> PickItem(int value) {
  // The line for a value may have two forms: " 45=..." or, after trimming, "45 ...". For example,
  // value 7 matches " 7=x" and "7 x" but not "70 x". The first matching line is selected. The
  // result is Accepted only if Nehmen() reports success, and Rejected when no line matches.
  return [value](TfmTyp& d) {
    for (int i = 0; i < d.zeilen(); ++i)
      if (d.zeile(i).startsWith(QStringLiteral(" %1=").arg(value)) ||
          d.zeile(i).trimmed().startsWith(QString::number(value) + u' ')) {
        d.liste()->setCurrentIndex(d.liste()->model()->index(i, 0));
        return d.Nehmen() ? int(QDialog::Accepted) : int(QDialog::Rejected);
      }
    return int(QDialog::Rejected);
  };
}

// ---------------------------------------------------------------- set editor

TEST(SetEditor, FieldsFollowTheType) {
  Bench b;
  TfmSeTe e(b.st, *b.sender, 1);
  e.show();
  // Every control in shown must be visible and every one in hidden must not be. An empty list
  // checks nothing.
  struct Case {
    int typ;
    std::vector<const char*> shown, hidden;
  };
  // All cases run on one editor in this order. Each row therefore also checks that fields from the
  // previous type disappear: rowTime1, shown for 30, must be hidden again for 5.
  const Case cases[] = {
      {1, {"sfData", "chlbQual1", "sfCA", "sfOA", "cbUrs", "chlbTestNeg"}, {"rowTime1", "rowDate1", "sfQualNr", "chbTrans", "edRaw"}},
      {30, {"sfData", "chlbQual1", "rowTime1", "rowDate1"}, {"rowTime2", "sfElapsed"}},
      {5, {"chbTrans", "sfData", "chlbQual2"}, {"rowTime1"}},
      {15, {"chlbQual3", "sfQualNr"}, {"chlbQual1"}},
      {38, {"chlbQual4", "sfElapsed", "rowTime1", "rowDate1"}, {"sfQualNr"}},
      {45, {"sfData", "chlbQual5", "sfQualNr"}, {"rowTime1"}},
      {63, {"sfData", "chlbQual5", "sfQualNr", "rowTime1", "rowDate1"}, {}},
      {101, {"cbQual101"}, {"sfQualNr"}},
      {112, {"chlbQual8", "sfQualNr"}, {}},
      {120, {"cbFile"}, {}},
      {126, {"lbDir"}, {"edRaw"}},
      {127, {"rowTime1", "rowDate1", "rowTime2", "rowDate2"}, {}},
      {128, {"sfBez", "sfAnzT"}, {"sfCA", "sfOA", "cbUrs", "sfHerk", "sfData"}},
      {131, {"edRaw", "sfCA"}, {"cbData"}},
      {132, {"edRaw"}, {}},
      {133, {"cbData"}, {"edRaw"}},
  };
  // The type and control name are streamed into each failure message to identify the failing pair.
  for (const Case& c : cases) {
    ChooseType(e, c.typ);
    for (const char* n : c.shown) EXPECT_TRUE(Shown(e, n)) << c.typ << " " << n;
    for (const char* n : c.hidden) EXPECT_FALSE(Shown(e, n)) << c.typ << " " << n;
  }
  // The numeric qualifier takes the range of its kind.
  ChooseType(e, 45);
  // The maximum is read right after each type change, so it must follow the type: 45 gives 31, 48
  // gives 127, and 110 gives 63.
  EXPECT_EQ(Child<QSpinBox>(e, "sfQualNr")->maximum(), 31);
  ChooseType(e, 48);
  EXPECT_EQ(Child<QSpinBox>(e, "sfQualNr")->maximum(), 127);
  ChooseType(e, 110);
  EXPECT_EQ(Child<QSpinBox>(e, "sfQualNr")->maximum(), 63);
  // Type 127 labels its two time tags as start and end; the value's label
  // follows the type's position in the type box.
  ChooseType(e, 127);
  EXPECT_EQ(LabelOf(e, "rowTime1"), b.av().GetText(kTxtTimeTag1Time));
  // rowDate2 must carry the text three ids after the one on rowTime1.
  EXPECT_EQ(LabelOf(e, "rowDate2"), b.av().GetText(kTxtTimeTag1Time + 3));
  ChooseType(e, 30);
  EXPECT_EQ(LabelOf(e, "rowTime1"), b.av().GetText(kTxtLabelTime));
  // Subtracting one makes PickPos position 1 map to kTxtValueLabelFirst itself.
  EXPECT_EQ(LabelOf(e, "rowValue"), b.av().GetText(kTxtValueLabelPrefix) +
                                        b.av().GetText(kTxtValueLabelFirst + PickPos(b.av().texts, 30) - 1));
}

TEST(SetEditor, SwitchingToRawBytesStartsFromWhatTheOldTypeSends) {
  // The set is stored before the editor is built, so the editor starts from these header fields.
  Bench b;
  T_SendSet s = b.sender->set(1);
  s.h.typ = 45;
  s.h.cot = 6;
  s.h.ca = 1;
  s.h.oa = 0x010203;
  s.h.value = 1;
  b.sender->StoreSendTelegram(1, s);
  TfmSeTe e(b.st, *b.sender, 1);
  // Switching the type to 131 fills the raw field from what type 45 would have sent. The type 45
  // appears as 2D, and the object address 0x010203 appears low byte first as 03 02 01.
  ChooseType(e, 131);
  // The single command without its 6 APCI octets.
  EXPECT_EQ(Child<QPlainTextEdit>(e, "edRaw")->toPlainText(), "2D 01 06 00 01 00 03 02 01 01");
  // Storing keeps the ten octets shown, so rawCount is 10.
  ASSERT_TRUE(e.Store());
  EXPECT_EQ(b.sender->set(1).h.typ, 131);
  EXPECT_EQ(b.sender->set(1).rawCount, 10);

  // Typed hex: blanks close a single digit; two digits make a byte.
  Child<QPlainTextEdit>(e, "edRaw")->setPlainText("1 2 3");
  ASSERT_TRUE(e.Store());
  EXPECT_EQ(b.sender->set(1).rawCount, 3);
  EXPECT_EQ(b.sender->set(1).raw[2], 3);
}

TEST(SetEditor, FieldsGoIntoTheStoredSet) {
  Bench b;
  TfmSeTe e(b.st, *b.sender, 2);
  ChooseType(e, 36);
  Child<QLineEdit>(e, "sfBez")->setText("Feeder 7");
  // This assumes the trigger box lists its items in the order of the trigger enum.
  Child<QComboBox>(e, "cbAusl")->setCurrentIndex(trCycle);
  Child<QSpinBox>(e, "sfAuslPar")->setValue(15);
  Child<QSpinBox>(e, "sfAnzT")->setValue(3);
  Child<QSpinBox>(e, "sfWZt")->setValue(1000);
  // The send field's 2 is stored as endCode 4, so this field is not copied one to one.
  Child<QSpinBox>(e, "sfSend")->setValue(2);
  Child<QSpinBox>(e, "sfHerk")->setValue(9);
  Child<QLineEdit>(e, "sfCA")->setText("513");
  Child<QLineEdit>(e, "sfOA")->setText("4000");
  auto* value = Child<ValueField>(e, "sfData");
  // The value field wraps a line edit. The comma in "12,5" reads as a decimal separator, giving
  // 12.5.
  value->findChild<QLineEdit*>()->setText("12,5");
  auto* q = Child<CheckList>(e, "chlbQual2");
  q->setOn(0, true);  // IV
  // Item 4 sets bit 0 and item 0 sets bit 7, so the qualifier becomes 0x80 | 0x01 = 0x81.
  q->setOn(4, true);  // OV is bit 0
  Child<QTimeEdit>(e, "edZeit1")->setTime(QTime(8, 9, 10));
  Child<QSpinBox>(e, "sfMs1")->setValue(11);
  Child<QDateEdit>(e, "edDatum1")->setDate(QDate(2024, 6, 30));
  // All fields are read only on Store. Nothing above changes the sender's set before this call.
  ASSERT_TRUE(e.Store());

  const T_SendSet& s = b.sender->set(2);
  EXPECT_EQ(s.h.name.str(), "Feeder 7");
  EXPECT_EQ(s.h.trigger, trCycle);
  EXPECT_EQ(s.h.trigMinute, 15);
  EXPECT_EQ(s.h.count, 3);
  EXPECT_EQ(s.h.wait, 1000);
  EXPECT_EQ(s.h.endCode, 4);
  EXPECT_EQ(s.h.ori, 9);
  EXPECT_EQ(s.h.ca, 513u);
  EXPECT_EQ(s.h.oa, 4000u);
  EXPECT_EQ(ValueAsFloat(s.h.value), 12.5f);
  EXPECT_EQ(s.h.qual, 0x81);
  EXPECT_EQ(s.h.ms1, 11);
  EXPECT_EQ(s.h.state, rsIdle);
  // The successful Store also marks the sender as changed.
  EXPECT_TRUE(b.sender->changed());
  // The time tag sent: 08:09:10.011 on 2024-06-30.
  uint8_t tag[7];
  BildeZeit(tag, true, s.h.time1, s.h.ms1, 0, 0);
  // The first two octets hold seconds and milliseconds together, low byte first: 10 s 11 ms gives
  // 10011, which is 0x271B. Minute 9 and hour 8 follow.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(tag), 7).toHex(' '), "1b 27 09 08 1e 06 18");
}

TEST(SetEditor, EntriesThatDoNotReadAreRefused) {
  Bench b;
  // A copy taken before any attempt, compared byte for byte after each refused Store.
  const T_SendSet before = b.sender->set(1);
  struct Case {
    const char* field;
    const char* text;
  };
  // A single point is 0 or 1; addresses must read in the address structure.
  for (const Case& c : {Case{"sfData", "7"}, Case{"sfCA", "abc"}, Case{"sfCA", "70000"}, Case{"sfOA", "1.2.3.4"}}) {
    TfmSeTe e(b.st, *b.sender, 1);
    e.show();
    ChooseType(e, 1);
    QWidget* field = Child<QWidget>(e, c.field);
    // The field may itself be a line edit (sfCA, sfOA) or contain one (the value field).
    QLineEdit* edit = qobject_cast<QLineEdit*>(field) ? static_cast<QLineEdit*>(field) : field->findChild<QLineEdit*>();
    edit->setText(QString::fromLatin1(c.text));
    EXPECT_FALSE(e.Store()) << c.field << " " << c.text;
    // A refused field is flagged with the "fehler" property, and focus moves onto it or into it.
    EXPECT_TRUE(field->property("fehler").toBool()) << c.field;
    EXPECT_TRUE(e.focusWidget() == field || field->isAncestorOf(e.focusWidget())) << c.field;
    EXPECT_EQ(std::memcmp(&b.sender->set(1), &before, sizeof before), 0) << c.field;
  }
  // A cause the type does not admit (it came from a file) is shown but not stored.
  T_SendSet s = b.sender->set(1);
  // Stored straight through the sender, this bypasses the editor's checks on cause and type.
  s.h.typ = 45;
  s.h.cot = 20;
  b.sender->StoreSendTelegram(1, s);
  TfmSeTe f(b.st, *b.sender, 1);
  f.show();
  // The editor still shows the stored cause 20, but Store refuses it and puts focus on the cause
  // box until an admitted cause such as 6 is chosen.
  EXPECT_EQ(Child<QComboBox>(f, "cbUrs")->currentData().toInt(), 20);
  EXPECT_FALSE(f.Store());
  EXPECT_EQ(f.focusWidget(), Child<QComboBox>(f, "cbUrs"));
  Child<QComboBox>(f, "cbUrs")->setCurrentIndex(Child<QComboBox>(f, "cbUrs")->findData(6));
  EXPECT_TRUE(f.Store());
  EXPECT_EQ(b.sender->set(1).h.cot, 6);
}

TEST(SetEditor, F12PicksTypeCauseAndAddresses) {
  Bench b;
  // Each text list holds one entry, and anz is set to match, so the address pick lists have
  // exactly one line.
  b.av().addresses.objTexts.a = {T_Element{5, 0, 300, QStringLiteral("Breaker")}};
  b.av().addresses.objTexts.anz = 1;
  b.av().addresses.stationTexts.a = {T_Element{0, 0, 5, QStringLiteral("South")}};
  b.av().addresses.stationTexts.anz = 1;
  TfmSeTe e(b.st, *b.sender, 1);
  e.show();
  // F12 goes to the focused control, so focus is set first.
  auto press = [&](const char* field) {
    QWidget* w = Child<QWidget>(e, field);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_F12);
  };
  // runPick receives the pick dialog and returns its result in place of running it interactively.
  e.runPick = PickItem(45);
  press("cbTyp");
  EXPECT_EQ(Child<QComboBox>(e, "cbTyp")->currentData().toInt(), 45);
  EXPECT_TRUE(Shown(e, "chlbQual5"));
  e.runPick = PickItem(7);
  press("cbUrs");
  EXPECT_EQ(Child<QComboBox>(e, "cbUrs")->currentData().toInt(), 7);
  // Accepts only when the list has exactly one line, so the test fails if an address pick shows
  // more than the single entry given above.
  e.runPick = [](TfmTyp& d) {
    if (d.zeilen() != 1) return int(QDialog::Rejected);
    d.liste()->setCurrentIndex(d.liste()->model()->index(0, 0));
    return d.Nehmen() ? int(QDialog::Accepted) : int(QDialog::Rejected);
  };
  press("sfCA");
  // Compared after trimming, so only the leading and trailing blanks of the formatted address may
  // differ.
  EXPECT_EQ(Child<QLineEdit>(e, "sfCA")->text(), AdrFormat(b.av(), AdrKind::Common, 5).trimmed());
  press("sfOA");
  EXPECT_EQ(Child<QLineEdit>(e, "sfOA")->text(), AdrFormat(b.av(), AdrKind::Object, 300).trimmed());
  ASSERT_TRUE(e.Store());
  EXPECT_EQ(b.sender->set(1).h.typ, 45);
  EXPECT_EQ(b.sender->set(1).h.cot, 7);
  EXPECT_EQ(b.sender->set(1).h.ca, 5u);
  EXPECT_EQ(b.sender->set(1).h.oa, 300u);
}

TEST(SetEditor, SingleSetFileFromThePopUp) {
  Bench b;
  TfmSeTe e(b.st, *b.sender, 4);
  ChooseType(e, 31);
  Child<QLineEdit>(e, "sfOA")->setText("77");
  const QString path = b.Path("four.set");
  // SaveFile writes the editor's unsaved copy.
  ASSERT_TRUE(e.SaveFile(path));
  // The file holds the editor's copy; nothing is stored before OK.
  T_SendSet read = DefaultSet(b.av(), 1);
  ASSERT_EQ(LoadSendTelegramText(b.av(), path, read), SetLoadResult::Ok);
  EXPECT_EQ(read.h.typ, 31);
  EXPECT_EQ(read.h.oa, 77u);
  // Set 4 in the sender still has its object address 0, because no Store was made.
  EXPECT_EQ(b.sender->set(4).h.oa, 0u);

  TfmSeTe f(b.st, *b.sender, 5);
  ASSERT_TRUE(f.LoadFile(path));
  EXPECT_EQ(Child<QComboBox>(f, "cbTyp")->currentData().toInt(), 31);
  EXPECT_EQ(Child<QLineEdit>(f, "sfOA")->text(), "77");
  // A missing file returns false and leaves the fields as they were.
  EXPECT_FALSE(f.LoadFile(b.Path("missing.set")));
  EXPECT_EQ(Child<QLineEdit>(f, "sfOA")->text(), "77");
}

// ---------------------------------------------------------------- list editor

TEST(ListEditor, CellsTakeWhatReadsAndRefuseTheRest) {
  Bench b;
  TfmSeLi e(b.st, *b.sender, 3);
  SendListModel& m = e.model();
  // The test counts rows from one, while model indexes count from zero.
  const auto cell = [&](int row, int col) { return m.index(row - 1, col); };
  EXPECT_EQ(m.rowCount(), kRows);

  // The active column takes a check state, not text.
  EXPECT_TRUE(m.setData(cell(1, SendListModel::cActive), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(m.setData(cell(1, SendListModel::cOa), "100"));
  EXPECT_TRUE(m.setData(cell(1, SendListModel::cType), "13"));
  EXPECT_TRUE(m.setData(cell(1, SendListModel::cValue), "2,5"));
  EXPECT_EQ(ValueAsFloat(m.list().rows[0].value), 2.5f);
  EXPECT_TRUE(m.setData(cell(1, SendListModel::cQualifier), "128"));
  EXPECT_EQ(m.list().rows[0].qual, 128);
  // Refused entries include type 200, 22 or 0, and cause 6 with type 13 set. Originator 256 is
  // refused, and so is object address 16777216, which is 2^24, one past the largest 24-bit value.
  // Each refusal must come from both Accepts and setData, and the row must stay byte-identical.
  for (const auto& [col, text] : std::vector<std::pair<int, QString>>{{SendListModel::cType, "200"},
                                                                      {SendListModel::cType, "22"},
                                                                      {SendListModel::cType, "0"},
                                                                      {SendListModel::cCause, "6"},
                                                                      {SendListModel::cCause, "0"},
                                                                      {SendListModel::cOriginator, "256"},
                                                                      {SendListModel::cValue, "x"},
                                                                      {SendListModel::cQualifier, "300"},
                                                                      {SendListModel::cOa, "16777216"}}) {
    const T_ListRow r = m.list().rows[0];
    EXPECT_FALSE(m.Accepts(cell(1, col), text)) << col << " " << text.toStdString();
    EXPECT_FALSE(m.setData(cell(1, col), text)) << col << " " << text.toStdString();
    EXPECT_EQ(std::memcmp(&r, &m.list().rows[0], sizeof r), 0);
  }
  // A new type adapts the value and takes an admissible cause.
  ASSERT_TRUE(m.setData(cell(1, SendListModel::cType), "45"));
  EXPECT_EQ(m.list().rows[0].cot, CauseForType(b.av(), 45, 3));
  EXPECT_TRUE(CauseFits(b.av(), 45, m.list().rows[0].cot));
  EXPECT_EQ(m.data(cell(1, SendListModel::cValue), Qt::DisplayRole).toString(),
            ValueText(b.av(), 45, m.list().rows[0].value));
  EXPECT_EQ(e.countsText(), FormatText(b.av().GetText(kTxtListCounts), {"1", "1"}));

  // Without option 8 the common address column is the list's own.
  EXPECT_TRUE(m.setData(cell(5, SendListModel::cCa), "9"));
  EXPECT_EQ(m.list().h.ca, 9u);
  EXPECT_EQ(m.data(cell(2000, SendListModel::cCa), Qt::DisplayRole).toString(), "9");
  // With option 8 on, the same column writes row 5's side entry, index 4, and leaves the header at
  // 9.
  b.av().files.paramRec.options[8] = 1;
  EXPECT_TRUE(m.setData(cell(5, SendListModel::cCa), "11"));
  EXPECT_EQ(m.sides()[4].ca, 11);
  EXPECT_EQ(m.list().h.ca, 9u);
}

TEST(ListEditor, MovingRightFromTheLastColumnGoesOnInTheNextRow) {
  Bench b;
  TfmSeLi e(b.st, *b.sender, 1);
  e.show();
  SendListView& t = e.table();
  // Row index 4 is row 5 in the list. After Right, the cursor must be on the next row's active
  // column.
  t.setCurrentIndex(e.model().index(4, SendListModel::cQualifier));
  t.setFocus();
  QTest::keyClick(&t, Qt::Key_Right);
  EXPECT_EQ(t.currentIndex().row(), 5);
  EXPECT_EQ(t.currentIndex().column(), SendListModel::cActive);
}

TEST(ListEditor, ClipboardCutCopyPaste) {
  Bench b;
  QClipboard* clip = QGuiApplication::clipboard();
  TfmSeLi e(b.st, *b.sender, 2);
  e.show();
  SendListModel& m = e.model();
  // The field separator comes from the loaded texts, so every clipboard line is built with it.
  const QChar tz = b.av().texts.tz;
  // Fields are joined by the separator, and one more separator ends the line.
  auto line = [&](QStringList f) { return f.join(tz) + tz; };

  // Four fields per line: common address, object address, type, cause; active, value 0.
  clip->setText(line({"5", "100", "13", "3"}) + "\r\n" + line({"5", "101", "13", "3"}) + "\r\n" + "not a row\r\n");
  e.table().setCurrentIndex(m.index(0, 1));
  e.PasteRows();
  for (int r : {0, 1}) {
    EXPECT_EQ(m.list().rows[r].active, 1);
    EXPECT_EQ(m.list().rows[r].typ, 13);
    EXPECT_EQ(m.list().rows[r].value, 0);
    EXPECT_EQ(m.sides()[size_t(r)].ca, 5);
  }
  EXPECT_EQ(m.list().rows[1].oa, 101u);
  EXPECT_TRUE(IsDefaultRow(m.list().rows[2]));

  // A line of the log's Export view: type 13 with the value 1234 becomes the float 1234.0.
  clip->setText(QStringLiteral("12;0;E1;15.03.2024;10:20:30;456;1;correct;0;0;Name;13;1;3;7;1; ;2000;obj;1234;0;")
                    .replace(u';', tz));
  e.table().setCurrentIndex(m.index(1, 1));
  // Pasting at row 1 inserts the line there. The row with address 101 moves down to index 2, and
  // three rows are active.
  e.PasteRows();
  EXPECT_EQ(m.list().rows[1].typ, 13);
  EXPECT_EQ(m.list().rows[1].oa, 2000u);
  EXPECT_EQ(ValueAsFloat(m.list().rows[1].value), 1234.0f);
  EXPECT_EQ(m.list().rows[2].oa, 101u);  // the rows below moved down
  EXPECT_EQ(m.list().activeCount, 3);

  // Copy and cut take the selected rows; the side entries go with their rows.
  m.sides()[2].ori = 42;
  e.table().selectRow(0);
  e.CopyRows();
  EXPECT_EQ(clip->text(), WriteListRow(b.av(), m.list().rows[0], m.sides()[0]) + "\r\n");
  e.table().selectRow(1);
  // Cutting row 1 removes the pasted 2000 row. Rows below move up, so index 1 holds 101 with
  // originator 42, and the freed last row becomes default.
  e.CutRows();
  EXPECT_TRUE(clip->text().startsWith(line({"1", "1", "2000", "13", "3", "7"})));
  EXPECT_EQ(m.list().rows[1].oa, 101u);
  EXPECT_EQ(m.sides()[1].ori, 42);
  EXPECT_TRUE(IsDefaultRow(m.list().rows[kRows - 1]));
  EXPECT_EQ(m.list().activeCount, 2);

  // OK stores the rows and side entries; Cancel would have left them.
  ASSERT_TRUE(e.Store());
  EXPECT_EQ(b.sender->list(2).rows[1].oa, 101u);
  EXPECT_EQ(b.sender->sides(2)[1].ori, 42);
  EXPECT_EQ(b.sender->list(2).activeCount, 2);
}

TEST(ListEditor, F12PicksIntoTheCell) {
  Bench b;
  TfmSeLi e(b.st, *b.sender, 1);
  e.show();
  e.runPick = PickItem(36);
  // F12 on a type cell writes the picked type into that row. On the cause cell, it writes the
  // cause.
  e.table().setCurrentIndex(e.model().index(0, SendListModel::cType));
  e.table().setFocus();
  QTest::keyClick(&e.table(), Qt::Key_F12);
  EXPECT_EQ(e.model().list().rows[0].typ, 36);
  e.runPick = PickItem(5);
  e.table().setCurrentIndex(e.model().index(0, SendListModel::cCause));
  QTest::keyClick(&e.table(), Qt::Key_F12);
  EXPECT_EQ(e.model().list().rows[0].cot, 5);
}

TEST(ListEditor, LoadAndSaveTheListFile) {
  Bench b;
  TfmSeLi e(b.st, *b.sender, 6);
  // Index 9 is row 10. The file holds the header and rows 1 to 10, so the default rows after the
  // last changed row are not written.
  ASSERT_TRUE(e.model().setData(e.model().index(9, SendListModel::cOa), "55"));
  const QString path = b.Path("six.txt");
  ASSERT_TRUE(e.SaveFile(path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(TextLines(QString::fromUtf8(f.readAll())).size(), 11);  // the header and rows 1 to 10
  TfmSeLi g(b.st, *b.sender, 7);
  // Loading updates both the editor's model and the sender's list 7, with no Store call.
  ASSERT_TRUE(g.LoadFile(path));
  EXPECT_EQ(g.model().list().rows[9].oa, 55u);
  EXPECT_EQ(b.sender->list(7).rows[9].oa, 55u);
}

// ---------------------------------------------------------------- main window

struct Window {
  QTemporaryDir base;
  AufzeichnungsAnzeige display;
  std::unique_ptr<StationRuntime> runtime;
  std::unique_ptr<TfmMain> w;

  Window() {
    WidgetApp();
    // HOME points into the temporary directory for the whole process, so settings written during
    // the test stay inside it.
    qputenv("HOME", (base.path() + "/home").toUtf8());
    const QString data = base.path() + "/data/";
    QDir().mkpath(data);
    runtime = std::make_unique<StationRuntime>(display);
    EXPECT_EQ(runtime->UnitStart(QStringLiteral(TELEBENCH_BINARY_DIR "/"), base.path()), -1);
    w = std::make_unique<TfmMain>(*runtime);
    // A command line naming the data directory and "offline", so send starts are refused further
    // down.
    const KommandoZeile k = Kommandozeile(QStringList{data, "offline"}, runtime->station().av, &DirectoryWritable);
    runtime->Start(k, false);
    w->Started();
  }
  // The window is destroyed before the runtime it was built from. Member order would give the
  // same, and the resets make it explicit.
  ~Window() {
    w.reset();
    runtime.reset();
  }
  // Looks up an action by object name and returns null if there is none.
  QAction* action(const QString& name) { return w->findChild<QAction*>(name); }
};

TEST(SendMenus, CaptionsShortcutsAndTheEditors) {
  Window u;
  T_AllgVar& av = u.runtime->station().av;
  Sender& sender = u.runtime->sender();
  // Number, trigger and name; an edit item adds "...".
  T_SendSet s = sender.set(5);
  s.h.trigger = trCycle;
  s.h.trigMinute = 15;
  s.h.name.set(QStringLiteral("Meter"));
  sender.StoreSendTelegram(5, s);
  // aboutToShow is emitted directly to rebuild the captions without opening the menu.
  u.w->findChild<QMenu*>("mSeTe")->aboutToShow();
  // The caption is the number, the trigger mark, the minute, two blanks and the name. For example:
  // "5", the cycle mark, "15  Meter".
  EXPECT_EQ(u.action("aSeTe5")->text(), "5" + av.GetText(kTxtTriggerMark + trCycle) + "15  Meter");
  EXPECT_EQ(u.action("aPaTe5")->text(), "5" + av.GetText(kTxtTriggerMark + trCycle) + "15  Meter...");
  EXPECT_TRUE(u.action("aSeTe5")->isEnabled());
  EXPECT_FALSE(u.action("miSeStop")->isEnabled());
  // Offline a start is refused with a message; a pending start shows " *".
  u.action("aSeTe5")->trigger();
  EXPECT_EQ(u.display.meldungen.last(), av.GetText(kTxtRefusedOffline));
  // A pending state is set by hand. After the menu rebuilds, the caption starts with "5 *" and
  // Stop becomes enabled.
  sender.set(5).h.state = rsSendNow;
  u.w->findChild<QMenu*>("mSenden")->aboutToShow();
  EXPECT_TRUE(u.action("aSeTe5")->text().startsWith("5 *"));
  EXPECT_TRUE(u.action("miSeStop")->isEnabled());
  u.action("miSeStop")->trigger();
  EXPECT_FALSE(sender.Running());

  // Shortcuts as the options say: option 5 off takes Alt+F5 away.
  av.files.paramRec.options[5] = 1;
  av.files.paramRec.options[6] = 1;
  u.w->AssignShortcuts();
  EXPECT_EQ(u.action("aSeTe5")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F5));
  EXPECT_EQ(u.action("aPaLi12")->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F12));
  av.files.paramRec.options[5] = 0;
  u.w->AssignShortcuts();
  EXPECT_TRUE(u.action("aSeTe5")->shortcut().isEmpty());

  // One editor at a time; while it is open F12 belongs to it.
  u.action("aAFilter")->setShortcut(QKeySequence(Qt::Key_F12));
  u.action("aPaTe3")->trigger();
  TfmSeTe* set = u.w->setEditor();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->setNumber(), 3);
  EXPECT_TRUE(u.action("aAFilter")->shortcut().isEmpty());
  // With the set editor open, the list item opens no second editor.
  u.action("aPaLi4")->trigger();  // brings the set editor to the front
  EXPECT_EQ(u.w->listEditor(), nullptr);
  EXPECT_EQ(u.w->setEditor(), set);
  set->reject();
  QCoreApplication::processEvents();
  // The DeferredDelete events are dispatched explicitly, because no event loop runs here, so an
  // editor scheduled for deletion is gone before the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(u.w->setEditor(), nullptr);
  EXPECT_EQ(u.action("aAFilter")->shortcut(), QKeySequence(Qt::Key_F12));

  // The same checks, starting from the list editor.
  u.action("aPaLi4")->trigger();
  ASSERT_NE(u.w->listEditor(), nullptr);
  EXPECT_EQ(u.w->listEditor()->listNumber(), 4);
  EXPECT_TRUE(u.action("aAFilter")->shortcut().isEmpty());
  u.action("aPaTe2")->trigger();  // brings the list editor to the front
  EXPECT_EQ(u.w->setEditor(), nullptr);
  EXPECT_EQ(u.w->listEditor()->listNumber(), 4);
  u.w->listEditor()->reject();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(u.w->listEditor(), nullptr);
  EXPECT_EQ(u.action("aAFilter")->shortcut(), QKeySequence(Qt::Key_F12));
}

}  // namespace

}  // namespace telebench
