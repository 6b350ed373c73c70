#pragma once
// The IEC 104 file transfer of both connection ends: both directions, the
// armed automatic call, the section index file and the fields of a file
// being received. Its state lives here, not in the ends' records; the
// engine that serves the procedure grows from this service object, which
// start-up creates and wires into the station's send sources.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class QFile;
class QTextStream;

namespace telebench {

struct Station;
struct T_ComVar;

// One direction of a file transfer.
struct T_FileTransfer {
  std::shared_ptr<QFile> f;  // the open data file
  int32_t ofs;               // current file offset
  int32_t ofssect;           // offset within the current section
  uint32_t lgfile;           // length of file (LOF, 3 octets used)
  uint32_t maxsect;          // standard section length
  uint32_t lgsect;           // length of the current section (LOS)
  uint32_t wttick;           // time-out in ticks
  uint32_t tick;             // remaining ticks before the transfer is ended
  uint16_t la;
  uint16_t ca;               // common address of the transfer
  int32_t oa;                // information object address of the transfer
  uint16_t nafile;           // NOF
  uint8_t nasect;            // current NOS
  uint8_t ptfile;            // file checksum
  uint8_t ptsect;            // section checksum
  uint8_t lgsegm;            // segment length for sending
  uint8_t stat;              // state, 0 = idle
  uint8_t typ;               // type of the next telegram to send, 0 = none
  uint8_t quali;             // qualifier of the next telegram
  uint8_t eken;              // 1 while the data file is open for writing
  uint8_t ende;              // 1 when the transfer has ended regularly
  uint8_t msect;             // 1 when the expected NOS advances with the next section
  uint8_t org;               // originator address of file-transfer telegrams
  bool idx;                  // the section index file is open
};

// An armed automatic file call.
struct T_CallFileVar {
  uint16_t tick;     // ticks until the call
  uint16_t la;
  uint16_t ca;
  int32_t oa;
  uint16_t nafile;
  uint8_t nasect;
  uint8_t scq;
  uint8_t org;
  uint8_t stat;      // 0 idle, 1 counting, 2 due
};

// The file transfer of one end.
struct FileTransferEnd {
  T_FileTransfer fte{};   // receiving direction
  T_FileTransfer fts{};   // sending direction
  T_CallFileVar cf{};     // pending file call
  std::shared_ptr<QTextStream> FiIdx;  // index file of a transfer
  QString NaIdx;          // name of that index file
  // The file being received, as its first telegram named it.
  int32_t oa = 0;         // object address
  uint16_t nafile = 0;    // name of file
  uint8_t nasect = 0;     // section name
  uint8_t quali = 0;      // qualifier
};

class FileTransferService {
 public:
  explicit FileTransferService(Station& st) : st_(st) {}

  // The transfer state of ES1 or ES2.
  FileTransferEnd& of(const T_ComVar& end);
  const FileTransferEnd& of(const T_ComVar& end) const;
  // An end is prepared for opening: both its directions start afresh.
  void PrepareEnd(const T_ComVar& end);

 private:
  Station& st_;
  std::array<FileTransferEnd, 2> ends_{};
};

}  // namespace telebench
