/*
 * Pins the binary layout and default behaviour of the log's fixed-size records. It covers the
 * 492-octet operating parameter block, the 294-octet telegram record with its overlaid field
 * views, the two ends of a station, the indicator cycle, the message records, the Windows-1252
 * ShortString and the range check of end parameters. Bytes copies a record's raw octets so layouts
 * can be compared octet for octet. Messages are captured by pointing Station::log at an
 * AufzeichnungsLog and reading its records vector in call order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/BetriebsPar.h"
#include "core/Meldung.h"
#include "core/Station.h"
#include "support/Aufzeichner.h"

namespace telebench {

namespace {
// Copies the object representation octet for octet, padding included, so a comparison also pins
// every gap between fields.
template <class T>
std::vector<uint8_t> Bytes(const T& v) {
  std::vector<uint8_t> out(sizeof v);
  std::memcpy(out.data(), &v, sizeof v);
  return out;
}
}  // namespace

TEST(Records, BetriebsParDefaultsByteForByte) {
  const auto b = Bytes(BetriebsParDefault());
  // 492 is both the record's size and, at offset 0, the value of lg, so the block carries its own
  // length.
  ASSERT_EQ(b.size(), 492u);
  std::vector<uint8_t> soll(492, 0);
  // Writes v little-endian whatever the host: put32(0, 492) puts 0xEC, 0x01, 0x00, 0x00 at offsets
  // 0..3.
  auto put32 = [&](size_t o, uint32_t v) { for (int i = 0; i < 4; ++i) soll[o + i] = uint8_t(v >> 8 * i); };
  put32(0, 492);   // lg
  put32(16, 30);   // t0
  put32(20, 15);   // t1
  put32(24, 10);   // t2
  put32(28, 20);   // t3
  put32(32, 250);  // tlg
  soll[36] = 12;   // k
  soll[38] = 8;    // w
  put32(40, 2);    // fkt: server
  put32(52, 100);  // BefTol
  const char* ip = "0.0.0.0";
  // The address text is length-prefixed: a length byte of 7 at offset 64, then the seven
  // characters, with the rest of the field left zero.
  soll[64] = 7;
  std::memcpy(&soll[65], ip, 7);
  EXPECT_EQ(b, soll);
}

TEST(Records, TelegrammViewsLieAtTheirOffsets) {
  T_Telegramm te;
  // Zeroing first makes every view that the APDU octets do not reach read as 0.
  std::memset(&te, 0, sizeof te);
  const uint8_t apdu[] = {0x68, 0x0E, 0x02, 0x00, 0x04, 0x00, 0x01, 0x01, 0x03, 0x07, 0x34, 0x12, 0x56, 0x34, 0x12, 0x01};
  std::memcpy(te.b, apdu, sizeof apdu);
  EXPECT_EQ(te.strt, 0x68);
  EXPECT_EQ(te.tlg, 0x0E);
  // Unary plus turns the field into a plain integer value for the comparison; snr and rnr each
  // read two octets of b, here 2 and 4.
  EXPECT_EQ(+te.snr, 2);
  EXPECT_EQ(+te.rnr, 4);
  EXPECT_EQ(te.typ, 1);
  EXPECT_EQ(te.struk, 1);
  EXPECT_EQ(te.urs, 3);
  EXPECT_EQ(te.ori, 7);
  // ca reads octets 10 and 11 little-endian, so 0x34, 0x12 gives 0x1234.
  EXPECT_EQ(+te.ca, 0x1234);
  // oa reaches one octet past the three-octet address (0x01 here), so only its low 24 bits are
  // compared; TeAdr24 reads the same three octets starting at offset 12.
  EXPECT_EQ(te.oa & 0xFFFFFFu, 0x123456u);
  EXPECT_EQ(TeAdr24(te, 12), 0x123456u);
  te.dt = 1.5;
  te.nr = 0x01020304;
  const auto b = Bytes(te);
  EXPECT_EQ(b.size(), 294u);
  // b[16] and b[19] are the low and high octets of nr = 0x01020304, and b[22] is the 0x68 written
  // to te.b[0], so the raw APDU area starts 22 octets into the record.
  EXPECT_EQ(b[16], 4);
  EXPECT_EQ(b[19], 1);
  EXPECT_EQ(b[22], 0x68);
}

TEST(Records, EndsStartWithTheirCodes) {
  Station st;
  // Each end gets its message code, status code and parameters at construction: ES1 is a server,
  // while ES2 is off with the default t1 of 15.
  EXPECT_EQ(st.es1.em.enr, ekE1);
  EXPECT_EQ(st.es1.se.snr, ekS1);
  EXPECT_EQ(st.es1.bp.fkt, fktServer);
  EXPECT_EQ(st.es2.em.enr, ekE2);
  EXPECT_EQ(st.es2.se.snr, ekS2);
  EXPECT_EQ(st.es2.bp.fkt, fktAus);
  EXPECT_EQ(st.es2.bp.t1, 15u);
  // Both ends point back to their station, and otherEnd maps one end to the other.
  EXPECT_EQ(st.es1.st, &st);
  EXPECT_EQ(st.es2.st, &st);
  EXPECT_EQ(&st.otherEnd(st.es1), &st.es2);
}

TEST(Records, IndicatorCycle) {
  T_LedVar led;
  // LedZuenden lights the picture and starts a countdown only when no cycle is running; each
  // LedTick counts down, the picture goes dark one tick before uhrLed reaches 0, and only then is
  // a new ignition accepted.
  LedZuenden(led);
  EXPECT_EQ(led.bild, 1);
  LedZuenden(led);  // ignored while the cycle runs
  EXPECT_EQ(led.bild, 1);
  LedTick(led);  // 3 -> 2
  EXPECT_EQ(led.bild, 1);
  LedTick(led);  // 2 -> 1: dark
  EXPECT_EQ(led.bild, 0);
  LedTick(led);
  EXPECT_EQ(led.uhrLed, 0);
  LedZuenden(led);
  EXPECT_EQ(led.bild, 1);
}

TEST(Messages, EventTextAndOpenCloseLayouts) {
  Station st;
  AufzeichnungsLog log;
  st.log = &log;
  st.es2.rport = 2404;
  // The three calls write in order an event record for ES2 with number 77, a text record for ES1,
  // and a station text with an explicit end code of 9.
  MeldeEreignis(st.es2, evT1, 77);
  MeldeText(st.es1, QString(300, u'a'), msVerbindung);
  MeldeTextOhneEnde(st, QStringLiteral("Grüße"), msInfo, 9);

  ASSERT_EQ(log.records.size(), 3u);
  const T_Telegramm& ev = log.records[0];
  EXPECT_EQ(ev.ta, taMeldung);
  EXPECT_EQ(ev.stat, evT1);
  // An event record is 8 octets long; fnr carries the given number and port the end's remote port.
  EXPECT_EQ(ev.lg, 8);
  EXPECT_EQ(+ev.fnr, 77u);
  EXPECT_EQ(+ev.port, 2404);
  EXPECT_EQ(ev.ek, ekS2);

  const T_Telegramm& tx = log.records[1];
  EXPECT_EQ(tx.stat, msVerbindung);
  // Text is clamped to 255 characters, and lg counts the length byte as well: 255 + 1 = 256;
  // "Grüße" in the next record gives 5 + 1 = 6.
  EXPECT_EQ(tx.lg, 256);
  EXPECT_EQ(tx.s0.len, 255);
  EXPECT_EQ(tx.ek, ekE1);

  const T_Telegramm& tx2 = log.records[2];
  EXPECT_EQ(tx2.lg, 6);
  EXPECT_EQ(uint8_t(tx2.s0.s[3]), 0xDF);  // Windows-1252 sharp s
  EXPECT_EQ(tx2.s0.str(), QStringLiteral("Grüße"));
  EXPECT_EQ(tx2.ek, 9);

  // Characters, not UTF-16 units, are counted: 300 outside the BMP keep 255.
  QString weit;
  for (int i = 0; i < 300; ++i) weit += QStringLiteral("\U0001F600");
  // 300 characters outside the BMP are 600 UTF-16 units, yet the clamp still yields 255.
  EXPECT_EQ(BaueText(weit, msInfo, 9).s0.len, 255);
}

TEST(Messages, OpenAndCloseCarryCountersParametersAndFreeText) {
  Station st;
  AufzeichnungsLog log;
  st.log = &log;
  // The counter pairs are kept per end code and are copied into the opening record.
  log.zaehler[ekE1] = {5, 1};
  log.zaehler[ekS1] = {7, 0};
  st.es1.bp.logtxt.set(QStringLiteral("Feldtest"));
  // With free text set, opening writes the status record followed by the text, and closing writes
  // the text followed by the status record.
  MeldeOffenZu(st.es1, stEndeOffen);
  MeldeOffenZu(st.es1, stEndeZu);
  ASSERT_EQ(log.records.size(), 4u);
  EXPECT_EQ(log.records[0].stat, stEndeOffen);
  EXPECT_EQ(log.records[1].stat, msVerbindung);  // free text after the opening
  EXPECT_EQ(log.records[2].stat, msVerbindung);  // and before the closing
  EXPECT_EQ(log.records[3].stat, stEndeZu);
  const T_Telegramm& op = log.records[0];
  // 40 octets are ten int32 values: the counter pairs for E1 and S1, then function, t1, t2, t3, k
  // and w of the end's parameters.
  EXPECT_EQ(op.lg, 40);
  EXPECT_EQ(op.ek, ekE1);
  int32_t v[10];
  std::memcpy(v, op.b, sizeof v);
  EXPECT_EQ(v[0], 5);
  EXPECT_EQ(v[1], 1);
  EXPECT_EQ(v[2], 7);
  EXPECT_EQ(v[3], 0);
  const int32_t par[6] = {fktServer, 15, 10, 20, 12, 8};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v[4 + i], par[i]) << i;

  // Two blanks count as no free text.
  st.es1.bp.logtxt.set(QStringLiteral("  "));
  // The records are cleared so that the count below covers only the next call.
  log.records.clear();
  MeldeOffenZu(st.es1, stEndeOffen);
  EXPECT_EQ(log.records.size(), 1u);
}

TEST(ShortStrings, Windows1252BothWaysAndLengthClamp) {
  // ShortString<80> keeps at most 79 characters; set converts to Windows-1252, where € becomes
  // 0x80 and a character without a mapping becomes '?'.
  ShortString<80> s;
  s.set(QStringLiteral("€ x \u4E2D"));
  EXPECT_EQ(s.len, 5);
  EXPECT_EQ(uint8_t(s.s[0]), 0x80);
  EXPECT_EQ(s.s[4], '?');
  EXPECT_EQ(s.str(), QStringLiteral("€ x ?"));
  s.set(QStringLiteral("a\U0001F600b"));  // one character outside the BMP is one "?"
  EXPECT_EQ(s.str(), QStringLiteral("a?b"));
  s.set(QString(200, u'z'));
  EXPECT_EQ(s.len, 79);
  // str() clamps the stored length to 79 before reading.
  s.len = 250;  // a corrupt length byte from a file never reads past the field
  EXPECT_EQ(s.str().size(), 79);
}

TEST(Records, EndParametersAreKeptInTheirRanges) {
  const T_BetriebsPar d = BetriebsParDefault();
  T_BetriebsPar bp = d;
  // The return value reports whether anything was changed, so in-range parameters give false and
  // are left untouched.
  EXPECT_FALSE(NormaliseEndParameters(bp));  // the defaults are in range
  struct Fall {
    const char* was;
    std::function<void(T_BetriebsPar&)> setzen;
    bool geaendert;
  };
  // Each case moves one field to the edge of its range or just past it. Edge values such as t1
  // 255, t3 0, k 1000, tlg 40 and port 65535 are kept; values past the edge put the field back to
  // its default.
  const Fall faelle[] = {
      {"t0 0", [](T_BetriebsPar& b) { b.t0 = 0; }, true},
      {"t1 255", [](T_BetriebsPar& b) { b.t1 = 255; }, false},
      {"t2 256", [](T_BetriebsPar& b) { b.t2 = 256; }, true},
      {"t3 0", [](T_BetriebsPar& b) { b.t3 = 0; }, false},
      {"t3 10001", [](T_BetriebsPar& b) { b.t3 = 10001; }, true},
      {"k 0", [](T_BetriebsPar& b) { b.k = 0; }, true},
      {"k 1000", [](T_BetriebsPar& b) { b.k = 1000; }, false},
      {"w 1001", [](T_BetriebsPar& b) { b.w = 1001; }, true},
      {"length 40", [](T_BetriebsPar& b) { b.tlg = 40; }, false},
      {"length 254", [](T_BetriebsPar& b) { b.tlg = 254; }, true},
      {"function 4", [](T_BetriebsPar& b) { b.fkt = 4; }, true},
      {"frame type 3", [](T_BetriebsPar& b) { b.frtyp = 3; }, true},
      {"tolerance -1", [](T_BetriebsPar& b) { b.BefTol = -1; }, true},
      {"address index -1", [](T_BetriebsPar& b) { b.anr = -1; }, true},
      {"port 65535", [](T_BetriebsPar& b) { b.ipa.port = 65535; }, false},
  };
  for (const Fall& f : faelle) {
    bp = d;
    f.setzen(bp);
    // The modified record is kept so that unchanged cases can be compared against it octet for
    // octet.
    const T_BetriebsPar vorher = bp;
    EXPECT_EQ(NormaliseEndParameters(bp), f.geaendert) << f.was;
    if (f.geaendert) {
      // Back to the default; an unknown function is off rather than a listening server.
      if (vorher.fkt != d.fkt) {
        // An out-of-range function becomes fktAus rather than the default fktServer, so it is
        // patched to the default before the whole-record comparison.
        EXPECT_EQ(bp.fkt, fktAus);
        bp.fkt = d.fkt;
      }
      // memcmp over the whole record checks that no field other than the faulty one changed.
      EXPECT_EQ(std::memcmp(&bp, &d, sizeof bp), 0) << f.was;
    } else {
      EXPECT_EQ(std::memcmp(&bp, &vorher, sizeof bp), 0) << f.was;
    }
  }
  bp = d;
  // Monitor is accepted with the default second argument, used for ES1, but with false, used for
  // ES2, it is switched off.
  bp.fkt = fktMonitor;
  EXPECT_FALSE(NormaliseEndParameters(bp));
  EXPECT_TRUE(NormaliseEndParameters(bp, false));  // ES2
  EXPECT_EQ(bp.fkt, fktAus);
}

}  // namespace telebench
