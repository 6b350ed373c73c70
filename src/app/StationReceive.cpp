/*
 * Forwards each receive call unchanged, with the same end, to file transfer, the responder's
 * time-tag test or the link's reaction service.
 */
#include "app/StationReceive.h"

#include "send/FileTransfer.h"
#include "send/Responder.h"

namespace telebench {

void StationReceive::DateiEmpfangen(T_ComVar& end) { fileTransfer_.DateiEmpfangen(end); }

bool StationReceive::BefehlZeitPruefen(T_ComVar& end) { return responder_.BefehlZeitPruefen(end); }

void StationReceive::ReaktionEmpfang(T_ComVar& end) { link_.ReaktionEmpfang(end); }

}  // namespace telebench
