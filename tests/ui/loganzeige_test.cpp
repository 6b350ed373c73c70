// The telegram area on the offscreen platform: paging through a log built
// with the station's own store, the mode line, the empty log, paging inside
// one large ASDU, and the online display's per-tick drawing, scrolling and
// full redraws.
#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QDir>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "support/WidgetApp.h"

#include <cstring>
#include <memory>
#include <vector>

#include "app/StationRuntime.h"
#include "config/Farbpalette.h"
#include "config/Settings.h"
#include "decode/ObjectTexts.h"
#include "core/Meldung.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "decode/LineGenerator.h"
#include "log/FilterDecision.h"
#include "log/LogFind.h"
#include "log/LogReader.h"
#include "log/LogStore.h"
#include "support/Aufzeichner.h"
#include "ui/LogView.h"

namespace telebench {

namespace {

QApplication& App() { return WidgetApp(); }

T_Telegramm Leer() {
  T_Telegramm te;
  std::memset(&te, 0, sizeof te);
  return te;
}

// A good I frame: type 9 (measured value, normalised) with n objects, SQ = 0.
T_Telegramm Messwerte(int n, int ioa = 100) {
  T_Telegramm te = Leer();
  te.ta = taI;
  te.ek = ekE1;
  te.stat = stOk;
  const int lg = 12 + 6 * n;
  te.lg = int16_t(lg);
  te.b[0] = 0x68;
  te.b[1] = uint8_t(lg - 2);
  te.b[6] = 9;
  te.b[7] = uint8_t(n);
  te.b[8] = 3;
  te.b[10] = 1;
  for (int j = 0; j < n; ++j) {
    uint8_t* o = te.b + 12 + 6 * j;
    o[0] = uint8_t(ioa + j);
    o[3] = uint8_t(j);
    o[4] = 0x10;
  }
  return te;
}

// Single points (type 1) with SQ = 1: n objects at consecutive addresses.
T_Telegramm Einzelmeldungen(int n) {
  T_Telegramm te = Leer();
  te.ta = taI;
  te.ek = ekE2;
  te.stat = stOk;
  const int lg = 15 + n;
  te.lg = int16_t(lg);
  te.b[0] = 0x68;
  te.b[1] = uint8_t(lg - 2);
  te.b[6] = 1;
  te.b[7] = uint8_t(0x80 | n);
  te.b[8] = 20;
  te.b[10] = 1;
  te.b[12] = 1;
  for (int j = 0; j < n; ++j) te.b[15 + j] = uint8_t(j & 1);
  return te;
}

// Measured value, short float with CP56 time tag (type 36), one object;
// `minute` is the minute octet of the time tag.
T_Telegramm GleitkommaMitZeit(uint8_t minute) {
  T_Telegramm te = Leer();
  te.ta = taI;
  te.ek = ekE1;
  te.stat = stOk;
  const int lg = 12 + 3 + 12;
  te.lg = int16_t(lg);
  te.b[0] = 0x68;
  te.b[1] = uint8_t(lg - 2);
  te.b[6] = 36;
  te.b[7] = 1;
  te.b[8] = 3;
  te.b[10] = 1;
  te.b[12] = 100;
  te.b[15 + 5 + 2] = minute;  // behind value, QDS and the two millisecond octets
  return te;
}

T_Telegramm SRahmen() {
  T_Telegramm te = Leer();
  te.ta = taS;
  te.ek = ekS1;
  te.stat = stOk;
  te.lg = 6;
  te.b[0] = 0x68;
  te.b[1] = 4;
  te.b[2] = 1;
  return te;
}

// A measured value (type 9) or a single point (type 1), one object at a
// three-octet address.
T_Telegramm EinObjekt(uint8_t typ, uint32_t ioa) {
  T_Telegramm te = Leer();
  te.ta = taI;
  te.ek = ekE1;
  te.stat = stOk;
  const int lg = 12 + 3 + (typ == 9 ? 3 : 1);
  te.lg = int16_t(lg);
  te.b[0] = 0x68;
  te.b[1] = uint8_t(lg - 2);
  te.b[6] = typ;
  te.b[7] = 1;
  te.b[8] = 3;
  te.b[10] = 1;
  te.b[12] = uint8_t(ioa);
  te.b[13] = uint8_t(ioa >> 8);
  te.b[14] = uint8_t(ioa >> 16);
  return te;
}

// The output filter on, passing type identification `typ` only.
void NurTyp(T_AllgVar& av, int32_t typ) {
  T_FilterEx& f = av.log.afi;
  FilterPrepare(f, av);
  for (int i = 0; i < f.anzvb; ++i) {
    if (f.vg[i].id != fcType) continue;
    f.vg[i].ae = 1;
    f.vg[i].w1 = typ;
    f.vg[i].bis = 0;
  }
  FilterPrepare(f, av);
  f.ein = true;
}

// A running station in a temporary data directory, ticked by hand, with the
// telegram area of a fixed size.
class Anzeige : public ::testing::Test {
 protected:
  QTemporaryDir basis;
  AufzeichnungsAnzeige meldungen;
  std::unique_ptr<StationRuntime> lauf;
  std::unique_ptr<LogView> ansicht;
  std::vector<bool> gewechselt;

