/*
 * Forwards each send-source request of the link, with the same end, to the sender, the responder
 * or file transfer, and returns their results unchanged.
 */
#include "app/StationSources.h"

#include "send/FileTransfer.h"
#include "send/Responder.h"
#include "send/Sender.h"

namespace telebench {

bool StationSources::BuildSendSet(T_ComVar& end, int nr) { return sender_.BuildSendSet(end, nr); }

bool StationSources::DueDefinition(T_ComVar& end) { return sender_.DueDefinition(end); }

void StationSources::TriggerPruefen(T_ComVar& end) { sender_.TriggerPruefen(end); }

void StationSources::PrepareEnd(T_ComVar& end) {
  // An end is prepared by both file transfer and the sender, with file transfer going first.
  fileTransfer_.PrepareEnd(end);
  sender_.PrepareEnd(end);
}

bool StationSources::QuittungBilden(T_ComVar& end) { return responder_.QuittungBilden(end); }

bool StationSources::AntwortFaellig(T_ComVar& end) { return responder_.AntwortFaellig(end); }

void StationSources::BefehlEmpfangen(T_ComVar& end) { responder_.BefehlEmpfangen(end); }

bool StationSources::DateiSenden(T_ComVar& end) { return fileTransfer_.DateiSenden(end); }

void StationSources::DateiTick(T_ComVar& end) { fileTransfer_.DateiTick(end); }

}  // namespace telebench
