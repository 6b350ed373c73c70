#pragma once
// The telegram record: one received or sent APDU, unframed bytes, a captured
// network frame or an internal message. Its leading bytes are the stored log
// record, so the layout is a file format.
#include <cstdint>

#include "core/Pack.h"
#include "core/ShortString.h"

namespace telebench {

// Kind of telegram (`ta`).
enum TelegrammArt : uint8_t {
  taRoh = 0,       // bytes that did not form a frame, or a frame rejected before classification
  taI = 1,         // numbered information transfer
  taS = 2,         // numbered supervisory acknowledgement
  taU = 3,         // unnumbered control: STARTDT, STOPDT, TESTFR
  taMeldung = 4,   // internal message of the station
  taCapture1 = 5,  // captured network frames of the monitor function
  taCapture2 = 6,
  taCapture3 = 7,
};

// Source code (`ek`): odd received, even sent.
enum EndeKennung : uint8_t { ekE1 = 1, ekS1 = 2, ekE2 = 3, ekS2 = 4 };
inline constexpr bool EkEmpfangen(uint8_t ek) { return (ek & 1) != 0; }

// Status (`stat`) of APDU telegrams. Below 40, 46 and 49 are faults.
enum TelegrammStatus : uint8_t {
  stOhneStart = 5,       // bytes received outside a frame
  stLaenge = 7,          // length error
  stUFormat = 8,         // U format: not exactly one function bit, or non-zero reserved octets
  stNs = 14,             // received N(S) differs from V(R)
  stNr = 15,             // received N(R) outside the window
  stOhneStartdt = 18,    // I or S frame outside data transfer
  stStruktur = 25,       // variable structure qualifier not admissible
  stAsduLaenge = 26,     // ASDU length does not match the number of objects
  stUrsache = 27,        // cause not admissible for the type
  stBefehlZeit = 28,     // command time tag outside tolerance
  stNegBest = 29,        // sent negative confirmation: command not in the response table
  stOk = 40,             // correct
  stRoh = 41,            // raw APDU from the operator, sent without sequence numbers
  stTypUnbekannt = 42,   // type identification not defined
  stEndeOffen = 44,      // internal message: end opened
  stEndeZu = 45,         // internal message: end closed
  stTyp101 = 48,         // type defined only for IEC 60870-5-101
  stUrsUnbekannt = 57,   // cause not defined
};
inline constexpr bool StatFehler(uint8_t s) { return s < 40 || s == 46 || s == 49; }

// Event codes of internal event messages (`ta` 4, layout 1).
enum Ereignis : uint8_t {
  evT1 = 13,              // t1 expired for a sent I frame (value: oldest unacknowledged N(S))
  evSocketFehler = 16,    // socket error (value: error code)
  evSendFehler = 17,      // sending failed (value: negated send result)
  evGetrennt = 19,        // connection closed by the peer
  evT0 = 20,              // t0 expired: connection not established
  evStartdtCon = 21,      // t1 expired waiting for STARTDT con
  evStopdtCon = 22,       // t1 expired waiting for STOPDT con
  evTestfrCon = 24,       // t1 expired waiting for TESTFR con
  evAdrAbgelehnt = 31,    // incoming connection refused: address not accepted (value: peer IPv4)
  evEndeBelegt = 32,      // incoming connection refused: end already connected (value: peer IPv4)
  evDuplex = 33,          // duplex copy not sendable on the other end
  evDateiBau34 = 34,      // building a file-transfer telegram failed
  evDateiBau36 = 36,
  evDatei39 = 39,         // file-transfer build failure or time-out
  evDateiZeit43 = 43,     // file transfer ended by time-out
};

// Message levels of internal text messages (`ta` 4, layout 2).
enum MeldeStufe : uint8_t { msFehler = 30, msVerbindung = 50, msInfo = 60 };

#pragma pack(push, 1)

// Connection identity, appended behind the APDU of every logged telegram of a
// client or server end. Addresses and ports in network byte order.
struct T_VId {
  uint32_t ips;   // source IPv4 address
  uint32_t ipd;   // destination IPv4 address
  uint16_t prts;  // source port
  uint16_t prtd;  // destination port
};
static_assert(sizeof(T_VId) == 12);

// Published Ethernet, IPv4, TCP and ARP headers (network byte order).
struct T_MacHd {
  uint8_t dst[6];
  uint8_t src[6];
  uint16_t typ;
};
struct T_IpHd {
  uint8_t vlg, tos;
  uint16_t tlg, id, flofs;
  uint8_t ttl, pro;
  uint16_t chs;
  uint32_t sip, dip;
};
struct T_TcpHd {
  uint16_t sprt, dprt;
  uint32_t snr, anr;
  uint8_t lg, flg;
  uint16_t wd, chs, urgp;
};
struct T_Arp {
  uint16_t hwt, prt;
  uint8_t hlg, plg;
  uint16_t op;
  uint8_t sha[6];
  uint32_t sip;
  uint8_t tha[6];
  uint32_t tip;
};
union T_FrameData {
  T_IpHd ip;
  T_Arp arp;
};
static_assert(sizeof(T_MacHd) == 14);
static_assert(sizeof(T_IpHd) == 20);
static_assert(sizeof(T_TcpHd) == 20);
static_assert(sizeof(T_Arp) == 28);
static_assert(sizeof(T_FrameData) == 28);

constexpr int kTeBytes = 270;  // room in `b`
constexpr int kTeKopf = 22;    // bytes before `b`

struct T_Telegramm {
  uint16_t lgv;  // stored length of the preceding record in the same log block
  uint16_t lga;  // stored length of this record
  uint8_t stat;  // status
  uint8_t ta;    // kind
  int16_t lg;    // valid bytes in b
  double dt;     // days since 1899-12-30, time of day as fraction
  int32_t nr;    // running number of the record
  uint8_t ek;    // source code
  uint8_t idm;   // identification bytes behind the APDU: 0 or 12
  union {
    uint8_t b[kTeBytes];
    struct {              // APDU
      uint8_t strt;       // start byte 0x68
      uint8_t tlg;        // length octet L
      uint16_t snr;       // first control word; I format: N(S) << 1
      uint16_t rnr;       // second control word; I and S format: N(R) << 1
      uint8_t typ;        // type identification
      uint8_t struk;      // variable structure qualifier (bit 7 SQ)
      uint8_t urs;        // cause of transmission (bit 6 P/N, bit 7 T)
      uint8_t ori;        // originator address
      uint16_t ca;        // common address of the ASDU
      uint32_t oa;        // first information object address (low three bytes)
    };
    struct {              // internal event message
      uint32_t fnr;       // event value
      int32_t port;       // remote TCP port of the end
    };
    ShortString<256> s0;  // internal text message
    struct {              // captured network frame
      T_MacHd fr;
      T_FrameData frd;
    };
    int32_t longs[68];    // whole-record access
  };
};
#pragma pack(pop)

static_assert(sizeof(T_Telegramm) == 294);
TB_ASSERT_OFFSET(T_Telegramm, lgv, 0);
TB_ASSERT_OFFSET(T_Telegramm, lga, 2);
TB_ASSERT_OFFSET(T_Telegramm, stat, 4);
TB_ASSERT_OFFSET(T_Telegramm, ta, 5);
TB_ASSERT_OFFSET(T_Telegramm, lg, 6);
TB_ASSERT_OFFSET(T_Telegramm, dt, 8);
TB_ASSERT_OFFSET(T_Telegramm, nr, 16);
TB_ASSERT_OFFSET(T_Telegramm, ek, 20);
TB_ASSERT_OFFSET(T_Telegramm, idm, 21);
TB_ASSERT_OFFSET(T_Telegramm, b, 22);
TB_ASSERT_OFFSET(T_Telegramm, strt, 22);
TB_ASSERT_OFFSET(T_Telegramm, tlg, 23);
TB_ASSERT_OFFSET(T_Telegramm, snr, 24);
TB_ASSERT_OFFSET(T_Telegramm, rnr, 26);
TB_ASSERT_OFFSET(T_Telegramm, typ, 28);
TB_ASSERT_OFFSET(T_Telegramm, struk, 29);
TB_ASSERT_OFFSET(T_Telegramm, urs, 30);
TB_ASSERT_OFFSET(T_Telegramm, ori, 31);
TB_ASSERT_OFFSET(T_Telegramm, ca, 32);
TB_ASSERT_OFFSET(T_Telegramm, oa, 34);
TB_ASSERT_OFFSET(T_Telegramm, fnr, 22);
TB_ASSERT_OFFSET(T_Telegramm, port, 26);
TB_ASSERT_OFFSET(T_Telegramm, s0, 22);
TB_ASSERT_OFFSET(T_Telegramm, fr, 22);
TB_ASSERT_OFFSET(T_Telegramm, frd, 36);
TB_ASSERT_OFFSET(T_Telegramm, longs, 22);

// The APDU octets start at b[0]; the ASDU at b[6].
constexpr uint8_t kStartByte = 0x68;

// 24-bit little-endian object address at offset `o` of b.
inline uint32_t TeAdr24(const T_Telegramm& te, int o) {
  return uint32_t(te.b[o]) | uint32_t(te.b[o + 1]) << 8 | uint32_t(te.b[o + 2]) << 16;
}

}  // namespace telebench
