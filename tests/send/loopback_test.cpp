// One station, ES1 a server and ES2 its client over loopback TCP: a set and
// a list on ES1, started by the start of data transfer, reach ES2 exactly
// as defined, with their count and wait kept in ticks.
#include <gtest/gtest.h>

#include <cstring>

#include "SendTestSupport.h"
#include "decode/Catalogue.h"
#include "send/ListRows.h"
#include "send/Sender.h"
#include "support/LoopbackStation.h"

namespace telebench {

namespace {

class SendLoopback : public LoopbackStation {
 protected:
  std::unique_ptr<Sender> sender;

  void SetUp() override {
    sendtest::LoadTexts(st.av);
    sender = std::make_unique<Sender>(st, [] { return sendtest::NowMs(); });
    Wire(sender.get());
  }
  std::vector<size_t> Records(uint8_t ek) const {
    std::vector<size_t> r;
    for (size_t i = 0; i < log.records.size(); ++i)
      if (log.records[i].ek == ek && log.records[i].ta == taI) r.push_back(i);
    return r;
  }
};

TEST_F(SendLoopback, SetAndListStartedByDataTransferReachTheOtherEnd) {
  const quint16 port = FreeLoopbackPort();
  Server(st.es1, port);
  Client(st.es2, port);

  // Set 1: a float with time tag, three telegrams 500 ms (10 ticks) apart.
  T_SendSet s = sender->set(1);
  s.h.trigger = trDataTransfer;
  s.h.typ = 36;
  s.h.cot = 3;
  s.h.ori = 5;
  s.h.ca = 7;
  s.h.oa = 1000;
  s.h.value = FloatAsValue(12.5f);
  s.h.qual = 0x10;
  s.h.count = 3;
  s.h.wait = 500;
  s.h.time1 = sendtest::DateTimeNumber(QDate(2024, 6, 30), QTime(8, 9, 10));
  s.h.ms1 = 11;
  s.h.flags1 = tfSU;
  sender->StoreSendTelegram(1, s);
  // List 1: five measured values in a row, two passes 500 ms apart.
  auto l = std::make_unique<T_SendList>(sender->list(1));
  for (int r = 1; r <= 5; ++r) l->rows[r - 1] = T_ListRow{uint32_t(2000 + r), FloatAsValue(float(r)), 1, 13, 3, 0};
  l->h.trigger = trDataTransfer;
  l->h.ca = 7;
  l->h.count = 2;
  l->h.wait = 500;
  sender->StoreSendList(1, *l, sender->sides(1));

  // Link-event triggers open to both ends (the shipped setting): the
  // client's receipt of the STARTDT con must not start them a second time.
  ASSERT_FALSE(st.av.texts.EmGleichSe);
  OnlineSetzen(st, true);
  ASSERT_TRUE(Warten([&] { return st.es1.connected && st.es2.connected; }));
  for (int i = 0; i < 200 && Records(ekE2).size() < 5; ++i) Takt();

  const auto sent = Records(ekS1);
  const auto got = Records(ekE2);
  ASSERT_EQ(sent.size(), 5u);
  ASSERT_EQ(got.size(), 5u);
  // In the order sent: set, list, then the set and the list again after
  // their waits, then the set's third telegram.
  std::vector<int> kinds;
  for (size_t i : sent) kinds.push_back(log.records[i].b[6]);
  EXPECT_EQ(kinds, std::vector<int>({36, 13, 36, 13, 36}));
  std::vector<uint32_t> setTicks, listTicks;
  for (size_t i : sent) (log.records[i].b[6] == 36 ? setTicks : listTicks).push_back(log.ticks[i]);
  EXPECT_EQ(setTicks[1] - setTicks[0], 10u);
  EXPECT_EQ(setTicks[2] - setTicks[1], 10u);
  EXPECT_EQ(listTicks[1] - listTicks[0], 10u);
  // What ES2 received is what ES1 sent, byte for byte, and correct.
  for (size_t k = 0; k < 5; ++k) {
    const T_Telegramm& a = log.records[sent[k]];
    const T_Telegramm& b = log.records[got[k]];
    ASSERT_EQ(a.lg, b.lg);
    EXPECT_EQ(std::memcmp(a.b, b.b, size_t(a.lg - a.idm)), 0) << k;
    EXPECT_EQ(b.stat, stOk) << k;
  }
  const T_Telegramm& first = log.records[got[0]];
  const int idm = first.idm;
  EXPECT_EQ(sendtest::Hex(first.b + 6, first.lg - 6 - idm),
            "24 01 03 05 07 00 E8 03 00 00 00 48 41 10 1B 27 09 88 1E 06 18");
  const T_Telegramm& list = log.records[got[1]];
  EXPECT_EQ(list.struk, 0x85);
  EXPECT_EQ(ObjAddr(5, list), 2005u);
  float v5 = 0;
  std::memcpy(&v5, list.b + ObjElem(5, list), 4);
  EXPECT_EQ(v5, 5.0f);
  EXPECT_FALSE(sender->Running());
}

}  // namespace

}  // namespace telebench
