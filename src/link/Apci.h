#pragma once
// The IEC 104 link procedures of a client or server end: sending with
// sequence numbers, S and U frames, the k/w windows, the timers t1..t3,
// STARTDT/STOPDT/TESTFR in both roles and the per-tick send pump. Everything
// is driven by T_AllgVar::Tick.
#include <cstddef>
#include <cstdint>

#include "core/ComVar.h"

namespace telebench {

// U-frame function codes (control octet 1 without its two low bits).
enum UFunktion : uint8_t {
  uStartdtAct = 0x04,
  uStartdtCon = 0x08,
  uStopdtAct = 0x10,
  uStopdtCon = 0x20,
  uTestfrAct = 0x40,
  uTestfrCon = 0x80,
};

constexpr int kSendeVersuche = 20;     // attempts in all for a refused send
constexpr int kWarteMs = 300;          // between send attempts, and before a duplex retry
constexpr int kPumpeMax = 40;          // telegrams per end and tick
constexpr size_t kWarteMax = 64;       // sends queued behind a refused one; one more ends the sending
constexpr uint32_t kSchliessenTicks = 20;
constexpr uint32_t kWiederOeffnenTicks = 25;
constexpr uint32_t kStartdtTicks = 10;  // a client sends STARTDT act this long after connecting
constexpr uint32_t kLinktestWiederholung = 6;

// Indices of the link-test switches se.lt.
enum LinkTest : int {
  ltNsMinus = 0,      // I frame with N(S) one lower
  ltNsPlus = 1,       // I frame with N(S) one higher
  ltKeinS = 2,        // due S frames are not sent (retried every 6 ticks)
  ltNrPlus = 3,       // sent N(R) one higher than V(R)
  ltKeinStartdt = 4,  // a client sends no STARTDT act, and I frames without waiting for it
  ltKeineCon = 5,     // STARTDT/STOPDT/TESTFR act are not confirmed
  ltStumm = 6,        // received I and S frames not processed, the pump sends nothing
  ltConSpaet = 9,     // STARTDT/STOPDT con sent t2/2 late
};

// Sends se.te (I, S or U) with sequence handling, then logs it.
void Senden(T_ComVar& end);
// Builds an S frame acknowledging V(R) and sends it; only when connected.
void SendeS(T_ComVar& end);
// Builds U frame `code` and sends it; only when connected.
void SendeU(T_ComVar& end, uint8_t code);
// Builds U frame `code` into te and arms the supervision of an act.
void BildeU(T_ComVar& end, T_Telegramm& te, uint8_t code);
// Restarts t3 (no effect when t3 is 0).
void T3Starten(T_ComVar& end);
// Whether the pump may send an I frame now.
bool DarfSenden(const T_ComVar& end);
// Fetches the next telegram of the send sources into se.te and sends it.
// False when no source had one.
bool NaechstesTelegramm(T_ComVar& end);
// Sends up to 40 telegrams while DarfSenden holds.
void SendePumpe(T_ComVar& end);
// All timer actions of one tick.
void ZeitUeberwachung(T_ComVar& end);
// Per-tick protocol step of an open client or server end: timers, then the pump.
void EndeTick(T_ComVar& end);
// Reaction to a received frame after it was logged (em.te holds the bare APDU).
void ReaktionEmpfang(T_ComVar& end);

// Per-tick work of one end in the order of the main tick: indicator
// countdowns, closing of an incomplete frame, sends waiting for a retry, then
// EndeTick.
void MainTickEnd(T_ComVar& end);
// Serves the sends of an end that wait for their retry and a waiting duplex copy.
void WarteBedienen(T_ComVar& end);
// Gives up the sends waiting on an end whose connection is gone: each is
// reported (event 17, no connection) and logged.
void WarteAufgeben(T_ComVar& end);

// Ticks for a wait of ms milliseconds, at least one.
uint32_t Millis2Ticks(uint32_t ms, uint32_t msjetick);

}  // namespace telebench
