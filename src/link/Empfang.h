#pragma once
// The byte assembler of a connection end: cuts the received TCP byte stream
// into APDUs, classifies and checks each one, logs it and hands it on.
// Nothing received is dropped: bytes that form no frame become a record of
// their own with an error status.
#include <cstdint>

#include "core/ComVar.h"

namespace telebench {

constexpr int kUnsynMax = 134;    // bytes collected outside a frame before they are closed
constexpr int kLaengeMin = 4;     // smallest length octet assembled to its length
constexpr int kLaengeMinI = 13;   // smallest length octet of an I frame
constexpr int kLaengeMax = 253;   // largest length octet IEC 60870-5-104 allows
constexpr int kApduMax = 257;     // start byte + length octet + 255: assembled whole even when too long

// Feeds one socket read. Every complete frame is closed in order; afterwards
// the completion time of a partial frame is t2 from now.
void EmpfangBytes(T_ComVar& end, const uint8_t* buf, int n);
// Begins a new frame with the start byte, closing pending bytes first.
void EmpfangStart(T_ComVar& end, uint8_t c);
// Closes the current record: classify, check, log, pass on.
void EmpfangFertig(T_ComVar& end);
// Back to collecting outside a frame; the stored bytes stay in em.te.
void EmpfangReset(T_ComVar& end);
// Sets stat and ta of the record being closed.
void PruefeApci(T_ComVar& end);
// Appends the identity behind the telegram bytes (source and destination
// exchanged for sent telegrams). False, and nothing changed, when it would
// not fit.
bool AnhaengenVId(const T_VId& vid, T_Telegramm& te);
// Per tick: closes a record whose completion time has come.
void EmpfangTick(T_ComVar& end);

}  // namespace telebench
