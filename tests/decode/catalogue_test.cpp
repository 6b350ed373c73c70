#include <gtest/gtest.h>

#include <cstring>

#include "config/TextTable.h"
#include "decode/Catalogue.h"

namespace telebench {

namespace {
// A text table whose admissible causes are 3, 6 and 13 for every type, except
// C_IC_NA_1 (100), which allows only 7; text 1009 knows causes 1..47.
T_AllgVar TestTexte() {
  T_AllgVar av;
  for (int n = 0; n < 1100; ++n) av.texts.TxtList.append(QString());
  av.texts.TxtList[70] = QStringLiteral("Typ ");
  av.texts.TxtList[71] = QStringLiteral("M_SP_NA_1  Einzelmeldung");
  av.texts.TxtList[72] = QStringLiteral("M_SP_TA_1  Einzelmeldung mit Zeit");
  av.texts.TxtList[205] = QStringLiteral("spont  spontan");
  av.texts.TxtList[208] = QStringLiteral("akt");
  QString alle;
  for (int c = 1; c <= 47; ++c) alle += QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'));
  av.texts.TxtList[1009] = alle;
  for (int p = 1; p <= 60; ++p) av.texts.TxtList[1009 + p] = QStringLiteral("030613");
  ApplyTextSettings(av);
  av.PutText(1009 + PickPos(av.texts, 100), QString(QChar(7)));
  av.texts.UrsMengen[size_t(PickPos(av.texts, 100))] = uint64_t(1) << 7;
  return av;
}

// An I-format APDU of type t with n objects, correct length, cause c.
T_Telegramm Asdu(int t, int n, bool sq, int c, int idm = 0) {
  T_Telegramm te;
  std::memset(&te, 0, sizeof te);
  te.ta = taI;
  const int L = ElemLen(t);
  int lg = 12 + n * L + 3 * (sq ? 1 : n);
  if (t == 125) lg = 19 + 4;
  te.b[0] = 0x68;
  te.b[1] = uint8_t(lg - 2);
  te.typ = uint8_t(t);
  te.struk = uint8_t(n | (sq ? 0x80 : 0));
  te.urs = uint8_t(c);
  te.ca = 1;
  te.b[12] = 0x10;
  if (t == 125) te.b[18] = 4;
  te.lg = int16_t(lg + idm);
  te.idm = uint8_t(idm);
  return te;
}
}  // namespace

TEST(Catalogue, TableSpotChecksAndPickList) {
  const T_AllgVar av = TestTexte();
  EXPECT_EQ(av.texts.maxpicktyp, 60);
  const int erwartet[] = {1, 3, 5, 7, 9, 11, 13, 15, 20, 21, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                          40, 45, 46, 47, 48, 49, 50, 51, 58, 59, 60, 61, 62, 63, 64, 70, 100, 101, 102, 103,
                          105, 107, 110, 111, 112, 113, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133};
  for (int p = 1; p <= 60; ++p) {
    EXPECT_EQ(PickType(av.texts, p), erwartet[p - 1]) << p;
    EXPECT_EQ(PickPos(av.texts, erwartet[p - 1]), p);
  }
  EXPECT_EQ(PickType(av.texts, 0), 0);
  EXPECT_EQ(PickType(av.texts, 61), 0);
  EXPECT_EQ(PickPos(av.texts, 2), 0);
  EXPECT_EQ(PickPos(av.texts, 130), 57);
  EXPECT_FALSE(TypValid(130));
  EXPECT_FALSE(TypValid(104));
  EXPECT_FALSE(TypValid(-1));
  EXPECT_FALSE(TypValid(300));
  EXPECT_TRUE(TypValid(127));
  EXPECT_EQ(ElemLen(36), 12);
  EXPECT_EQ(ElemLen(104), 2);
  EXPECT_EQ(ElemLen(999), 0);
  EXPECT_TRUE(TypHasTime(2));
  EXPECT_FALSE(TypHasCP56(2));
  EXPECT_TRUE(TypHasCP56(127));
  EXPECT_FALSE(TypHasTime(126));  // its tag is printed inside the element
  for (int t = 0; t < kTypAttrAnzahl; ++t) EXPECT_EQ(TypAttr[size_t(t)] & 0x0100, 0) << t;  // bit 8 never set
}

TEST(Catalogue, NamesSplitByView) {
  const T_AllgVar av = TestTexte();
  EXPECT_EQ(TypText(av.texts, 1, 3), "Einzelmeldung");
  EXPECT_EQ(TypText(av.texts, 1, 4), "M_SP_NA_1");
  EXPECT_EQ(TypText(av.texts, 2, 3), "Typ 2");  // not valid in IEC 104: generic name
  EXPECT_EQ(TypText(av.texts, 22, 7), "Typ 22");
  EXPECT_EQ(UrsText(av.texts, 3, 3), "spontan");
  EXPECT_EQ(UrsText(av.texts, 3, 5), "spont");
  EXPECT_EQ(UrsText(av.texts, 6, 3), "akt");  // no two blanks: used whole
  EXPECT_TRUE(UrsText(av.texts, 64, 3).isEmpty());
}

// Every type identification 0..255 with one object of the right length: 40 for
// IEC 104 types, 48 for 101-only types, 42 for the rest.
TEST(Catalogue, CheckAsduEveryType) {
  const T_AllgVar av = TestTexte();
  for (int t = 0; t < 256; ++t) {
    const bool sq = t == 126;  // F_DR_TA_1 only as a sequence
    T_Telegramm te = Asdu(t, 1, sq, t == 100 ? 7 : 3);
    const bool ok = CheckAsdu(te, av);
    uint8_t soll = stTypUnbekannt;
    if (t <= 127 && (TypAttr[size_t(t)] & taIec104)) soll = stOk;
    else if (t <= 127 && (TypAttr[size_t(t)] & ta101)) soll = stTyp101;
    EXPECT_EQ(te.stat, soll) << "type " << t;
    EXPECT_EQ(ok, soll == stOk) << "type " << t;
  }
}

TEST(Catalogue, CheckAsduStructureLengthAndCauseFaults) {
  T_AllgVar av = TestTexte();
  struct Fall {
    const char* name;
    T_Telegramm te;
    uint8_t soll;
  };
  auto mit = [](T_Telegramm te, auto f) { f(te); return te; };
  const Fall faelle[] = {
      {"14 octets", mit(Asdu(1, 1, false, 3), [](T_Telegramm& t) { t.lg = 14; }), stAsduLaenge},
      {"SQ=1, three single points", Asdu(1, 3, true, 3), stOk},
      {"SQ=0, three single points", Asdu(1, 3, false, 3), stOk},
      {"SQ=1 length for SQ=0", mit(Asdu(1, 3, true, 3), [](T_Telegramm& t) { t.struk = 3; }), stAsduLaenge},
      {"one octet too many", mit(Asdu(9, 2, false, 3), [](T_Telegramm& t) { ++t.lg; }), stAsduLaenge},
      {"identity bytes do not count", Asdu(13, 4, false, 3, 12), stOk},
      {"command with two objects", Asdu(45, 2, false, 6), stStruktur},
      {"command as sequence", Asdu(45, 1, true, 6), stStruktur},
      {"no objects", mit(Asdu(1, 0, false, 3), [](T_Telegramm& t) { t.lg = 15; }), stStruktur},
      {"directory with SQ=0", Asdu(126, 1, false, 3), stStruktur},
      {"directory with SQ=0, many", Asdu(126, 5, false, 3), stStruktur},
      {"101-only with SQ=0 and two objects", Asdu(2, 2, false, 3), stTyp101},
      {"101-only with a cause unknown to text 1009", Asdu(2, 1, false, 50), stUrsache},
      {"cause not admissible", Asdu(100, 1, false, 6), stUrsache},
      {"cause 0", Asdu(1, 1, false, 0), stUrsache},
      {"P/N and T bits ignored", Asdu(45, 1, false, 0xC6), stOk},
      {"segment with its own length", Asdu(125, 1, false, 0), stOk},
      {"segment with wrong length", mit(Asdu(125, 1, false, 0), [](T_Telegramm& t) { t.b[18] = 5; }), stAsduLaenge},
  };
  for (const Fall& f : faelle) {
    T_Telegramm te = f.te;
    CheckAsdu(te, av);
    EXPECT_EQ(te.stat, f.soll) << f.name;
  }

  // A cause unknown to text 1009 but with a colour of its own is 57; a known
  // cause that is merely not admissible stays 27 whatever its colour.
  T_Telegramm te = Asdu(1, 1, false, 50);
  CheckAsdu(te, av);
  EXPECT_EQ(te.stat, stUrsache);
  av.view.pfu.frb[50] = {1, 15};
  av.view.pfu.frb[6] = {1, 15};
  te = Asdu(1, 1, false, 50);
  CheckAsdu(te, av);
  EXPECT_EQ(te.stat, stUrsUnbekannt);
  te = Asdu(100, 1, false, 6);
  CheckAsdu(te, av);
  EXPECT_EQ(te.stat, stUrsache);

  // Other kinds are left alone.
  te = Asdu(22, 1, false, 3);
  te.ta = taS;
  te.stat = 99;
  EXPECT_TRUE(CheckAsdu(te, av));
  EXPECT_EQ(te.stat, 99);
}

TEST(Catalogue, ObjectLocation) {
  // SQ=1: consecutive addresses, elements packed.
  T_Telegramm te = Asdu(1, 3, true, 3);
  te.b[12] = 0x01;
  te.b[13] = 0x02;
  te.b[14] = 0x03;
  EXPECT_EQ(ObjAddr(1, te), 0x030201u);
  EXPECT_EQ(ObjAddr(3, te), 0x030203u);
  EXPECT_EQ(ObjElem(1, te), 15);
  EXPECT_EQ(ObjElem(3, te), 17);

  // SQ=0: each object has its own address.
  te = Asdu(9, 2, false, 3);  // element length 3
  te.b[12] = 5;
  te.b[18] = 9;
  EXPECT_EQ(ObjAddr(1, te), 5u);
  EXPECT_EQ(ObjAddr(2, te), 9u);
  EXPECT_EQ(ObjElem(2, te), 21);

  // An address beyond the stored length falls back to the first one.
  te.lg = 20;
  EXPECT_EQ(ObjAddr(2, te), 5u);
  // A corrupt length beyond b: object 65 of type 1 would sit at 268..270,
  // one octet past b, so the first address stands in.
  te = Asdu(1, 1, false, 3);
  te.b[12] = 5;
  te.lg = 300;
  EXPECT_EQ(ObjAddr(65, te), 5u);

  // Unknown types locate elements with length 1.
  te = Asdu(22, 2, false, 3);
  EXPECT_EQ(ObjElem(2, te), 19);
}

}  // namespace telebench
