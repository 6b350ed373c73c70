// Arbitrary bytes as a filter file: the loader refuses without touching the
// current filter or takes the record; a taken record, prepared, is tested
// against fixed telegrams and against a telegram made of the bytes behind the
// filter part, and never reads outside either.
#include <QByteArray>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "log/FilterFile.h"
#include "decode/ObjectLocator.h"
#include "log/FilterDecision.h"

namespace telebench {

namespace {

bool Same(const T_FilterEx& a, const T_FilterEx& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

T_Telegramm Blank() {
  T_Telegramm te;
  std::memset(&te, 0, sizeof te);
  te.lga = 40;
  te.ek = ekE1;
  te.stat = stOk;
  te.nr = 7;
  te.dt = 45000.25;
  return te;
}

// I frame M_ME_NA_1, SQ = 0, two objects, with connection identity.
T_Telegramm Measured() {
  T_Telegramm te = Blank();
  const uint8_t b[] = {0x68, 22, 0, 0, 0, 0, 9, 2, 3, 0, 1, 0, 0xE8, 3, 0, 0x10, 0, 0x80,
                       0xD0, 7, 0, 0x20, 0, 0x01, 10, 0, 0, 1, 10, 0, 0, 2, 0x09, 0x64, 0xC0, 0x00};
  std::memcpy(te.b, b, sizeof b);
  te.ta = taI;
  te.lg = sizeof b;
  te.idm = 12;
  return te;
}

// I frame M_SP_NA_1, SQ = 1, 127 objects announced, few present.
T_Telegramm Sequence() {
  T_Telegramm te = Blank();
  const uint8_t b[] = {0x68, 16, 0, 0, 0, 0, 1, 0xFF, 0x14, 0, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x81, 0x00, 0xF1};
  std::memcpy(te.b, b, sizeof b);
  te.ta = taI;
  te.lg = sizeof b;
  te.stat = stRoh;
  return te;
}

T_Telegramm Frame(uint8_t ta, uint8_t stat) {
  T_Telegramm te = Blank();
  te.ta = ta;
  te.stat = stat;
  te.b[12] = 0x81;  // VLAN tag
  te.b[16] = 0x08;
  te.b[18] = 0x4F;  // 60-byte IPv4 header
  te.lg = 18 + 60 + 20;
  return te;
}

T_Telegramm Message() {
  T_Telegramm te = Blank();
  te.ta = taMeldung;
  te.stat = 19;
  te.lg = 8;
  return te;
}

T_AllgVar& Settings(int which) {
  static T_AllgVar av[3];
  static bool ready = false;
  if (!ready) {
    const int ca[3][6] = {{1, 16}, {2, 8, 8}, {5, 4, 4, 4, 2, 2}};
    const int oa[3][6] = {{1, 24}, {3, 8, 8, 8}, {5, 4, 4, 4, 4, 8}};
    for (int i = 0; i < 3; ++i) {
      av[i].ap.adrca.anz = ca[i][0];
      av[i].ap.adrioa.anz = oa[i][0];
      for (int k = 0; k < 5; ++k) {
        av[i].ap.adrca.fd[k] = ca[i][k + 1];
        av[i].ap.adrioa.fd[k] = oa[i][k + 1];
      }
    }
    ready = true;
  }
  return av[which % 3];
}

void Exercise(T_AllgVar& av, const T_FilterEx& f, const T_Telegramm& te, int32_t oldest) {
  for (int output = 0; output < 2; ++output) {
    FilterContext c;
    c.av = &av;
    c.oldestNr = oldest;
    c.output = output != 0;
    c.mitLink = (oldest & 1) != 0;
    c.view = 3 + (oldest & 3);
    (void)FilterTest(f, te, c);
    av.log.afi = f;
    av.log.afi.ein = output != 0;
    (void)OutputFilterTest(te, c);
  }
  // Objects located within the stored APDU and within whatever a damaged
  // record claims.
  for (int j = 0; j <= 128; ++j) {
    for (const int apdu : {StoredApduLength(te), int(te.lg)}) {
      const ObjectPlace o = LocateObject(te, j, apdu);
      (void)FilterObjectTest(f, te, o, av);
      uint8_t q;
      (void)o.Quality(te, q);
      (void)o.TimeMinute(te, q);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  T_AllgVar& av = Settings(size > 0 ? data[0] : 0);

  // As it stands: refused without a trace, or taken whole except anzvb.
  T_FilterEx current = FilterReset(av);
  current.ta = fkAck;
  FilterPrepare(current, av);
  T_FilterEx f = current;
  const FilterLoadResult r = FilterFromBytes(bytes, f);
  if (r != FilterLoadResult::Ok && !Same(f, current)) std::abort();
  if (r == FilterLoadResult::Ok && (size != kFilterLaenge && size != kFilterLaengeAlt)) std::abort();
  if (f.anzvb != current.anzvb) std::abort();

  // Made acceptable (marker set, cut to 768), so every field reaches the tests.
  QByteArray fixed = bytes.left(kFilterLaenge);
  fixed.append(QByteArray(kFilterLaenge - fixed.size(), '\0'));
  fixed[2] = char(kFilterLaenge & 0xFF);
  fixed[3] = char(kFilterLaenge >> 8);
  T_FilterEx g = current;
  if (FilterFromBytes(fixed, g) != FilterLoadResult::Ok) std::abort();

  // Unprepared records (counts as the file says) are tested safely too.
  T_FilterEx unprepared;
  std::memcpy(&unprepared, fixed.constData(), sizeof unprepared);
  auto* u = reinterpret_cast<unsigned char*>(&unprepared);
  for (size_t o = offsetof(T_FilterEx, ein); o <= offsetof(T_FilterEx, vgdata); ++o) u[o] = u[o] != 0;

  FilterPrepare(g, av);
  if (g.anzvb < 7 || g.anzvb > 14 || g.ioavb > g.anzvb || g.akt > 1 || g.ken == 0 || g.ta == 0) std::abort();
  T_FilterEx again = g;
  FilterPrepare(again, av);
  if (!Same(again, g)) std::abort();

  // A telegram from the bytes behind the filter part, as damaged as they make it.
  T_Telegramm raw = Blank();
  if (size > kFilterLaenge)
    std::memcpy(&raw, data + kFilterLaenge, std::min(sizeof raw, size - kFilterLaenge));

  const T_Telegramm fixedOnes[] = {Measured(), Sequence(), Frame(taCapture1, 50), Frame(taCapture2, 53),
                                   Frame(taCapture3, 51), Message(), raw};
  const int32_t oldest = size > 4 ? int32_t(data[1] | data[2] << 8 | data[3] << 16 | uint32_t(data[4]) << 24) : 1;
  for (const T_Telegramm& te : fixedOnes) {
    Exercise(av, g, te, oldest);
    Exercise(av, unprepared, te, oldest);
  }

  // What is saved loads back as it was.
  T_FilterEx back = g;
  back.anzvb = 0;
  if (FilterFromBytes(FilterBytes(g), back) != FilterLoadResult::Ok) std::abort();
  back.anzvb = g.anzvb;
  back.id = g.id;
  if (!Same(back, g)) std::abort();
  return 0;
}

}  // namespace telebench
