#pragma once
// Operating parameters of one connection end. Stored inside the parameter file
// and the log and send-definition file headers, so the layout is fixed.
#include <cstdint>

#include "core/Pack.h"
#include "core/ShortString.h"

namespace telebench {

// Function of an end (`fkt`).
enum EndeFunktion : int32_t { fktAus = 0, fktClient = 1, fktServer = 2, fktMonitor = 3 };

constexpr int kIec104Port = 2404;

#pragma pack(push, 1)
// IPv4 socket address as stored: family, port in host order, address in
// network order, eight zero bytes.
struct T_SockAddrIn {
  uint16_t family;
  uint16_t port;
  uint32_t addr;
  uint8_t zero[8];
};
static_assert(sizeof(T_SockAddrIn) == 16);

struct T_BetriebsPar {
  int32_t lg;             // record length, 492
  int32_t ilo;            // reserved
  int32_t port;           // reserved
  int32_t anr;            // index into the list of local IPv4 addresses
  uint32_t t0;            // connection establishment, seconds
  uint32_t t1;            // acknowledgement of sent I frames and U act frames
  uint32_t t2;            // latest acknowledgement of received I frames; partial-frame completion
  uint32_t t3;            // idle time before TESTFR act; 0 switches the test off
  int32_t tlg;            // maximum APDU length when packing objects
  uint16_t k;             // maximum sent, unacknowledged I frames
  uint16_t w;             // received I frames after which an S frame is sent
  int32_t fkt;            // EndeFunktion
  bool bcon;              // received commands are confirmed automatically
  bool btest;             // time tags of received commands are tested
  uint8_t res2[2];
  int32_t frtyp;          // frame type of the monitor function, 0..2
  int32_t BefTol;         // tolerance of the command time-tag test, ms
  uint8_t f1[8];
  ShortString<80> ipstr;  // remote address as entered
  T_SockAddrIn ipa;       // port (0 = 2404) and remote/accepted address
  uint32_t ipa2;          // second address of the monitor function
  uint8_t f2[80];
  bool und;               // two monitor addresses joined by "&"
  bool f3, f4, f5;
  ShortString<84> logtxt; // free text logged when the end is opened or closed
  uint8_t res[160];
};
#pragma pack(pop)

static_assert(sizeof(T_BetriebsPar) == 492);
TB_ASSERT_OFFSET(T_BetriebsPar, anr, 12);
TB_ASSERT_OFFSET(T_BetriebsPar, t0, 16);
TB_ASSERT_OFFSET(T_BetriebsPar, t3, 28);
TB_ASSERT_OFFSET(T_BetriebsPar, tlg, 32);
TB_ASSERT_OFFSET(T_BetriebsPar, k, 36);
TB_ASSERT_OFFSET(T_BetriebsPar, w, 38);
TB_ASSERT_OFFSET(T_BetriebsPar, fkt, 40);
TB_ASSERT_OFFSET(T_BetriebsPar, bcon, 44);
TB_ASSERT_OFFSET(T_BetriebsPar, btest, 45);
TB_ASSERT_OFFSET(T_BetriebsPar, frtyp, 48);
TB_ASSERT_OFFSET(T_BetriebsPar, BefTol, 52);
TB_ASSERT_OFFSET(T_BetriebsPar, ipstr, 64);
TB_ASSERT_OFFSET(T_BetriebsPar, ipa, 144);
TB_ASSERT_OFFSET(T_BetriebsPar, ipa2, 160);
TB_ASSERT_OFFSET(T_BetriebsPar, f2, 164);
TB_ASSERT_OFFSET(T_BetriebsPar, und, 244);
TB_ASSERT_OFFSET(T_BetriebsPar, logtxt, 248);
TB_ASSERT_OFFSET(T_BetriebsPar, res, 332);

// The defaults of ES1 (function server); ES2 starts as a copy with function off.
T_BetriebsPar BetriebsParDefault();

// The ranges of the end parameters, as the connection-parameter dialog takes them.
constexpr uint32_t kTimerMin = 1, kTimerMax = 255;  // t0, t1, t2, seconds
constexpr uint32_t kT3Max = 10000;                  // t3, seconds; 0 switches the test frames off
constexpr uint16_t kWindowMin = 1, kWindowMax = 1000;  // k and w
constexpr int32_t kApduLengthMin = 40, kApduLengthMax = 253;  // tlg
constexpr int32_t kCommandToleranceMax = 10000000;  // BefTol, ms

// Puts every value that no dialog can choose (from a crafted or damaged file
// header, say) back to its default: timers, windows, APDU length, function,
// frame type, tolerance and a negative address index; the monitor function
// only where it is allowed (ES1). A port is any 16-bit value (0 stands for the
// standard port). Every path that loads end parameters runs it. True when
// something was changed.
bool NormaliseEndParameters(T_BetriebsPar& bp, bool monitorAllowed = true);

// Port 0 stands for the standard port wherever one is opened or shown.
inline int EffektiverPort(const T_BetriebsPar& bp) { return bp.ipa.port ? bp.ipa.port : kIec104Port; }

}  // namespace telebench
