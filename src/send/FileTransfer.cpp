#include "send/FileTransfer.h"

#include "core/Station.h"

namespace telebench {

FileTransferEnd& FileTransferService::of(const T_ComVar& end) { return ends_[&end == &st_.es2 ? 1 : 0]; }

const FileTransferEnd& FileTransferService::of(const T_ComVar& end) const {
  return ends_[&end == &st_.es2 ? 1 : 0];
}

void FileTransferService::PrepareEnd(const T_ComVar& end) {
  FileTransferEnd& e = of(end);
  e.fte = T_FileTransfer{};
  e.fts = T_FileTransfer{};
}

}  // namespace telebench