  void SetUp() override {
    App();
    ASSERT_TRUE(basis.isValid());
    qputenv("HOME", (basis.path() + "/home").toUtf8());
    QDir().mkpath(basis.path() + "/data");
    lauf = std::make_unique<StationRuntime>(meldungen);
    ASSERT_EQ(lauf->UnitStart(QStringLiteral(TELEBENCH_BINARY_DIR "/"), basis.path()), -1);
    const KommandoZeile k =
        Kommandozeile({basis.path() + "/data", "offline"}, lauf->station().av, &DirectoryWritable);
    ASSERT_TRUE(k.fehler.isEmpty());
    lauf->Start(k, false);
    ansicht = std::make_unique<LogView>(*lauf);
    ansicht->onDisplayChanged = [this](bool online) { gewechselt.push_back(online); };
    ansicht->resize(900, 600);
    ansicht->show();  // a hidden widget would get its size only when shown
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ansicht.get()));
    ASSERT_EQ(ansicht->image().height(), 600);
  }

  void TearDown() override {
    ansicht.reset();
    lauf.reset();
  }

  T_AllgVar& av() { return lauf->station().av; }
  LogStore& log() { return lauf->log(); }
  void Anhaengen(T_Telegramm te) { log().LogAppend(te); }

  // Lets the queued redraws run.
  void Warten() {
    for (int i = 0; i < 500 && ansicht->redrawPending(); ++i) QTest::qWait(2);
    ASSERT_FALSE(ansicht->redrawPending());
  }
  void Groesse(int b, int h) {
    ansicht->resize(b, h);
    ASSERT_EQ(ansicht->image().size(), QSize(b, h));
  }
  void Taste(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(ansicht.get(), k, m);
    Warten();
  }
  int Scroll() { return ansicht->findChild<QScrollBar*>()->value(); }
  // Lets a search run to its end, slice by slice.
  void SucheAbwarten() {
    for (int i = 0; i < 5000 && ansicht->searching(); ++i) QTest::qWait(1);
    ASSERT_FALSE(ansicht->searching());
    Warten();
  }
  bool AufSeite(int64_t pos) {
    for (const LogView::PagePlace& t : ansicht->page())
      if (t.pos == pos) return true;
    return false;
  }
  // 3000 telegrams over several blocks: even places a measured value at
  // address 100000 + place, odd places a single point at its address.
  void GemischtesLog() {
    log().LogNew();
    for (uint32_t i = 0; i < 3000; ++i) Anhaengen(EinObjekt(i % 2 == 0 ? 9 : 1, 100000 + i));
  }

  // Rows of the back buffer that hold anything but the page background.
  std::vector<bool> Tinte() {
    const QImage& b = ansicht->image();
    const QRgb grund = b.pixel(b.width() / 2, 1);
    std::vector<bool> r(size_t(b.height()), false);
    const int breite = b.width() - ansicht->findChild<QScrollBar*>()->sizeHint().width();
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < breite && !r[size_t(y)]; ++x)
        if (b.pixel(x, y) != grund) r[size_t(y)] = true;
    return r;
  }
  // Bands of consecutive inked rows: (first row, last row).
  std::vector<std::pair<int, int>> Baender() {
    const std::vector<bool> t = Tinte();
    std::vector<std::pair<int, int>> r;
    for (int y = 0; y < int(t.size()); ++y) {
      if (!t[size_t(y)]) continue;
      if (!r.empty() && r.back().second >= y - 2)
        r.back().second = y;
      else
        r.push_back({y, y});
    }
    return r;
  }
};

