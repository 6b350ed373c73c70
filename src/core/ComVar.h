#pragma once
// The state of one connection end (ES1 or ES2) and its sub-records. These live
// only in memory; their fields keep the widths and meaning of the originals.
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>

#include "core/BetriebsPar.h"
#include "core/LedVar.h"
#include "core/Telegramm.h"

namespace telebench {

class ServerSocket;  // the listening socket shared by both ends (link layer)
class ClientSocket;  // an end's own client socket (link layer)
struct Station;

// Sequence numbers and acknowledgement state.
struct T_ControlFieldVar {
  uint32_t t1[1024];  // per sent I frame, by N(S) mod 1024: tick at which its t1 expires
  uint32_t uhrt2;     // remaining ticks until an S frame is sent (0 = not running)
  uint32_t wzl;       // I frames received since the last acknowledgement sent
  uint16_t vs;        // V(S), 0..32767
  uint16_t vr;        // V(R), 0..32767
  uint16_t ack;       // last valid N(R) received
  uint16_t f1;
};

// Receive state: the byte assembler. (The fields of a file being received
// belong to the file transfer: send/FileTransfer.h.)
struct T_EmpfVar {
  uint32_t toc;     // tick at which an incomplete frame is closed
  uint16_t bnr;     // bytes of the current frame stored
  uint16_t tlg;     // byte count at which the current frame is complete
  uint16_t fehl;    // reserved, always 0
  T_VId vid;        // reserved
  T_Telegramm te;   // the frame under assembly; after closing, the last received frame
  uint8_t enr;      // receive source code: 1 for ES1, 3 for ES2
  uint8_t ekm;      // source code overriding enr when not 0
  bool syn;         // the assembler is inside a frame
};

// A received command kept for automatic confirmation.
struct T_ConTele {
  int16_t lg;       // stored byte count, 0 = empty
  uint8_t stat;     // status of the stored command
  uint8_t f1;
  uint8_t b[32];    // the command APDU
  struct T_ComVar* pcv;  // the end that received it
};

// A sent telegram waiting for the socket to take it.
struct T_SendeAuftrag {
  T_Telegramm te;
  bool duplex;  // sent by the pump: copied to the other end once it is out
};

// Send state and protocol timers. All uhr… fields and strtcon, stopcon, urm
// are absolute ticks, compared for equality with the current tick.
struct T_VarSenden {
  uint32_t uhrt0;       // t0 expiry of a client's connection attempt
  uint32_t uhrtfr;      // t3 expiry: send TESTFR act
  uint32_t uhrcl;       // close the connection after an error
  uint32_t uhrop;       // open a closed end again
  uint32_t uhrstrtdt;   // a client sends STARTDT act by itself
  uint32_t uhrstrtcon;  // t1 expiry waiting for STARTDT con
  uint32_t uhrstopcon;  // t1 expiry waiting for STOPDT con
  uint32_t uhrtestcon;  // t1 expiry waiting for TESTFR con
  uint32_t urm;         // a response from the response table is due
  uint32_t strtcon;     // STARTDT con is sent
  uint32_t stopcon;     // STOPDT con is sent
  int32_t sendufr;      // send telegram set (1..12) to send once, 0 = none
  uint16_t Stat;
  uint8_t lnk;          // link state shown in the overview: text 1182 + lnk
  uint8_t snr;          // send source code: 2 for ES1, 4 for ES2
  T_Telegramm te;       // the telegram being sent
  T_Telegramm tsu;      // S and U frames are built here, so a frame being retried is never overwritten
  T_ConTele c;          // a received command kept for automatic confirmation
  uint8_t akt;          // per-end send processing is running (re-entry guard)
  int8_t rmstep;        // running value of generated step positions
  bool startdt;         // data transfer started
  bool stopdt;          // STOPDT in progress
  bool sofse;           // send the next telegram even without STARTDT
  bool socketerr;       // the socket refused a send; no sending until reset
  bool lt[13];          // link-test switches

  // Waits of 300 ms are served by later ticks, never by a nested message loop.
  std::deque<T_SendeAuftrag> warte;  // refused by the socket, oldest first; later sends queue behind
  uint32_t uhrwdh;      // tick of the next attempt for the oldest
  uint8_t versuche;     // attempts made for the oldest
  T_Telegramm dup;      // duplex copy that this end could not send at once
  bool dupwarte;        // dup is tried once more at uhrdup
  uint32_t uhrdup;
};

// Link state values (`lnk`).
// lnkWiederholt: a client whose connection failed or broke, trying again.
enum LinkZustand : uint8_t { lnkVorbereitet = 0, lnkOffen = 1, lnkVerbunden = 2, lnkWiederholt = 3, lnkMonitor = 4 };

struct T_ComVar {
  Station* st = nullptr;      // the station this end belongs to
  ServerSocket* pss = nullptr;  // the server socket (shared by both ends)
  ClientSocket* pcs = nullptr;  // this end's client socket
  int32_t lport = 0;          // local TCP port of the current connection
  int32_t rport = 0;          // remote TCP port of the current connection
  uint32_t ipa = 0;           // remote IPv4 address shown for the end (network order)
  int32_t sckti = 0;          // index of this end's connection in the server socket's list
  T_LedVar LedR;              // receive indicator
  T_LedVar LedT;              // send indicator
  T_BetriebsPar bp{};         // operating parameters
  T_ControlFieldVar ctl{};    // sequence numbers and acknowledgement state
  T_EmpfVar em{};             // receive state
  T_VarSenden se{};           // send state and protocol timers
  T_VId vid{};                // identity of the current connection (receiving point of view)
  QString f1;
  bool open = false;          // switched on: connects, listens or is connected
  bool connected = false;     // a TCP connection is established
  bool server = false;

  bool istClientOderServer() const { return bp.fkt == fktClient || bp.fkt == fktServer; }
};

// ES1 with its defaults: receive code 1, send code 2.
void ComVarInitEs1(T_ComVar& es1);
// ES2 as a copy of ES1 with receive code 3, send code 4 and function off.
void ComVarInitEs2(T_ComVar& es2, const T_ComVar& es1);

}  // namespace telebench
