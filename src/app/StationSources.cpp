#include "app/StationSources.h"

#include "send/FileTransfer.h"

namespace telebench {

void StationSources::PrepareEnd(T_ComVar& end) { fileTransfer_.PrepareEnd(end); }

}  // namespace telebench
