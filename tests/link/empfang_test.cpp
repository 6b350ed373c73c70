// The byte assembler of a connection end and the receive-side sequence checks.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "config/TextTable.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "decode/Catalogue.h"
#include "link/Empfang.h"
#include "link/Sequenz.h"
#include "core/Ticks.h"

namespace telebench {

namespace {

using Bytes = std::vector<uint8_t>;

// Everything the assembler hands on, and in which order.
class RecLog : public TelegramLog {
 public:
  // Copies of every telegram handed to the log, in arrival order; Letzter() reads the last one.
  std::vector<T_Telegramm> records;
  // When set, each log call appends 'L' to the same trace string the services write D, Z and R
  // into, so one string shows the order of logging and service calls.
  std::string* ablauf = nullptr;
  void LogAppend(T_Telegramm& te) override {
    records.push_back(te);
    if (ablauf) *ablauf += 'L';
  }
  // Always reports zero; no test here depends on the count.
  int32_t Count(uint8_t, bool) const override { return 0; }
};

// Records each receive service call as one letter in ablauf, so a test can compare the whole call
// order against a short string such as "ZLR".
class RecDienste : public ReceiveServices {
 public:
  std::string ablauf;     // D file transfer, Z time-tag test, R reaction (L from the log)
  // Value handed back by the time-tag test; false makes the services test expect stBefehlZeit on
  // the record.
  bool zeitOk = true;
  std::vector<T_Telegramm> beiReaktion;  // em.te as the reaction sees it
  void DateiEmpfangen(T_ComVar&) override { ablauf += 'D'; }
  bool BefehlZeitPruefen(T_ComVar&) override {
    ablauf += 'Z';
    return zeitOk;
  }
  // Keeps a copy of em.te as it stands when the reaction runs, so a test can check that the
  // reaction sees the bare APDU without identity bytes.
  void ReaktionEmpfang(T_ComVar& end) override {
    ablauf += 'R';
    beiReaktion.push_back(end.em.te);
  }
};

// Admissible causes like the IEC 104 tables, coarsely: monitor direction,
// commands, file transfer. Text 1009 holds every defined cause.
void FuelleTexte(T_AllgVar& av) {
  // Creates 1100 empty entries first, so the indexed assignments below write into slots that
  // exist.
  av.texts.TxtList.clear();
  for (int n = 0; n < 1100; ++n) av.texts.TxtList.append(QString());
  // Encodes a cause list as back-to-back two-digit decimal numbers, e.g. {3, 5, 13} becomes
  // "030513".
  auto kodiere = [](std::vector<int> cs) {
    QString s;
    for (int c : cs) s += QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'));
    return s;
  };
  std::vector<int> alle, melde{1, 2, 3, 5, 11, 12}, befehl{6, 7, 8, 9, 10, 44, 45, 46, 47}, datei{3, 5, 13, 44, 45, 46, 47};
  // Causes 1 to 13, 20 to 41 and 44 to 47: 39 values, leaving out 14 to 19, 42 and 43.
  for (int c = 1; c <= 47; ++c)
    if (c <= 13 || (c >= 20 && c <= 41) || c >= 44) alle.push_back(c);
  // The monitor list gets 20 to 36 on top of 1, 2, 3, 5, 11, 12.
  for (int c = 20; c <= 36; ++c) melde.push_back(c);
  av.texts.TxtList[kTxtAdmissibleCauses] = kodiere(alle);
  const QString typen = BaueTypStr();
  // Text kTxtAdmissibleCauses + p holds the causes for the p-th character of the type string; the
  // character's code picks the list: below 45 monitor, 45 to 119 commands, 120 to 127 file
  // transfer, else all. For example type 13 gets the monitor list, 58 the command list, 122 the
  // file list.
  for (int p = 1; p <= typen.size(); ++p) {
    const int t = typen[p - 1].unicode();
    av.texts.TxtList[kTxtAdmissibleCauses + p] = kodiere(t < 45 ? melde : t < 120 ? befehl : t < 128 ? datei : alle);
  }
  // Runs only after every text is in place.
  ApplyTextSettings(av);
}

// --- Frames -----------------------------------------------------------------

Bytes Rahmen(uint16_t k12, uint16_t k34, const Bytes& asdu = {}) {
  // Start octet 0x68, length octet counting the four control octets plus the ASDU, then both
  // 16-bit control words low byte first; with no ASDU the length is 4.
  Bytes b{0x68, uint8_t(4 + asdu.size()), uint8_t(k12), uint8_t(k12 >> 8), uint8_t(k34), uint8_t(k34 >> 8)};
  b.insert(b.end(), asdu.begin(), asdu.end());
  return b;
}
// N(S) and N(R) sit one bit up so bit 0 of octet 1 stays 0; e.g. ns=1 gives 0x02, 0x00.
Bytes I(uint16_t ns, uint16_t nr, const Bytes& asdu) { return Rahmen(uint16_t(ns << 1), uint16_t(nr << 1), asdu); }
// A first control word of 1 marks the S format; only N(R) in the second word carries a value.
Bytes S(uint16_t nr) { return Rahmen(1, uint16_t(nr << 1)); }
// The function bits are ORed with 3, so U(0x40) gives octet 0x43; the second word is always 0.
Bytes U(uint8_t funktion) { return Rahmen(uint16_t(funktion | 3), 0); }

// ASDU head: type, qualifier, cause, originator 0, common address 1.
Bytes Kopf(uint8_t typ, uint8_t struk, uint8_t urs) { return {typ, struk, urs, 0, 1, 0}; }

// M_ME_NC_1 with n objects (address, short float, quality), cause 3.
Bytes MessFloat(int n, uint8_t urs = 3, float wert = 1.5f) {
  // Each object is 3 address bytes, a 4-byte float and a quality byte; with the 6-byte head one
  // object gives a 14-byte ASDU and a 20-byte frame. Addresses run from 0x4000 upward, low byte
  // first.
  Bytes a = Kopf(13, uint8_t(n), urs);
  for (int i = 0; i < n; ++i) {
    const uint32_t adr = 0x4000 + uint32_t(i);
    a.insert(a.end(), {uint8_t(adr), uint8_t(adr >> 8), uint8_t(adr >> 16)});
    uint8_t f[4];
    // The float is copied in host byte order; 1.5f yields 00 00 C0 3F on a little-endian host, as
    // the golden frame expects.
    std::memcpy(f, &wert, 4);
    a.insert(a.end(), f, f + 4);
    a.push_back(0);
  }
  return a;
}

// An object of element length len after a head.
Bytes MitObjekt(Bytes a, int len, uint8_t fuell = 0) {
  // Object address 1, then len filler bytes as the element.
  a.insert(a.end(), {0x01, 0x00, 0x00});
  a.insert(a.end(), size_t(len), fuell);
  return a;
}

// M_ME_NC_1 as a sequence of n elements (float and quality) from address 0.
Bytes FloatFolge(int n) {
  // The qualifier has the SQ bit 0x80 plus n; one address, then n 5-byte elements. FloatFolge(48)
  // gives 6 + 3 + 240 = 249 ASDU bytes, so L = 253.
  Bytes a = Kopf(13, uint8_t(0x80 | n), 3);
  a.insert(a.end(), {0, 0, 0});
  for (int i = 0; i < n; ++i) a.insert(a.end(), {0, 0, 0xC0, 0x3F, 0});
  return a;
}

// M_SP_NA_1 with n objects of their own (address and SIQ 0x68).
Bytes Einzelmeldungen(int n) {
  // Einzelmeldungen(61) gives 6 + 244 = 250 ASDU bytes, so L = 254.
  Bytes a = Kopf(1, uint8_t(n), 3);
  for (int i = 0; i < n; ++i) a.insert(a.end(), {uint8_t(i), 0, 0, 0x68});
  return a;
}

// M_ME_ND_1 as a sequence of n normalised values from address 0.
Bytes NormFolge(int n) {
  // NormFolge(121) gives 6 + 3 + 242 = 251 ASDU bytes, so L = 255.
  Bytes a = Kopf(21, uint8_t(0x80 | n), 3);
  a.insert(a.end(), {0, 0, 0});
  for (int i = 0; i < n; ++i) a.insert(a.end(), {0x68, 0x01});
  return a;
}

// Two objects announced, one present.
Bytes ZweiAngesagt() {
  Bytes a = MessFloat(1);
  // The qualifier claims 2 objects while only one object's bytes follow, which the table expects
  // as stAsduLaenge.
  a[1] = 2;
  return a;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The whole record including any appended identity.
Bytes Satzbytes(const T_Telegramm& te) { return Bytes(te.b, te.b + te.lg); }
// Only the received bytes: the trailing idm identity bytes are dropped.
Bytes Apdu(const T_Telegramm& te) { return Bytes(te.b, te.b + te.lg - te.idm); }

constexpr T_VId kVId{0x0A00000A, 0x1400000A, 0x6409, 0x50C3};  // 10.0.0.10:2404 -> 10.0.0.20:50000

// Each test starts with end 1 as an online client with STARTDT set, 50 ms per tick and the tick at
// 1000; the log and the services share one trace string.
class Empfang : public ::testing::Test {
 protected:
  Station st;
  RecLog log;
  RecDienste dienste;
  T_ComVar& e = st.es1;

  void SetUp() override {
    FuelleTexte(st.av);
    // At 50 ms per tick the default t2 comes to 199 ticks, as the t2 test asserts.
    st.av.msjetick = 50;
    st.av.online = true;
    st.av.Tick = 1000;
    st.log = &log;
    st.receive = &dienste;
    log.ablauf = &dienste.ablauf;
    e.bp.fkt = fktClient;
    e.se.startdt = true;
    e.vid = kVId;
  }

  // Hands the whole chunk in one call; records may close anywhere inside it.
  void Feed(const Bytes& b) { EmpfangBytes(e, b.data(), int(b.size())); }
  // Closes whatever is pending by letting t2 pass.
  void Schliessen() {
    // Moving the tick exactly to the stored completion time is what makes EmpfangTick close the
    // pending bytes.
    st.av.Tick = e.em.toc;
    EmpfangTick(e);
  }
  // Requires at least one logged record.
  const T_Telegramm& Letzter() const { return log.records.back(); }
};

// --- Golden frames ------------------------------------------------------------

TEST_F(Empfang, GoldenIFrameWithIdentity) {
  const Bytes f = I(0, 0, MessFloat(1));
  Feed(f);
  ASSERT_EQ(log.records.size(), 1u);
  const T_Telegramm& r = Letzter();
  // L = 0x12 = 18: four control octets plus the 14-byte ASDU; the 20 frame bytes are followed by
  // 12 identity bytes.
  const Bytes erwartet{0x68, 0x12, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x40,
                       0x00, 0x00, 0x00, 0xC0, 0x3F, 0x00,
                       // identity as stored: source 10.0.0.10:2404, destination 10.0.0.20:50000
                       0x0A, 0x00, 0x00, 0x0A, 0x0A, 0x00, 0x00, 0x14, 0x09, 0x64, 0xC3, 0x50};
  EXPECT_EQ(Satzbytes(r), erwartet);
  // The frame plus 12 identity bytes: 20 + 12 = 32.
  EXPECT_EQ(r.lg, int(f.size()) + 12);
  EXPECT_EQ(r.idm, 12);
  EXPECT_EQ(r.stat, stOk);
  EXPECT_EQ(r.ta, taI);
  EXPECT_EQ(r.ek, ekE1);
  T_VId v;
  // The last 12 bytes, read back as a T_VId, must match kVId byte for byte.
  std::memcpy(&v, r.b + r.lg - 12, 12);
  EXPECT_EQ(std::memcmp(&v, &kVId, 12), 0);
  // After logging the end holds the bare APDU.
  EXPECT_EQ(e.em.te.lg, int(f.size()));
  EXPECT_EQ(e.em.te.idm, 0);
  EXPECT_EQ(e.ctl.vr, 1);
  EXPECT_FALSE(e.em.syn);
  // Nothing is left pending after a complete frame.
  EXPECT_EQ(e.em.bnr, 0);
}

// One table row: the bytes fed, the expected status and frame kind, and how many leading bytes of
// the input the record must hold before its identity.
struct Fall {
  const char* name;
  Bytes bytes;
  uint8_t stat;
  uint8_t ta;
  int apdu;  // logged APDU bytes
};

TEST_F(Empfang, FrameClassificationTable) {
  const std::vector<Fall> faelle = {
      {"S in window", S(0), stOk, taS, 6},
      {"S with L=6", Rahmen(1, 0, {0, 0}), stLaenge, taS, 8},
      {"STARTDT act", U(0x04), stOk, taU, 6},
      {"TESTFR con", U(0x80), stOk, taU, 6},
      {"STARTDT con 0B: one function bit", {0x68, 0x04, 0x0B, 0x00, 0x00, 0x00}, stOk, taU, 6},
      {"U two function bits", {0x68, 0x04, 0x0F, 0x00, 0x00, 0x00}, stUFormat, taU, 6},
      {"U two function bits apart", {0x68, 0x04, 0x83 | 0x40, 0x00, 0x00, 0x00}, stUFormat, taU, 6},
      {"U no function bit", U(0x00), stUFormat, taU, 6},
      {"U octet 3 set", {0x68, 0x04, 0x07, 0x01, 0x00, 0x00}, stUFormat, taU, 6},
      {"U second word set", {0x68, 0x04, 0x43, 0x00, 0x00, 0x01}, stUFormat, taU, 6},
      {"U with L=6 (length beats format)", {0x68, 0x06, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00}, stLaenge, taU, 8},
      {"length octet 2", {0x68, 0x02}, stLaenge, taRoh, 2},
      {"length octet 0", {0x68, 0x00}, stLaenge, taRoh, 2},
      {"I with L below 13", I(0, 0, {13, 1, 3, 0, 1, 0}), stLaenge, taI, 12},
      {"I with L=253, the longest allowed", I(0, 0, FloatFolge(48)), stOk, taI, 255},
      {"I with L=254: kept whole, length error", I(0, 0, Einzelmeldungen(61)), stLaenge, taI, 256},
      {"I with L=255: kept whole, length error", I(0, 0, NormFolge(121)), stLaenge, taI, 257},
      {"I type undefined", I(0, 0, MitObjekt(Kopf(22, 1, 3), 1)), stTypUnbekannt, taI, 16},
      {"I type of 101 only", I(0, 0, MitObjekt(Kopf(2, 1, 3), 4)), stTyp101, taI, 19},
      {"I cause not admissible", I(0, 0, MessFloat(1, 6)), stUrsache, taI, 20},
      {"I objects do not match", I(0, 0, ZweiAngesagt()), stAsduLaenge, taI, 20},
      {"I SQ not admissible", I(0, 0, MitObjekt(Kopf(45, 0x81, 6), 1)), stStruktur, taI, 16},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // Resetting the control state gives every row the same sequence state, so N(S) 0 is always the
    // expected one.
    e.ctl = {};
    log.records.clear();
    Feed(f.bytes);
    ASSERT_EQ(log.records.size(), 1u);
    const T_Telegramm& r = Letzter();
    EXPECT_EQ(r.stat, f.stat);
    EXPECT_EQ(r.ta, f.ta);
    // The stored APDU is a prefix of the input; e.g. the L=254 row keeps all 256 bytes, while the
    // length-octet-2 rows keep only the first two.
    EXPECT_EQ(Apdu(r), Bytes(f.bytes.begin(), f.bytes.begin() + f.apdu));
    EXPECT_EQ(r.idm, 12);
  }
}

TEST_F(Empfang, StartByteInsideFrameIsData) {
  // 0x68 in the object address and in the value.
  Bytes a = MessFloat(1);
  // Index 6 is the low address byte and 11 the third float byte; the frame is cut by its length
  // octet, not by searching for 0x68.
  a[6] = 0x68;
  a[11] = 0x68;
  const Bytes f = I(0, 0, a) + S(1);
  Feed(f);
  ASSERT_EQ(log.records.size(), 2u);
  EXPECT_EQ(log.records[0].ta, taI);
  EXPECT_EQ(log.records[0].stat, stOk);
  // 20 frame bytes plus 12 identity bytes.
  EXPECT_EQ(log.records[0].lg, 20 + 12);
  EXPECT_EQ(log.records[1].ta, taS);
}

TEST_F(Empfang, ShortLengthClosesAtTwoBytesAndRestIsUnframed) {
  // L = 2 closes the record after two bytes; the trailing 01 00 wait as unframed bytes until t2
  // passes.
  Feed({0x68, 0x02, 0x01, 0x00});
  ASSERT_EQ(log.records.size(), 1u);
  EXPECT_EQ(Letzter().stat, stLaenge);
  EXPECT_EQ(Letzter().lg, 2 + 12);
  Schliessen();
  ASSERT_EQ(log.records.size(), 2u);
  EXPECT_EQ(Letzter().stat, stOhneStart);
  EXPECT_EQ(Letzter().ta, taRoh);
  EXPECT_EQ(Apdu(Letzter()), (Bytes{0x01, 0x00}));
}

// --- Unframed bytes -----------------------------------------------------------

TEST_F(Empfang, GarbageBeforeStartByte) {
  const Bytes frame = I(0, 0, MessFloat(2));
  // The three leading bytes become one unframed record of exactly those bytes, then the frame
  // follows as its own record.
  Feed(Bytes{0x01, 0x02, 0x03} + frame);
  ASSERT_EQ(log.records.size(), 2u);
  EXPECT_EQ(log.records[0].stat, stOhneStart);
  EXPECT_EQ(log.records[0].ta, taRoh);
  EXPECT_EQ(Apdu(log.records[0]), (Bytes{1, 2, 3}));
  EXPECT_EQ(log.records[0].idm, 12);
  EXPECT_EQ(log.records[1].stat, stOk);
  EXPECT_EQ(Apdu(log.records[1]), frame);
}

TEST_F(Empfang, UnframedBytesAreCutAt134) {
  Bytes g(300, 0x55);
  // 300 unframed bytes: two records of 134 bytes each (268), and the remaining 32 stay pending.
  Feed(g);
  ASSERT_EQ(log.records.size(), 2u);
  for (const T_Telegramm& r : log.records) {
    EXPECT_EQ(r.stat, stOhneStart);
    EXPECT_EQ(r.ta, taRoh);
    EXPECT_EQ(r.lg - r.idm, 134);
  }
  EXPECT_EQ(e.em.bnr, 300 - 268);
  Schliessen();
  ASSERT_EQ(log.records.size(), 3u);
  EXPECT_EQ(Letzter().lg - Letzter().idm, 32);
}

TEST_F(Empfang, UnframedRecordAfterFrameStartsClean) {
  // The previous record was an I frame with identity; the next one must not
  // inherit its kind or identity count.
  Feed(I(0, 0, MessFloat(1)) + Bytes{0x10, 0x20});
  Schliessen();
  ASSERT_EQ(log.records.size(), 2u);
  const T_Telegramm& r = Letzter();
  EXPECT_EQ(r.ta, taRoh);
  EXPECT_EQ(r.stat, stOhneStart);
  // Two bytes plus a fresh 12-byte identity, not the earlier frame's kind.
  EXPECT_EQ(r.lg, 2 + 12);
  EXPECT_EQ(r.idm, 12);
}

TEST_F(Empfang, EndPreparedWithPendingFrameBytes) {
  // Preparing an end for opening leaves bnr as it was; the pending bytes
  // become a record of their own and never push a write past the buffer.
  Feed(Bytes{0x68, 0xFF} + Bytes(200, 0x11));
  // Sets the two fields as an end prepared for opening would have them, while the 202 bytes of the
  // unfinished frame are still pending.
  e.em.syn = false;
  e.em.tlg = kUnsynMax;
  Feed({0x01, 0x02, 0x03});
  ASSERT_EQ(log.records.size(), 1u);
  EXPECT_EQ(Letzter().stat, stOhneStart);
  // 0x68 0xFF and the 200 filler bytes closed as one 202-byte record.
  EXPECT_EQ(Letzter().lg - Letzter().idm, 202);
  EXPECT_EQ(e.em.bnr, 3);
}

// --- Completion time t2 ---------------------------------------------------------

TEST_F(Empfang, PartialFrameClosedT2AfterLastChunk) {
  const Bytes f = I(0, 0, MessFloat(3));
  // The default t2 of 10 s at 50 ms per tick.
  const uint32_t t2 = Sekunden2Ticks(st.av, e.bp.t2);
  ASSERT_EQ(t2, 199u);  // 10 s at 50 ms
  Feed(Bytes(f.begin(), f.begin() + 10));
  st.av.Tick += 100;
  // Every new chunk restarts the completion time from the tick of that chunk.
  Feed(Bytes(f.begin() + 10, f.begin() + 20));  // restarts the completion time
  const uint32_t toc = st.av.Tick + t2;
  EXPECT_EQ(e.em.toc, toc);
  // One tick before toc nothing closes; at toc the 20 bytes close as a raw record with a length
  // error.
  st.av.Tick = toc - 1;
  EmpfangTick(e);
  EXPECT_TRUE(log.records.empty());
  st.av.Tick = toc;
  EmpfangTick(e);
  ASSERT_EQ(log.records.size(), 1u);
  EXPECT_EQ(Letzter().stat, stLaenge);
  EXPECT_EQ(Letzter().ta, taRoh);
  EXPECT_EQ(Apdu(Letzter()), Bytes(f.begin(), f.begin() + 20));
  EXPECT_EQ(e.ctl.vr, 0);  // never classified, so not counted

  // The late rest has no start byte: it is collected as unframed bytes.
  st.av.Tick += 500;
  // Tick has moved 500 on, so the completion time is counted again from here.
  Feed(Bytes(f.begin() + 20, f.end()));
  EXPECT_EQ(log.records.size(), 1u);
  // Same tick as the chunk, so nothing is due yet.
  EmpfangTick(e);
  EXPECT_EQ(log.records.size(), 1u);
  Schliessen();
  ASSERT_EQ(log.records.size(), 2u);
  EXPECT_EQ(Letzter().stat, stOhneStart);
  EXPECT_EQ(Apdu(Letzter()), Bytes(f.begin() + 20, f.end()));
}

TEST_F(Empfang, CompletionTimeSurvivesTickWrap) {
  st.av.Tick = 0xFFFFFFF0u;
  // L = 0x0E announces a 16-byte frame while only 3 bytes arrive, so the record stays open.
  Feed({0x68, 0x0E, 0x00});
  // 0xFFFFFFF0 + 199 wraps to 183.
  EXPECT_EQ(e.em.toc, 0xFFFFFFF0u + 199u);  // wrapped round to a small value
  // The current tick is numerically above toc yet must count as before it; a plain comparison
  // would close here.
  EmpfangTick(e);
  EXPECT_TRUE(log.records.empty());
  st.av.Tick = e.em.toc;
  EmpfangTick(e);
  EXPECT_EQ(log.records.size(), 1u);
}

// --- Any cut of the stream gives the same records --------------------------------

struct Satz {
  // The fields of one record that must match between runs.
  uint8_t stat, ta, ek, idm;
  Bytes b;
  bool operator==(const Satz&) const = default;
};

// A fixed stream built from seed 7: 150 random pieces followed by a crafted tail.
class Strom {
 public:
  Bytes bytes;
  int rahmen = 0;
  Strom() {
    std::mt19937 rng(7);
    uint16_t ns = 0;
    for (int i = 0; i < 150; ++i) {
      switch (rng() % 8) {
        case 0: bytes = bytes + S(ns); ++rahmen; break;  // our V(S) stays 0: N(R) out of window for ns > 0
        case 1: bytes = bytes + U(i % 2 ? 0x40 : 0x80); ++rahmen; break;
        case 2: {  // garbage without start bytes
          const int n = 1 + int(rng() % 200);
          // Bytes from 0x69 to 0xCC, never 0x68, so a garbage run never looks like a frame start.
          for (int k = 0; k < n; ++k) bytes.push_back(uint8_t(0x69 + rng() % 100));
          break;
        }
        // Up to 30 objects: 6 + 240 = 246 ASDU bytes, L = 250, within the allowed 253.
        default: bytes = bytes + I(ns++, 0, MessFloat(1 + int(rng() % 30), 3, float(i))); ++rahmen; break;
      }
    }
    bytes = bytes + Bytes{0x68, 0x01, 0x68, 0x03} + I(ns, 0, MessFloat(2)) + Bytes{0x68, 0x20, 0x01};
  }
};

TEST_F(Empfang, RecordsDoNotDependOnHowTheStreamIsCut) {
  const Strom s;
  auto lauf = [&](const std::vector<size_t>& schnitte) {
    // A fresh station with the fixture's settings and no services, so each run starts from the
    // same state.
    Station st2;
    RecLog log2;
    st2.av = st.av;
    st2.log = &log2;
    T_ComVar& e2 = st2.es1;
    e2.bp.fkt = fktClient;
    e2.se.startdt = true;
    e2.vid = kVId;
    size_t pos = 0;
    for (size_t n : schnitte) {
      EmpfangBytes(e2, s.bytes.data() + pos, int(n));
      EmpfangTick(e2);  // the tick does not advance, nothing may close
      pos += n;
    }
    EXPECT_EQ(pos, s.bytes.size());
    // Closes the trailing partial frame.
    st2.av.Tick = e2.em.toc;
    EmpfangTick(e2);
    std::vector<Satz> r;
    size_t summe = 0;
    for (const T_Telegramm& te : log2.records) {
      r.push_back({te.stat, te.ta, te.ek, te.idm, Satzbytes(te)});
      // Summing the APDU parts proves no input byte is lost or counted twice.
      summe += size_t(te.lg - te.idm);
    }
    EXPECT_EQ(summe, s.bytes.size());
    return r;
  };

  const std::vector<Satz> ganz = lauf({s.bytes.size()});
  // Every frame and every garbage run is its own record; the frames are well formed.
  int ok = 0, unframed = 0;
  for (const Satz& r : ganz) {
    ok += r.stat == stOk;
    unframed += r.stat == stOhneStart;
  }
  EXPECT_GT(ok, 100);
  EXPECT_GT(unframed, 10);
  EXPECT_EQ(ganz.back().stat, stLaenge);  // the trailing partial frame, closed by the tick

  // One byte per call, the finest cut.
  EXPECT_EQ(lauf(std::vector<size_t>(s.bytes.size(), 1)), ganz);
  std::mt19937 rng(11);
  for (int v = 0; v < 100; ++v) {
    std::vector<size_t> schnitte;
    for (size_t rest = s.bytes.size(); rest > 0;) {
      // Odd variants use chunks of 1 to 2000 bytes, even ones 1 to 9.
      const size_t n = std::min<size_t>(rest, v % 2 ? 1 + rng() % 2000 : 1 + rng() % 9);
      schnitte.push_back(n);
      rest -= n;
    }
    ASSERT_EQ(lauf(schnitte), ganz) << "variant " << v;
  }
}

// --- Sequence numbers ------------------------------------------------------------

TEST_F(Empfang, NsErrorSchedulesCloseAndKeepsVr) {
  e.ctl.vr = 5;
  // A close time already passed counts as no close pending.
  e.se.uhrcl = st.av.Tick - 1;
  // N(S) 6 while 5 is expected.
  Feed(I(6, 0, MessFloat(1)));
  EXPECT_EQ(Letzter().stat, stNs);
  EXPECT_EQ(e.ctl.vr, 5);
  EXPECT_EQ(e.ctl.wzl, 0u);
  // A close is scheduled 20 ticks ahead.
  EXPECT_EQ(e.se.uhrcl, st.av.Tick + 20);
  // A close already scheduled is not moved.
  const uint32_t geplant = e.se.uhrcl;
  st.av.Tick += 5;
  Feed(I(7, 0, MessFloat(1)));
  EXPECT_EQ(e.se.uhrcl, geplant);
  // The expected frame is taken again.
  Feed(I(5, 0, MessFloat(1)));
  EXPECT_EQ(Letzter().stat, stOk);
  EXPECT_EQ(e.ctl.vr, 6);
}

TEST_F(Empfang, SchliessenPlanenAcrossTickWrap) {
  st.av.Tick = 0xFFFFFFF8u;
  // One tick in the past: no close pending.
  e.se.uhrcl = st.av.Tick - 1;
  SchliessenPlanen(e);
  // 0xFFFFFFF8 + 20 wraps to 12.
  EXPECT_EQ(e.se.uhrcl, 12u);  // wrapped
  // Tick 0xFFFFFFFB lies before 12 under wrap-aware comparison, so the pending close stays.
  st.av.Tick += 3;
  SchliessenPlanen(e);
  EXPECT_EQ(e.se.uhrcl, 12u);  // still pending, not moved
  // Tick 13 is past 12, so a new close goes to 13 + 20 = 33.
  st.av.Tick = 13;
  SchliessenPlanen(e);
  EXPECT_EQ(e.se.uhrcl, 33u);
}

TEST_F(Empfang, IFrameCountsAndStartsT2) {
  e.bp.w = 3;
  Feed(I(0, 0, MessFloat(1)));
  EXPECT_EQ(e.ctl.wzl, 1u);
  // t2 is 199 ticks from the fixture's tick length.
  EXPECT_EQ(e.ctl.uhrt2, 199u);
  e.ctl.uhrt2 = 50;  // running: not restarted
  Feed(I(1, 0, MessFloat(1)));
  EXPECT_EQ(e.ctl.uhrt2, 50u);
  e.ctl.uhrt2 = 0;
  Feed(I(2, 0, MessFloat(1)));  // wzl reaches w: the S frame is due now, not after t2
  EXPECT_EQ(e.ctl.wzl, 3u);
  EXPECT_EQ(e.ctl.uhrt2, 0u);
}

TEST_F(Empfang, NrWindowWithWrap) {
  // N(R) is accepted only if it lies, modulo 32768, from ack up to vs inclusive; e.g. vs 2, ack
  // 32766 accepts 32766, 32767, 0, 1, 2 and refuses 3 and 32765.
  struct NrFall {
    uint16_t vs, ack, nr;
    bool ok;
  } faelle[] = {
      {0, 0, 0, true},       {5, 2, 2, true},       {5, 2, 5, true},         {5, 2, 6, false},
      {5, 2, 1, false},      {2, 32766, 32767, true}, {2, 32766, 0, true},   {2, 32766, 2, true},
      {2, 32766, 3, false},  {2, 32766, 32765, false}, {32767, 0, 32767, true},
  };
  for (const NrFall& f : faelle) {
    e.ctl.vs = f.vs;
    e.ctl.ack = f.ack;
    EXPECT_EQ(PruefeNr(e, f.nr), f.ok) << f.vs << " " << f.ack << " " << f.nr;
  }
  // Through the S-frame path: in window updates ack, outside leaves it.
  e.ctl.vs = 2;
  e.ctl.ack = 32766;
  Feed(S(0));
  EXPECT_EQ(Letzter().stat, stOk);
  EXPECT_EQ(e.ctl.ack, 0);
  Feed(S(3));
  EXPECT_EQ(Letzter().stat, stNr);
  EXPECT_EQ(e.ctl.ack, 0);
  // An S frame of wrong length is not looked at.
  Feed(Rahmen(1, 2 << 1, {0, 0}));
  EXPECT_EQ(e.ctl.ack, 0);
  EXPECT_EQ(e.ctl.vr, 0);
}

TEST_F(Empfang, IFrameNrOutsideWindowStillAdvancesVr) {
  e.ctl.vs = 3;
  e.ctl.ack = 1;
  // N(R) 4 lies outside 1 to 3: stNr, but N(S) 0 is still counted.
  Feed(I(0, 4, MessFloat(1)));
  EXPECT_EQ(Letzter().stat, stNr);
  EXPECT_EQ(e.ctl.vr, 1);
  EXPECT_EQ(e.ctl.ack, 1);
  EXPECT_EQ(e.ctl.wzl, 1u);
  Feed(I(1, 3, MessFloat(1)));
  EXPECT_EQ(Letzter().stat, stOk);
  EXPECT_EQ(e.ctl.ack, 3);
}

TEST_F(Empfang, ReceiveSequenceWrapsTo0) {
  e.ctl.vr = 32767;
  // After 32767 the next expected N(S) is 0.
  Feed(I(32767, 0, MessFloat(1)) + I(0, 0, MessFloat(1)) + I(1, 0, MessFloat(1)));
  ASSERT_EQ(log.records.size(), 3u);
  for (const T_Telegramm& r : log.records) EXPECT_EQ(r.stat, stOk);
  EXPECT_EQ(e.ctl.vr, 2);
}

TEST_F(Empfang, MonitorAndOfflineTakeNumbersAsTheyCome) {
  st.av.online = false;
  // Offline, N(S) 9 and N(R) 9 are taken without any check or count.
  Feed(I(9, 9, MessFloat(1)));
  EXPECT_EQ(Letzter().stat, stOk);
  EXPECT_EQ(e.ctl.vr, 0);
  EXPECT_EQ(e.ctl.wzl, 0u);
}

// --- Data-transfer state -----------------------------------------------------

TEST_F(Empfang, DataTransferStateTable) {
  struct ZFall {
    int32_t fkt;
    bool startdt, stopdt;
    Bytes frame;
    uint8_t stat;
  };
  const Bytes i0 = I(0, 0, MessFloat(1));
  const std::vector<ZFall> faelle = {
      {fktClient, false, false, i0, stOhneStartdt},
      {fktClient, false, false, S(0), stOhneStartdt},
      {fktClient, false, true, i0, stOk},
      {fktClient, false, true, S(0), stOk},
      {fktServer, false, false, i0, stOhneStartdt},
      {fktServer, false, true, i0, stOhneStartdt},
      {fktServer, false, true, S(0), stOk},
      {fktServer, false, false, S(0), stOhneStartdt},
      {fktServer, true, false, i0, stOk},
      {fktClient, false, false, U(0x40), stOk},
      {fktClient, false, false, I(0, 0, MessFloat(1, 6)), stUrsache},  // the ASDU fault wins
      {fktMonitor, false, false, i0, stOk},
      {fktAus, false, false, i0, stOk},
  };
  for (size_t k = 0; k < faelle.size(); ++k) {
    const ZFall& f = faelle[k];
    SCOPED_TRACE(k);
    e.ctl = {};
    e.bp.fkt = f.fkt;
    e.se.startdt = f.startdt;
    e.se.stopdt = f.stopdt;
    Feed(f.frame);
    EXPECT_EQ(Letzter().stat, f.stat);
  }
}

TEST_F(Empfang, IFrameBeforeStartdtStillCounted) {
  e.se.startdt = false;
  // Both frames are logged, counted and passed to the reaction even without STARTDT; the trace
  // shows log then reaction per frame.
  Feed(I(0, 0, MessFloat(1)) + I(1, 0, MessFloat(1)));
  ASSERT_EQ(log.records.size(), 2u);
  EXPECT_EQ(log.records[1].stat, stOhneStartdt);
  EXPECT_EQ(e.ctl.vr, 2);
  EXPECT_EQ(e.ctl.wzl, 2u);
  EXPECT_EQ(dienste.ablauf, "LRLR");
}

// --- Hand-over to log and services ---------------------------------------------

TEST_F(Empfang, MonitorAndOffEndsOnlyLog) {
  for (int32_t fkt : {fktMonitor, fktAus}) {
    log.records.clear();
    dienste.ablauf.clear();
    e.ctl = {};
    e.bp.fkt = fkt;
    const Bytes f = I(0, 0, MessFloat(1));
    Feed(Bytes{1, 2} + f);
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[0].idm, 0);
    EXPECT_EQ(Satzbytes(log.records[0]), (Bytes{1, 2}));
    EXPECT_EQ(log.records[1].idm, 0);
    EXPECT_EQ(Satzbytes(log.records[1]), f);
    EXPECT_EQ(dienste.ablauf, "LL");
  }
  EXPECT_EQ(e.ctl.vr, 1);  // the end switched off still numbers, the monitor does not
}

TEST_F(Empfang, ServicesInOrderWithBareApduForTheReaction) {
  // btest switches the time-tag test on; it runs before logging, the reaction after.
  e.bp.btest = true;
  dienste.zeitOk = false;
  // C_SC_TA_1, activation: time tag tested and failed.
  const Bytes f = I(0, 0, MitObjekt(Kopf(58, 1, 6), 8));
  Feed(f);
  EXPECT_EQ(dienste.ablauf, "ZLR");
  EXPECT_EQ(Letzter().stat, stBefehlZeit);
  ASSERT_EQ(dienste.beiReaktion.size(), 1u);
  // The reaction sees the frame's length without the 12 identity bytes.
  EXPECT_EQ(dienste.beiReaktion[0].lg, int(f.size()));
  EXPECT_EQ(dienste.beiReaktion[0].stat, stBefehlZeit);

  struct DFall {
    Bytes frame;
    const char* ablauf;
  } faelle[] = {
      {I(1, 0, MitObjekt(Kopf(58, 1, 10), 8)), "LR"},       // termination: no test
      {I(2, 0, MitObjekt(Kopf(58, 1, 8), 8)), "ZLR"},       // deactivation: tested
      {I(3, 0, MitObjekt(Kopf(58, 1, 6), 1)), "LR"},        // too short to hold the tag
      {I(4, 0, MitObjekt(Kopf(122, 1, 5), 4)), "DLR"},      // F_SC_NA_1 to the file transfer
      {I(5, 0, MitObjekt(Kopf(122, 1, 6), 4)), "LR"},       // cause not admissible: not passed on
      {I(6, 0, MitObjekt(Kopf(45, 1, 6), 1)), "LR"},
      {S(0), "LR"},
      {U(0x40), "LR"},
  };
  for (const DFall& d : faelle) {
    dienste.ablauf.clear();
    Feed(d.frame);
    // On failure the type octet names the row.
    EXPECT_EQ(dienste.ablauf, d.ablauf) << int(d.frame[6]);
  }
  e.bp.btest = false;
  dienste.ablauf.clear();
  // With btest off no time-tag test runs and the same frame is stOk.
  Feed(I(7, 0, MitObjekt(Kopf(58, 1, 6), 8)));
  EXPECT_EQ(dienste.ablauf, "LR");
  EXPECT_EQ(Letzter().stat, stOk);
}

// With no log and no services, receiving still numbers frames and keeps the last record in em.te,
// here the three unframed bytes with no identity.
TEST_F(Empfang, WithoutLogOrServicesNothingBreaks) {
  st.log = nullptr;
  st.receive = nullptr;
  Feed(I(0, 0, MessFloat(1)) + S(0) + Bytes{1, 2, 3});
  Schliessen();
  EXPECT_EQ(e.ctl.vr, 1);
  EXPECT_EQ(e.em.te.stat, stOhneStart);
  EXPECT_EQ(e.em.te.lg, 3);
}

TEST_F(Empfang, OverrideSourceCodeAndSecondEnd) {
  T_ComVar& e2 = st.es2;
  e2.bp.fkt = fktServer;
  e2.se.startdt = true;
  e2.vid = kVId;
  const Bytes f = U(0x40);
  EmpfangBytes(e2, f.data(), int(f.size()));
  // Records from end 2 carry ekE2 by default; setting em.ekm overrides the source code.
  EXPECT_EQ(Letzter().ek, ekE2);
  e2.em.ekm = ekE1;
  EmpfangBytes(e2, f.data(), int(f.size()));
  EXPECT_EQ(Letzter().ek, ekE1);
}

TEST(AnhaengenVId, SwapsForSentAndRefusesOverflow) {
  T_Telegramm te{};
  te.lg = 6;
  te.ek = ekS1;
  // A sent record gets source and destination swapped: destination address first, then source,
  // then both ports swapped.
  ASSERT_TRUE(AnhaengenVId(kVId, te));
  EXPECT_EQ(te.lg, 18);
  EXPECT_EQ(te.idm, 12);
  const Bytes getauscht{0x0A, 0x00, 0x00, 0x14, 0x0A, 0x00, 0x00, 0x0A, 0xC3, 0x50, 0x09, 0x64};
  EXPECT_EQ(Bytes(te.b + 6, te.b + 18), getauscht);

  for (uint8_t ek : {ekE1, ekE2, ekS2}) {
    te.lg = 0;
    te.ek = ek;
    ASSERT_TRUE(AnhaengenVId(kVId, te));
    T_VId v;
    std::memcpy(&v, te.b, 12);
    // For received codes the identity is stored as is, for sent ones swapped.
    EXPECT_EQ(v.ips, EkEmpfangen(ek) ? kVId.ips : kVId.ipd);
    EXPECT_EQ(v.prts, EkEmpfangen(ek) ? kVId.prts : kVId.prtd);
  }

  // 258 + 12 = 270 fills b exactly; at 259 the append is refused and lg and idm stay as they were.
  te.lg = 258;  // fits exactly to the end of b
  ASSERT_TRUE(AnhaengenVId(kVId, te));
  EXPECT_EQ(te.lg, 270);
  te.lg = 259;
  te.idm = 0;
  EXPECT_FALSE(AnhaengenVId(kVId, te));
  EXPECT_EQ(te.lg, 259);
  EXPECT_EQ(te.idm, 0);
}

TEST(Sekunden2Ticks, ByMeasuredTick) {
  T_AllgVar av;
  struct {
    uint32_t ms, s, ticks;
  } faelle[] = {{50, 15, 299}, {70, 15, 213}, {45, 10, 221}, {60, 0, 0}, {50, 5000000, 99700000}};
  // Each row gives the tick length, the seconds and the expected ticks; zero seconds gives zero
  // ticks.
  for (auto f : faelle) {
    av.msjetick = f.ms;
    EXPECT_EQ(Sekunden2Ticks(av, f.s), f.ticks) << f.ms << " " << f.s;
  }
}

}  // namespace

}  // namespace telebench