TEST_F(Anzeige, PagingKeysMoveByFilteredTelegrams) {
  // Every third record is an S frame, hidden while the link column is off.
  constexpr int kAnzahl = 12000;
  for (int i = 0; i < kAnzahl; ++i) Anhaengen(i % 3 == 2 ? SRahmen() : Messwerte(1));
  av().files.paramRec.flag(kFlagLinkColumn) = 0;
  std::vector<int64_t> gezeigt;
  for (int i = 0; i < kAnzahl; ++i)
    if (i % 3 != 2) gezeigt.push_back(i);

  ansicht->SetLogDisplay();
  Warten();
  ASSERT_EQ(ansicht->reader()->Total(), kAnzahl);
  EXPECT_GT(ansicht->currentPosition(), kAnzahl - 100);
  EXPECT_GT(Scroll(), 990);

  Taste(Qt::Key_Home);
  EXPECT_EQ(ansicht->currentPosition(), 0);
  EXPECT_EQ(Scroll(), 0);

  struct Schritt {
    Qt::Key taste;
    Qt::KeyboardModifiers mod;
    size_t ziel;  // index into the shown telegrams
  };
  const Schritt schritte[] = {
      {Qt::Key_PageDown, Qt::NoModifier, 5},
      {Qt::Key_PageDown, Qt::ShiftModifier, 55},
      {Qt::Key_PageDown, Qt::ControlModifier, 555},
      {Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier, 5555},
      {Qt::Key_Down, Qt::NoModifier, 5556},
      {Qt::Key_Up, Qt::NoModifier, 5555},
      {Qt::Key_PageUp, Qt::NoModifier, 5550},
      {Qt::Key_PageUp, Qt::ShiftModifier, 5500},
      {Qt::Key_PageUp, Qt::ControlModifier, 5000},
      {Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier, 0},
  };
  for (const Schritt& s : schritte) {
    Taste(s.taste, s.mod);
    EXPECT_EQ(ansicht->currentPosition(), gezeigt[s.ziel]) << "key " << s.taste << " to shown " << s.ziel;
  }

  // The wheel moves one telegram.
  QWheelEvent rad(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
  QApplication::sendEvent(ansicht.get(), &rad);
  Warten();
  EXPECT_EQ(ansicht->currentPosition(), gezeigt[1]);

  // Up from the first telegram stays on it; End shows the last page.
  Taste(Qt::Key_Home);
  Taste(Qt::Key_Up);
  EXPECT_EQ(ansicht->currentPosition(), 0);
  Taste(Qt::Key_End);
  EXPECT_GT(ansicht->currentPosition(), gezeigt[gezeigt.size() - 20]);
  EXPECT_LE(ansicht->currentPosition(), gezeigt.back());
  EXPECT_EQ(Scroll(), 1000);  // the last page puts the thumb at the bottom

  // Without option 1 the keys do nothing.
  const int64_t vorher = ansicht->currentPosition();
  av().files.paramRec.options[1] = 0;
  Taste(Qt::Key_Home);
  EXPECT_EQ(ansicht->currentPosition(), vorher);
}

TEST_F(Anzeige, EndPageShowsTheLastTelegramAndTheEndLine) {
  for (int i = 0; i < 300; ++i) Anhaengen(Messwerte(1 + i % 4));
  ansicht->SetLogDisplay();
  Warten();
  // The last telegram is on the page and the end line below it: the page
  // was not full.
  const auto b = Baender();
  ASSERT_GE(b.size(), 3u);
  EXPECT_LT(b.back().second, ansicht->height() - ansicht->lineHeight() / 3);
  // A window that grows while showing the end fills its page again from
  // further back, and the thumb stays at the bottom.
  const int64_t erster = ansicht->page().front().pos;
  const int64_t letzter = ansicht->page().back().pos;
  const QSize vorher = ansicht->size();
  ansicht->resize(vorher.width(), vorher.height() + 12 * ansicht->lineHeight());
  Warten();
  EXPECT_LT(ansicht->page().front().pos, erster);
  EXPECT_EQ(ansicht->page().back().pos, letzter);
  EXPECT_EQ(Scroll(), 1000);
  ansicht->resize(vorher);
  Warten();
  ASSERT_EQ(ansicht->page().front().pos, erster);
  // One telegram further back would no longer have fitted.
  Taste(Qt::Key_Up);
  const auto c = Baender();
  EXPECT_GT(c.back().second, b.back().second);
}

TEST_F(Anzeige, ObjectColoursByQualityObjectTextTypeAndCause) {
  // Each case draws one telegram; the backgrounds found at the left edge of
  // its lines tell which colours its lines got.
  LoadObjectTextsFromData(lauf->station(), "200;1-11;Pumpe;\n", QStringLiteral("obj.txt"));
  struct Fall {
    const char* name;
    T_Telegramm te;
    uint8_t flags;        // QualityColourFlags
    uint8_t typHg, ursHg;  // backgrounds of the type and cause tables (0: none)
    std::vector<int> hg;  // palette backgrounds expected besides the page's
  };
  T_Telegramm iv = Messwerte(1);
  iv.b[12 + 5] = 0x80;
  T_Telegramm objText = Messwerte(1, 200);
  T_Telegramm fehler = iv;
  fehler.stat = 27;
  const Fall faelle[] = {
      {"quality IV", iv, 0xFF, 13, 14, {6}},
      {"IV not selected", iv, 0x7F, 13, 0, {13}},
      {"object text before type", objText, 0xFF, 13, 0, {11}},
      {"type before cause", Messwerte(1), 0xFF, 13, 14, {13}},
      {"cause", Messwerte(1), 0xFF, 0, 14, {14}},
      {"nothing", Messwerte(1), 0xFF, 0, 0, {}},
      {"time tag IV", GleitkommaMitZeit(0x80), 0x02, 0, 0, {6}},
      {"time tag IV not selected", GleitkommaMitZeit(0x80), 0xFD, 0, 0, {}},
      {"faulty: fault colour only", fehler, 0xFF, 13, 14, {12}},
  };
  ansicht->SetLogDisplay();
  for (const Fall& f : faelle) {
    log().LogNew();
    av().files.paramRec.colours.QualityColourFlags = f.flags;
    av().view.FltQuaFrb = QualitaetsMaske(f.flags);
    av().view.pft.frb[f.te.typ] = {0, f.typHg};
    av().view.pfu.frb[3] = {0, f.ursHg};
    Anhaengen(f.te);
    ansicht->RequestRedraw(LogView::kHome);
    Warten();
    ASSERT_EQ(ansicht->telegramsOnPage(), 1) << f.name;
    const QImage& b = ansicht->image();
    std::vector<int> gefunden;
    for (int i = 1; i < 20; ++i) {
      if (PaletteColour(i) == PaletteColour(av().files.paramRec.colours.roles[4].hg)) continue;  // the page's
      int zeilen = 0;
      for (int y = 0; y < b.height(); ++y) zeilen += b.pixel(10, y) == PaletteColour(i).rgb();
      if (zeilen >= ansicht->lineHeight()) gefunden.push_back(i);
    }
    EXPECT_EQ(gefunden, f.hg) << f.name;
  }
}

TEST_F(Anzeige, ModeLineNamesDisplayFilterViewTimeAndLink) {
  const std::pair<int, const char*> marken[] = {
      {421, "Log "},   {422, "Onl "},   {1212, "f- "},   {1213, "f+ "},   {409, "V3 "}, {410, "V4 "},
      {411, "V5 "},    {412, "V6 "},    {413, "V7 "},    {407, "z- "},    {408, "z+ "}, {423, "k-"},
      {424, "k+"},
  };
  for (const auto& [n, t] : marken) av().PutText(n, QString::fromLatin1(t));

  struct Fall {
    bool online, afi, lfi;
    int view;
    bool zeit, link;
    const char* zeile;
  };
  const Fall faelle[] = {
      {false, false, false, 3, true, true, "Log f- V3 z+ k+"},
      {false, false, true, 4, true, false, "Log f- V4 z+ k-"},  // the log filter counts only online
      {false, true, false, 5, false, true, "Log f+ V5 z- k+"},
      {true, false, true, 6, false, false, "Onl f+ V6 z- k-"},
      {true, true, false, 7, true, true, "Onl f+ V7 z+ k+"},
      {true, false, false, 3, true, true, "Onl f- V3 z+ k+"},
      {false, true, true, 3, false, true, "Log f+ V3 z- k+"},
  };
  for (const Fall& f : faelle) {
    if (f.online != ansicht->isOnline()) f.online ? ansicht->SetOnlineDisplay() : ansicht->SetLogDisplay();
    av().log.afi.ein = f.afi;
    av().log.lfi.ein = f.lfi;
    av().files.paramRec.logView = f.view;
    av().files.paramRec.flag(kFlagTimeColumn) = f.zeit;
    av().files.paramRec.flag(kFlagLinkColumn) = f.link;
    const QString erwartet = QString::fromLatin1(f.zeile).leftJustified(80);
    EXPECT_EQ(ansicht->ModeLine(), erwartet) << f.zeile;
  }
  Warten();
  EXPECT_EQ(gewechselt, (std::vector<bool>{true, false}));
}

TEST_F(Anzeige, EmptyLogDrawsModeLineAndEndLineOnly) {
  // Whatever the start logged is gone with a new log.
  log().LogNew();
  ansicht->SetLogDisplay();
  Warten();
  EXPECT_EQ(ansicht->reader()->Current().lga, 0);
  EXPECT_EQ(ansicht->telegramsOnPage(), 0);
  EXPECT_EQ(Scroll(), 0);
  const auto b = Baender();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_LT(b[0].second, b[1].first);
  EXPECT_LE(b[1].second, b[1].first + ansicht->lineHeight());

  // Telegrams that are all hidden: still only the end line, position 1000.
  av().files.paramRec.flag(kFlagLinkColumn) = 0;
  for (int i = 0; i < 3; ++i) Anhaengen(SRahmen());
  ansicht->RequestRedraw(LogView::kHome);
  Warten();
  EXPECT_EQ(ansicht->telegramsOnPage(), 0);
  EXPECT_EQ(Scroll(), 1000);
  EXPECT_EQ(Baender().size(), 2u);
}

TEST_F(Anzeige, LargeAsduPagesThroughItsObjects) {
  Groesse(900, 320);
  log().LogNew();
  Anhaengen(Messwerte(1));
  Anhaengen(Messwerte(1));
  Anhaengen(Einzelmeldungen(100));
  Anhaengen(Messwerte(1));
  ansicht->SetLogDisplay();
  Warten();
  Taste(Qt::Key_Home);
  Taste(Qt::Key_Down);
  Taste(Qt::Key_Down);
  ASSERT_EQ(ansicht->currentPosition(), 2);
  ASSERT_EQ(ansicht->telegramsOnPage(), 1);
  ASSERT_LT(ansicht->lastObject(), 100);

  // Down pages through the objects without skipping one, until the last is shown.
  std::vector<int> ersteObjekte{0};
  for (int i = 0; i < 50 && ansicht->lastObject() < 100; ++i) {
    const int bis = ansicht->lastObject();
    Taste(Qt::Key_Down);
    ASSERT_EQ(ansicht->currentPosition(), 2);
    EXPECT_GT(ansicht->firstObject(), ersteObjekte.back());
    EXPECT_LE(ansicht->firstObject(), bis);  // 0-based first <= 1-based last shown before
    ersteObjekte.push_back(ansicht->firstObject());
  }
  EXPECT_EQ(ansicht->lastObject(), 100);
  EXPECT_GE(ersteObjekte.size(), 3u);

  // Up returns towards the first object, and only then leaves the telegram.
  while (ansicht->firstObject() > 0) {
    const int vorher = ansicht->firstObject();
    Taste(Qt::Key_Up);
    ASSERT_EQ(ansicht->currentPosition(), 2);
    ASSERT_LT(ansicht->firstObject(), vorher);
  }
  Taste(Qt::Key_Up);
  EXPECT_EQ(ansicht->currentPosition(), 1);

  // Down over the whole ASDU and once more leaves it.
  Taste(Qt::Key_Down);
  for (int i = 0; i < 50 && ansicht->lastObject() < 100; ++i) Taste(Qt::Key_Down);
  Taste(Qt::Key_Down);
  EXPECT_EQ(ansicht->currentPosition(), 3);
  EXPECT_EQ(ansicht->firstObject(), 0);
}

TEST_F(Anzeige, OnlineDrawsOneTelegramPerTickAndScrolls) {
  ansicht->SetOnlineDisplay();
  ansicht->OnlineTick();  // the pending full redraw
  RecentRing& ring = log().recent();
  EXPECT_EQ(ring.head(), ring.tail());

  // Enough to fill the page, one per tick.
  for (int i = 0; i < 40; ++i) {
    Anhaengen(Messwerte(1, 100 + i));
    Anhaengen(Messwerte(1, 200 + i));
    ansicht->OnlineTick();
    EXPECT_EQ((ring.head() - ring.tail() + 50) % 50, 1);
    ansicht->OnlineTick();
    EXPECT_EQ(ring.head(), ring.tail());
  }
  {
    const auto t = Tinte();
    bool unten = false;
    for (int y = ansicht->height() - 3 * ansicht->lineHeight(); y < ansicht->height(); ++y) unten = unten || t[size_t(y)];
    EXPECT_TRUE(unten);
  }

  // A further telegram moves the content up by exactly its height.
  const QImage vorher = ansicht->image().copy();
  const T_Telegramm neu = Messwerte(3, 400);
  Anhaengen(neu);
  ansicht->OnlineTick();
  T_TeleAusgabe ctx;
  PrepareOutput(ctx, lauf->station(), av().files.paramRec.logView);
  InitAusgabe(ctx, neu);
  int zeilen = 0;
  while (!NextLine(ctx).isEmpty()) ++zeilen;
  const int h = ansicht->lineHeight();
  const int hoehe = zeilen * h + h * av().files.paramRec.colours.TelegramSpacing / 100;
  const QImage& nachher = ansicht->image();
  const int oben = 6 + 2 * h + 10;  // below the mode line
  int gleich = 0, verglichen = 0;
  for (int y = oben; y < ansicht->height() - 3 * hoehe; y += 3, ++verglichen)
    if (std::memcmp(nachher.constScanLine(y), vorher.constScanLine(y + hoehe), size_t(nachher.bytesPerLine())) == 0)
      ++gleich;
  EXPECT_GT(verglichen, 20);
  EXPECT_EQ(gleich, verglichen);
}

TEST_F(Anzeige, OnlineRedrawsWholePageAfterResizeAndOverflow) {
  for (int i = 0; i < 45; ++i) Anhaengen(Messwerte(1, i));
  ansicht->SetOnlineDisplay();
  ansicht->OnlineTick();
  RecentRing& ring = log().recent();
  EXPECT_EQ(ring.head(), ring.tail());

  // A taller area is filled down to its new bottom at the next tick.
  Groesse(900, 900);
  ansicht->OnlineTick();
  const auto t = Tinte();
  const int h = ansicht->lineHeight();
  bool unten = false;
  for (int y = 900 - 3 * h; y < 900; ++y) unten = unten || t[size_t(y)];
  EXPECT_TRUE(unten);
  EXPECT_TRUE(t[size_t(6 + h / 2)]);  // the mode line

  // More than the ring holds arrived between two ticks: one tick redraws
  // the page and takes everything.
  for (int i = 0; i < 60; ++i) Anhaengen(Messwerte(1, i));
  ansicht->OnlineTick();
  EXPECT_EQ(ring.head(), ring.tail());

  // Keys leave the online display.
  QTest::keyClick(ansicht.get(), Qt::Key_Down);
  EXPECT_FALSE(ansicht->isOnline());
  Warten();
  QTest::keyClick(ansicht.get(), Qt::Key_Escape);
  EXPECT_TRUE(ansicht->isOnline());
  EXPECT_EQ(gewechselt, (std::vector<bool>{true, false, true}));
}

TEST_F(Anzeige, FindWithTheOutputFilterForwardBackwardAcrossBlocksAndNothingFound) {
  GemischtesLog();
  NurTyp(av(), 9);  // the single points are hidden
  ansicht->SetLogDisplay();
  Warten();
  ASSERT_GT(ansicht->reader()->Total(), 2999);
  Taste(Qt::Key_Home);
  const int32_t erster = ansicht->reader()->block();

  // Forward to a shown telegram two blocks on: selected, marked and on the page.
  ansicht->FindStart(QStringLiteral("102000"), true, false);
  SucheAbwarten();
  EXPECT_EQ(ansicht->hit(), 2000);
  EXPECT_EQ(ansicht->selectionFirst(), 2000);
  EXPECT_TRUE(AufSeite(2000));
  EXPECT_NE(ansicht->reader()->block(), erster);
  // The hit's text is marked: black on yellow on the page.
  int gelb = 0;
  const QImage& b = ansicht->image();
  for (int y = 0; y < b.height(); y += 2)
    for (int x = 0; x < b.width(); x += 2) gelb += b.pixel(x, y) == PaletteColour(5).rgb();
  EXPECT_GT(gelb, 10);

  // Backward from there, across the block boundaries again.
  ansicht->FindStart(QStringLiteral("100500"), false, false);
  SucheAbwarten();
  EXPECT_EQ(ansicht->hit(), 500);
  EXPECT_TRUE(AufSeite(500));

  // A telegram the output filter hides is not found, either way; the
  // operator is told and the selection stays.
  meldungen.meldungen.clear();
  ansicht->FindStart(QStringLiteral("102001"), true, false);
  SucheAbwarten();
  EXPECT_EQ(ansicht->selectionFirst(), 500);
  ASSERT_EQ(meldungen.meldungen.size(), 1);
  EXPECT_EQ(meldungen.meldungen[0], FormatText(av().GetText(kTxtFindNotFound), {"102001"}));
  ansicht->FindStart(QStringLiteral("100001"), false, false);
  SucheAbwarten();
  ASSERT_EQ(meldungen.meldungen.size(), 2);
  EXPECT_EQ(meldungen.meldungen[1], FormatText(av().GetText(kTxtFindNotFoundBack), {"100001"}));

  // F3 again with the last text: from the hit at 500 forward there is 2000.
  ASSERT_TRUE(ansicht->FindAgain(true));
  SucheAbwarten();
  EXPECT_EQ(ansicht->hit(), 500);  // "100001" is hidden: nothing found, the hit stays
  EXPECT_EQ(meldungen.meldungen.size(), 3);
  ansicht->FindStart(QStringLiteral("10200"), true, false);
  SucheAbwarten();
  EXPECT_EQ(ansicht->hit(), 2000);
  ASSERT_TRUE(ansicht->FindAgain(true));
  SucheAbwarten();
  EXPECT_EQ(ansicht->hit(), 2002);
}

TEST_F(Anzeige, ALongSearchShowsItsProgressAndCancelStopsIt) {
  GemischtesLog();
  ansicht->SetLogDisplay();
  Warten();
  Taste(Qt::Key_Home);
  // Slices of one step each, progress from the start: 3000 telegrams take
  // several slices, as a large log does at the usual pacing.
  ansicht->SetSearchPacing(0, 0);
  meldungen.meldungen.clear();
  ansicht->FindStart(QStringLiteral("no such text"), true, false);
  ASSERT_TRUE(ansicht->searching());
  QProgressDialog* fortschritt = ansicht->searchProgress();
  ASSERT_NE(fortschritt, nullptr);
  EXPECT_TRUE(fortschritt->isVisible());
  EXPECT_TRUE(fortschritt->labelText().contains(QStringLiteral("no such text")));
  EXPECT_GT(fortschritt->value(), 0);
  EXPECT_LT(fortschritt->value(), 1000);

  // Cancel: the search stops, says nothing and selects nothing.
  QPushButton* abbrechen = fortschritt->findChild<QPushButton*>();
  ASSERT_NE(abbrechen, nullptr);
  QTest::mouseClick(abbrechen, Qt::LeftButton);
  EXPECT_FALSE(ansicht->searching());
  EXPECT_FALSE(fortschritt->isVisible());
  for (int i = 0; i < 20; ++i) QTest::qWait(1);
  EXPECT_FALSE(ansicht->searching());
  EXPECT_FALSE(ansicht->hasSelection());
  EXPECT_TRUE(meldungen.meldungen.empty());

  // Run to the end: the progress goes away and the operator is told.
  ansicht->FindStart(QStringLiteral("no such text"), true, false);
  EXPECT_TRUE(fortschritt->isVisible());
  SucheAbwarten();
  EXPECT_FALSE(fortschritt->isVisible());
  ASSERT_EQ(meldungen.meldungen.size(), 1);
  EXPECT_EQ(meldungen.meldungen[0], FormatText(av().GetText(kTxtFindNotFound), {"no such text"}));
}

TEST_F(Anzeige, GoToANumberInsideAndOutsideTheLog) {
  GemischtesLog();
  ansicht->SetLogDisplay();
  Warten();
  for (const int64_t nr : {int64_t(0), int64_t(3001), int64_t(-5)}) {
    meldungen.meldungen.clear();
    EXPECT_FALSE(ansicht->GoTo(nr));
    ASSERT_EQ(meldungen.meldungen.size(), 1u) << nr;
    EXPECT_EQ(meldungen.meldungen[0],
              FormatText(av().GetText(kTxtGoToOutside), {QLocale().toString(3000), QLocale().toString(qlonglong(nr))}));
  }
  EXPECT_TRUE(ansicht->GoTo(1235));
  Warten();
  EXPECT_EQ(ansicht->selectionFirst(), 1234);
  EXPECT_EQ(ansicht->currentPosition(), 1234);
  EXPECT_TRUE(AufSeite(1234));
}

TEST_F(Anzeige, ClickSelectsShiftClickExtendsAndCopyTakesTheLinesAsShown) {
  log().LogNew();
  for (uint32_t i = 0; i < 30; ++i) Anhaengen(EinObjekt(9, 700000 + i));
  ansicht->SetLogDisplay();
  Warten();
  Taste(Qt::Key_Home);
  ASSERT_GE(ansicht->page().size(), 5u);
  auto klick = [&](size_t k, Qt::KeyboardModifiers m) {
    const LogView::PagePlace t = ansicht->page()[k];
    QTest::mouseClick(ansicht.get(), Qt::LeftButton, m, QPoint(60, t.top + 2));
    Warten();
  };

  // One telegram: its lines as the view shows them.
  klick(1, Qt::NoModifier);
  ASSERT_TRUE(ansicht->hasSelection());
  EXPECT_EQ(ansicht->selectionFirst(), 1);
  EXPECT_EQ(ansicht->selectionLast(), 1);
  const QString eins = ansicht->SelectionText();
  EXPECT_TRUE(eins.contains(QStringLiteral("700001")));
  EXPECT_FALSE(eins.contains(QStringLiteral("700000")) || eins.contains(QStringLiteral("700002")));
  {
    T_TeleAusgabe ctx;
    PrepareOutput(ctx, lauf->station(), av().files.paramRec.logView);
    ctx.objectFilter = &lauf->filters();
    const std::unique_ptr<LogReader> r = log().NewReader();
    r->LogReaderOpen(false);
    ctx.dtalt = r->Current().dt;  // the delta time counts from telegram 0
    ctx.ekalt = r->Current().ek;
    r->LogStepForward();
    InitAusgabe(ctx, r->Current(), log().ring().nralt);
    QString erwartet;
    for (QString z = NextLine(ctx); !z.isEmpty(); z = NextLine(ctx)) erwartet += z.replace("\r\n", "\n") + u'\n';
    EXPECT_EQ(eins, erwartet);
  }
  // Drawn in the selection's colours, the whole width of its lines.
  const QColor auswahl = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
  const LogView::PagePlace t1 = ansicht->page()[1];
  EXPECT_EQ(ansicht->image().pixelColor(2, t1.top + 1), auswahl);
  EXPECT_EQ(ansicht->image().pixelColor(ansicht->width() - 40, t1.top + 1), auswahl);
  EXPECT_NE(ansicht->image().pixelColor(2, ansicht->page()[2].top + 1), auswahl);

  // Shift extends from the anchor; Copy puts the three telegrams on the clipboard.
  klick(3, Qt::ShiftModifier);
  EXPECT_EQ(ansicht->selectionFirst(), 1);
  EXPECT_EQ(ansicht->selectionLast(), 3);
  ansicht->CopySelection();
  const QString drei = QGuiApplication::clipboard()->text();
  for (const char* a : {"700001", "700002", "700003"}) EXPECT_TRUE(drei.contains(QLatin1String(a))) << a;
  EXPECT_FALSE(drei.contains(QStringLiteral("700004")));
  EXPECT_TRUE(drei.startsWith(eins));

  // Another view, other lines: the copy follows what is shown.
  av().files.paramRec.logView = viewKompakt;
  const QString kompakt = ansicht->SelectionText();
  EXPECT_NE(kompakt, drei);
  EXPECT_NE(kompakt.count(u'\n'), drei.count(u'\n'));
  EXPECT_TRUE(kompakt.contains(QStringLiteral("700003")));

  // A plain click starts afresh.
  klick(0, Qt::NoModifier);
  EXPECT_EQ(ansicht->selectionFirst(), 0);
  EXPECT_EQ(ansicht->selectionLast(), 0);
}

TEST_F(Anzeige, ModeLineSaysHowManyTheOutputFilterShows) {
  GemischtesLog();
  NurTyp(av(), 9);
  ansicht->SetLogDisplay();
  Warten();
  for (int i = 0; i < 200 && !ansicht->ModeLine().contains(QLocale().toString(1500)); ++i) ansicht->CountTick();
  const QString gezeigt = FormatText(av().GetText(kTxtShownOf), {QLocale().toString(1500), QLocale().toString(3000)});
  EXPECT_TRUE(ansicht->ModeLine().contains(gezeigt)) << ansicht->ModeLine().toStdString();

  // New telegrams are counted as they come; another filter counts afresh.
  for (uint32_t i = 0; i < 10; ++i) Anhaengen(EinObjekt(9, 200000 + i));
  ansicht->CountTick();
  EXPECT_TRUE(ansicht->ModeLine().contains(
      FormatText(av().GetText(kTxtShownOf), {QLocale().toString(1510), QLocale().toString(3010)})));
  NurTyp(av(), 1);
  for (int i = 0; i < 200 && !ansicht->ModeLine().contains(QLocale().toString(1500)); ++i) ansicht->CountTick();
  EXPECT_TRUE(ansicht->ModeLine().contains(
      FormatText(av().GetText(kTxtShownOf), {QLocale().toString(1500), QLocale().toString(3010)})));
  // Off: no count.
  av().log.afi.ein = false;
  EXPECT_FALSE(ansicht->ModeLine().contains(QLocale().toString(3010)));
}

TEST_F(Anzeige, HorizontalScrollingReachesTheEndOfTheLongestLineInBothDisplays) {
  log().LogNew();
  // A text message longer than the area is wide.
  QString lang;
  for (int i = 0; lang.size() < 240; ++i) lang += QStringLiteral("Teil%1 ").arg(i);
  MeldeText(lauf->station().es1, lang.trimmed(), msInfo);
  Anhaengen(Messwerte(1));
  for (const bool online : {false, true}) {
    if (online) {
      ansicht->SetOnlineDisplay();
      ansicht->OnlineTick();
    } else {
      ansicht->SetLogDisplay();
      Warten();
      Taste(Qt::Key_Home);
    }
    ASSERT_GT(ansicht->longestLine(), ansicht->visibleColumns()) << online;
    QScrollBar* h = ansicht->horizontalBar();
    EXPECT_EQ(h->maximum(), ansicht->longestLine() - ansicht->visibleColumns() + 1);
    h->setValue(h->maximum());
    EXPECT_EQ(ansicht->horizontalOffset(), h->maximum());
    if (online)
      ansicht->OnlineTick();
    else
      Warten();
    // The line's last character is now inside the area: the ink of its row
    // ends before the right edge.
    const QImage& b = ansicht->image();
    const QRgb grund = b.pixel(b.width() / 2, 1);
    int rechts = 0;
    for (int y = ansicht->lineHeight() * 2; y < b.height() - 30; ++y)
      for (int x = 0; x < ansicht->width(); ++x)
        if (b.pixel(x, y) != grund) rechts = std::max(rechts, x);
    const int breite = ansicht->width() - (online ? 0 : ansicht->findChild<QScrollBar*>()->sizeHint().width());
    EXPECT_GT(rechts, breite / 2) << online;
    EXPECT_LT(rechts, breite) << online;
    EXPECT_LT(ansicht->longestLine() - ansicht->horizontalOffset(), ansicht->visibleColumns());
    // Left goes back towards the start.
    Taste(Qt::Key_Left);
    EXPECT_EQ(ansicht->horizontalOffset(), h->maximum() - 4);
    h->setValue(0);
  }
}

}  // namespace

}  // namespace telebench
