#pragma once
// The IEC 60870-5-101/104 file transfer of both connection ends: receiving
// files a peer offers (fte) and serving files a peer selects (fts), the
// automatic call from a received directory (cf), the optional section index
// files, the time-outs, and the station's own directory that sets of type
// 126 send. Its state lives here, not in the ends' records; the link reaches
// it through the station's send sources and receive services.
//
// A file is received under a temporary name and takes its own name (the NOF
// in decimal) only once the peer's last section and the file checksum were
// acknowledged positively; a failed, refused, cut off or timed-out reception
// leaves nothing behind. Writes never go past the announced section or file.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/BetriebsPar.h"
#include "send/Sender.h"
#include "send/TransferDirectory.h"

class QFile;

namespace telebench {

struct Station;
struct T_AllgVar;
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
  // The section index file of this direction.
  std::shared_ptr<QFile> fidx;
  // The file's name as the station knows it (relative to the data
  // directory), and while receiving the temporary name written to.
  QString name;
  QString partName;
  QString idxPartName;
  bool complete;             // receiving: the file was acknowledged positively
  bool gaps;                 // receiving: a section was deactivated, not received
  int dir, entry;            // serving in directory mode: the entry served, dir -1 none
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
  // The last file-transfer telegram received, as its fields named it.
  int32_t oa = 0;         // object address
  uint16_t nafile = 0;    // name of file
  uint8_t nasect = 0;     // section name
  uint8_t quali = 0;      // qualifier
  // The directory to send next on this end, asked for by the peer's call
  // (cause 5) or after a served entry was removed (cause 3): -1 none.
  int dirRequest = -1;
  uint8_t dirCause = 0;
  // Ticks until the directory set is started again after a removal; 0 none.
  uint8_t dirRestart = 0;
  uint16_t dirRestartCa = 0;
};

// Qualifiers (low nibble as in the standard, high nibble a cause).
enum FileQualifier : uint8_t {
  scqSelectFile = 1,
  scqRequestFile = 2,
  scqRequestSection = 6,
  scqDeactivateSection = 7,
  scqNoMemory = 0x13,
  lsqFileNoDeact = 1,
  lsqFileDeact = 2,
  lsqSection = 3,
  afqFilePositive = 1,
  afqSectionPositive = 3,
  afqFileChecksum = 0x22,
  afqFileLength = 0x32,
  afqSectionChecksum = 0x24,
  afqSectionLength = 0x34,
  frqReady = 0,
  frqNotReady = 0x80,
};

// Statuses set on received file-transfer telegrams.
enum FileStatus : uint8_t {
  stDateiFehlt = 35,     // requested file not available
  stDateiFremd = 37,     // addresses, NOF or NOS do not match the running transfer
  stDateiUnerwartet = 38, // not expected in the current state
};

// The standard section length of a file: at least 5000 octets and long
// enough that no file needs more than 255 sections.
uint32_t StandardSectionLength(uint32_t lof);
// The segment length an end sends: the low byte of its longest APDU less 17,
// kept so that a segment telegram fits one APDU.
uint8_t SegmentLength(const T_BetriebsPar& bp);
// The time-out of a transfer in ticks: the general parameters' seconds + 2.
uint32_t TimeoutTicks(const T_AllgVar& av);

class FileTransferService : public DirectorySource {
 public:
  explicit FileTransferService(Station& st);
  ~FileTransferService() override;

  // The transfer state of ES1 or ES2.
  FileTransferEnd& of(const T_ComVar& end);
  const FileTransferEnd& of(const T_ComVar& end) const;

  // An end is prepared for opening: a transfer still running on it ends
  // (reported, its files closed) and both directions start afresh.
  void PrepareEnd(T_ComVar& end);

  // DateiEmpfangen: a correct file-transfer telegram received on `end`
  // (end.em.te); its status becomes 35, 37 or 38 when it does not fit.
  void DateiEmpfangen(T_ComVar& end);
  // DateiSenden: the next file-transfer telegram of `end` into end.se.te.
  bool DateiSenden(T_ComVar& end);
  // DateiTick: time-outs of both directions and the countdown of a call.
  void DateiTick(T_ComVar& end);
  // DateiSchliessen: the files of both directions of both ends are closed
  // (going offline); a transfer still running ends.
  void DateiSchliessen();

  // A set of type 120 offers a file of the data directory: the serving
  // direction takes it as if the peer had selected it and waits for the
  // peer's request. 0, or the event code why it cannot.
  uint8_t OfferFile(T_ComVar& end, const QString& fileName, uint16_t ca, int32_t oa, uint16_t nof,
                    uint8_t originator, uint32_t& lof);

  // The station's directory, rebuilt from the data directory.
  void BuildDirectory();
  const T_Verzeichnisse& directory() const { return dir_; }
  // DirectorySource: the entries of the directory a set of type 126 sends.
  bool Entries(const T_ComVar& end, const T_SendSet& set, std::vector<DirectoryEntry>& out,
               uint8_t& cause) override;
  // The entries of the last directory a peer sent.
  const std::vector<DirectoryEntry>& lastReceived() const { return lastReceived_; }

  // Starts the first send set of type 126 for `end` whose common address is
  // `ca`; returns it, or null when there is none. Wired at start-up.
  std::function<const T_SendSet*(T_ComVar& end, uint16_t ca)> startDirectorySet;

 private:
  void Receive(T_ComVar& end, T_Telegramm& te, FileTransferEnd& e);
  void Serve(T_ComVar& end, T_Telegramm& te, FileTransferEnd& e);
  void DirectoryReceived(const T_Telegramm& te, FileTransferEnd& e);
  void DirectoryCall(T_ComVar& end, const T_Telegramm& te, FileTransferEnd& e);

  bool CreateReception(T_ComVar& end, T_FileTransfer& ft);
  void WriteSegment(T_ComVar& end, T_FileTransfer& ft, const uint8_t* data, int n);
  void WriteIndex(T_FileTransfer& ft, uint32_t length);
  // Ends one direction: files closed, a complete reception takes its name,
  // anything else received is removed.
  void Close(T_ComVar& end, T_FileTransfer& ft, bool receiving);
  // Ends a running direction with its event (43 regular, 39 otherwise).
  void End(T_ComVar& end, T_FileTransfer& ft, bool receiving);

  bool OpenForServing(T_ComVar& end, T_FileTransfer& ft);
  void StartSection(T_FileTransfer& ft);
  bool NextSectionOrLast(T_FileTransfer& ft);
  uint32_t IndexLength(T_FileTransfer& ft);

  void Header(T_Telegramm& te, uint8_t typ, uint8_t org, uint16_t ca, int32_t oa, uint16_t nof) const;
  void FileError(T_ComVar& end, bool receiving, const QString& name, const QFile& f);
  bool ReservedName(const QString& name) const;
  QString DataDir() const;

  Station& st_;
  std::array<FileTransferEnd, 2> ends_{};
  T_Verzeichnisse dir_;
  std::vector<DirectoryEntry> lastReceived_;
};

}  // namespace telebench
