/*
 * Runs the file transfer of both connection ends, each with one receiving transfer (fte), one
 * serving transfer (fts), an automatic file call (cf) and a pending directory request.
 * DateiEmpfangen reads the fields shared by every received file telegram and hands the telegram to
 * Receive, Serve or DirectoryReceived. These only change state and set ft.typ to the reply wanted.
 * DateiSenden later turns a pending typ into a single telegram, taking replies of the receiving
 * direction first, then the serving one, then the call. DateiTick counts the timeouts down and
 * ends transfers whose connection is gone. Close renames a completed .part file over its target,
 * or else removes it.
 */
#include "send/FileTransfer.h"

#include <QFile>
#include <algorithm>
#include <cstring>

#include "core/Meldung.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "core/Ticks.h"
#include "decode/Catalogue.h"
#include "decode/ObjectLocator.h"
#include "decode/TypeIds.h"
#include "send/Build.h"
#include "send/DataLines.h"

namespace telebench {

namespace {

constexpr uint8_t kCauseFileTransfer = 13;
constexpr uint8_t kCauseRequest = 5;
constexpr int kLinkTestChecksum = 7;   // the station's checksums one too high, received ones refused
constexpr int kLinkTestSkipSection = 8; // offered sections are deactivated instead of requested
constexpr uint32_t kEndTicks = 2;      // a transfer that ended regularly closes this much later
constexpr uint16_t kCallTicks = 174;   // an automatic call waits this long for the whole directory
constexpr uint16_t kCallTicksLast = 9; // ... and this long once its last entry came
constexpr int kSectionsMax = 255;      // NOS has one octet
constexpr int kSegmentMax = 236;       // a segment telegram is 19 octets + the segment
// The smallest section length that StandardSectionLength gives.
constexpr uint32_t kStandardSection = 5000;

// Octets of the received fields (offsets in b).
constexpr int kOfsNof = 15;
// The NOS, followed by the qualifier, in section telegrams; the NOF is the 16-bit word at kOfsNof.
constexpr int kOfsNos = 17;

// Low octet first, the same order Put24 writes.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U24(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16); }
void Put24(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
}

// es2 gives 1 and every other end 0; the result indexes ends_ and numbers the .part suffix.
int EndIndex(const Station& st, const T_ComVar& end) { return &end == &st.es2 ? 1 : 0; }

// stat 0 is idle; dir -1 means that no directory entry stands behind a served file.
T_FileTransfer Idle() {
  T_FileTransfer ft{};
  ft.dir = -1;
  return ft;
}

bool DirectoryMode(const T_AllgVar& av) { return av.ap.datadr == 1; }

}  // namespace

uint32_t StandardSectionLength(uint32_t lof) {
  // A ceiling division giving the length that fits lof into at most 255 sections. A lof of
  // 2,000,000 gives fewest 7844 and lof/65536 30, so 7844; a file of 100,000 bytes gets 5000.
  const uint32_t fewest = (lof + kSectionsMax - 1) / kSectionsMax;
  return std::max({kStandardSection, lof / 65536, fewest});
}

uint8_t SegmentLength(const T_BetriebsPar& bp) {
  // The low octet of bp.tlg less 17, kept to 1..236: 0xFF gives 238, which is cut to 236.
  return uint8_t(std::clamp(int(bp.tlg & 0xFF) - 17, 1, kSegmentMax));
}

uint32_t TimeoutTicks(const T_AllgVar& av) {
  const int32_t seconds = av.ap.timeout;  // a copy: the record is packed
  // A negative setting counts as 0 seconds, which leaves only the 2 added ticks.
  return Sekunden2Ticks(av, uint32_t(std::max(0, seconds))) + 2;
}

FileTransferService::FileTransferService(Station& st) : st_(st) {
  for (FileTransferEnd& e : ends_) {
    e.fte = Idle();
    e.fts = Idle();
  }
}

FileTransferService::~FileTransferService() = default;

FileTransferEnd& FileTransferService::of(const T_ComVar& end) { return ends_[size_t(EndIndex(st_, end))]; }

const FileTransferEnd& FileTransferService::of(const T_ComVar& end) const {
  return ends_[size_t(EndIndex(st_, end))];
}

QString FileTransferService::DataDir() const { return st_.av.files.DataDir; }

// The three control-file names, compared without case, are never taken as received files; an empty
// text reserves nothing.
bool FileTransferService::ReservedName(const QString& name) const {
  for (const int t : {kTxtControlFileSend, kTxtControlFileCommands, kTxtControlFileResponses}) {
    const QString c = st_.av.GetText(t).trimmed();
    if (!c.isEmpty() && c.compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

void FileTransferService::FileError(T_ComVar& end, bool receiving, const QString& name, const QFile& f) {
  // The message holds the QFile error number and its text after the name.
  const QString code = QString::number(int(f.error())) + QStringLiteral(" ") + f.errorString();
  MeldeText(end, FormatText(st_.av.GetText(receiving ? kTxtFileReceiveError : kTxtFileServeError), {name, code}),
            msFehler);
}

// --- Ending ------------------------------------------------------------------

void FileTransferService::Close(T_ComVar& end, T_FileTransfer& ft, bool receiving) {
  // Close also runs on idle transfers; with no file and no part name it only resets ft.
  if (ft.f) ft.f->close();
  if (ft.fidx) ft.fidx->close();
  if (receiving && !ft.partName.isEmpty()) {
    const QString dir = DataDir();
    if (ft.complete) {
      // The file takes its name only now, replacing an older one.
      const QString target = dir + ft.name;
      // The old target is removed first because QFile::rename does not overwrite; when the rename
      // still fails, the part is deleted and the error reported.
      QFile::remove(target);
      QFile part(dir + ft.partName);
      if (!part.rename(target)) {
        FileError(end, true, ft.name, part);
        part.remove();
      }
      if (!ft.idxPartName.isEmpty()) {
        // The index part replaces an older index file the same way.
        QFile::remove(dir + ft.name + QStringLiteral(".IDX"));
        QFile::rename(dir + ft.idxPartName, dir + ft.name + QStringLiteral(".IDX"));
      }
    } else {
      // An incomplete reception leaves nothing behind: both parts are removed.
      QFile::remove(dir + ft.partName);
      if (!ft.idxPartName.isEmpty()) QFile::remove(dir + ft.idxPartName);
    }
  }
  ft = Idle();
}

void FileTransferService::End(T_ComVar& end, T_FileTransfer& ft, bool receiving) {
  // An ende set by the closing exchange gives evDateiZeit43; any other end gives evDatei39.
  MeldeEreignis(end, ft.ende ? evDateiZeit43 : evDatei39, 0);
  Close(end, ft, receiving);
}

void FileTransferService::PrepareEnd(T_ComVar& end) {
  // Active transfers are reported and ended; the transfers are then closed again, which drops a
  // reply still pending on a transfer with stat 0, and the whole end state, call and directory
  // request included, is reset.
  FileTransferEnd& e = of(end);
  if (e.fte.stat != 0) End(end, e.fte, true);
  if (e.fts.stat != 0) End(end, e.fts, false);
  Close(end, e.fte, true);
  Close(end, e.fts, false);
  e = FileTransferEnd{};
  e.fte = Idle();
  e.fts = Idle();
}

void FileTransferService::DateiSchliessen() {
  // Like PrepareEnd for both ends, except that only the call is cleared and the directory request
  // and restart remain.
  for (T_ComVar* end : {&st_.es1, &st_.es2}) {
    FileTransferEnd& e = of(*end);
    if (e.fte.stat != 0) End(*end, e.fte, true);
    if (e.fts.stat != 0) End(*end, e.fts, false);
    Close(*end, e.fte, true);
    Close(*end, e.fts, false);
    e.cf = T_CallFileVar{};
  }
}

void FileTransferService::DateiTick(T_ComVar& end) {
  FileTransferEnd& e = of(end);
  for (const bool receiving : {true, false}) {
    T_FileTransfer& ft = receiving ? e.fte : e.fts;
    if (ft.stat == 0) continue;
    // A transfer cannot outlive its connection; the peer starts afresh.
    if (!end.connected) {
      End(end, ft, receiving);
      continue;
    }
    // A tick that reaches 0 ends the transfer: either the timeout for the peer or kEndTicks after
    // a regular end.
    if (ft.tick > 0) --ft.tick;
    if (ft.tick == 0) End(end, ft, receiving);
  }
  // cf.stat 1 waits for the directory; when the ticks run out, stat 2 lets DateiSenden send the
  // call.
  if (e.cf.stat == 1) {
    if (e.cf.tick > 0) --e.cf.tick;
    if (e.cf.tick == 0) e.cf.stat = 2;
  }
  // Counts down the same way as the transfer ticks, so the directory set starts in the same call
  // that closes the served transfer, after it.
  if (e.dirRestart > 0 && --e.dirRestart == 0 && startDirectorySet) startDirectorySet(end, e.dirRestartCa);
}

// --- Receiving ---------------------------------------------------------------

void FileTransferService::DateiEmpfangen(T_ComVar& end) {
  T_Telegramm& te = end.em.te;
  const int n = StoredApduLength(te);
  // Shorter telegrams are ignored, so the NOF and the IOA are always present further on.
  if (te.ta != taI || n < kOfsNos || te.typ < F_FR_NA_1 || te.typ > F_SC_NB_1) return;
  FileTransferEnd& e = of(end);
  const int typ = te.typ;
  e.oa = int32_t(U24(te.b + kOfsOa));
  e.nafile = typ == F_DR_TA_1 ? 0 : U16(te.b + kOfsNof);
  const bool hasNos = typ >= F_SR_NA_1 && typ <= F_SG_NA_1;
  e.nasect = hasNos && n > kOfsNos ? te.b[kOfsNos] : 0;
  e.quali = 0;
  // The qualifier is taken from where each type carries it: after the NOS for F_SC_NA_1, F_LS_NA_1
  // and F_AF_NA_1, at 20 for F_FR_NA_1 and at 21 for F_SR_NA_1.
  if ((typ == F_SC_NA_1 || typ == F_LS_NA_1 || typ == F_AF_NA_1) && n > kOfsNos + 1) e.quali = te.b[kOfsNos + 1];
  if (typ == F_FR_NA_1 && n > 20) e.quali = te.b[20];
  if (typ == F_SR_NA_1 && n > 21) e.quali = te.b[21];

  switch (typ) {
    // Types that the peer sends while it serves us go to Receive; its replies to our serving go to
    // Serve.
    case F_FR_NA_1: case F_SR_NA_1: case F_LS_NA_1: case F_SG_NA_1:
      Receive(end, te, e);
      break;
    case F_SC_NA_1: case F_AF_NA_1: case F_SC_NB_1:
      Serve(end, te, e);
      break;
    case F_DR_TA_1:
      DirectoryReceived(te, e);
      break;
    default:
      break;
  }
}

bool FileTransferService::CreateReception(T_ComVar& end, T_FileTransfer& ft) {
  ft.name = NofName(ft.nafile);
  // The name comes from the NOF, and a control-file name refuses the reception.
  if (ReservedName(ft.name)) return false;
  // .part1 or .part2 by end, so both ends can receive the same file at once without sharing a part
  // file.
  const QString suffix = QStringLiteral(".part") + QString::number(EndIndex(st_, end) + 1);
  ft.partName = ft.name + suffix;
  auto f = std::make_shared<QFile>(DataDir() + ft.partName);
  bool ok = f->open(QIODevice::ReadWrite | QIODevice::Truncate);
  // The whole file must fit before the first section is asked for.
  if (ok && ft.lgfile != 0) ok = f->seek(qint64(ft.lgfile) - 1) && f->write("", 1) == 1 && f->flush();
  if (!ok) {
    FileError(end, true, ft.name, *f);
    f->close();
    f->remove();
    // After a failure there is no part file and partName is empty, so Close has nothing to rename
    // or remove.
    ft.partName.clear();
    return false;
  }
  ft.f = f;
  // An index is written only while ap.idx is set, and an index file that fails to open does not
  // stop the reception.
  if (st_.av.ap.idx != 0) {
    ft.idxPartName = ft.name + QStringLiteral(".IDX") + suffix;
    auto idx = std::make_shared<QFile>(DataDir() + ft.idxPartName);
    if (idx->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      ft.fidx = idx;
      ft.idx = true;
    } else {
      ft.idxPartName.clear();
    }
  }
  return true;
}

void FileTransferService::WriteIndex(T_FileTransfer& ft, uint32_t length) {
  // One decimal section length per line, ended by CR LF, the format that IndexLength reads.
  if (ft.idx && ft.fidx) ft.fidx->write(QByteArray::number(length) + "\r\n");
}

void FileTransferService::WriteSegment(T_ComVar& end, T_FileTransfer& ft, const uint8_t* data, int n) {
  // Never past the announced section, never past the announced file.
  if (n <= 0 || ft.ofs < 0 || ft.ofssect < 0) return;
  // Checked in 64 bits, so the sum of an offset and n cannot wrap.
  if (uint64_t(ft.ofssect) + uint64_t(n) > ft.lgsect) return;
  if (uint64_t(ft.ofs) + uint64_t(n) > ft.lgfile) return;
  // A failed seek or a short write is reported and leaves ofs, ofssect and the checksum unchanged.
  if (!ft.f || !ft.f->seek(ft.ofs) || ft.f->write(reinterpret_cast<const char*>(data), n) != n) {
    if (ft.f) FileError(end, true, ft.name, *ft.f);
    return;
  }
  ft.ofs += n;
  ft.ofssect += n;
  // The section checksum is the 8-bit sum of every written octet, carried on from segment to
  // segment.
  uint8_t sum = ft.ptsect;
  for (int i = 0; i < n; ++i) sum = uint8_t(sum + data[i]);
  ft.ptsect = sum;
}

void FileTransferService::Receive(T_ComVar& end, T_Telegramm& te, FileTransferEnd& e) {
  T_FileTransfer& ft = e.fte;
  const int n = StoredApduLength(te);
  const int typ = te.typ;
  if (typ == F_FR_NA_1) {
    if (ft.stat != 0) {
      te.stat = stDateiUnerwartet;
      return;
    }
    // Only an F_FR_NA_1 with the ready qualifier starts a reception; a short or not-ready telegram
    // is dropped without a status.
    if (n < 21 || te.b[20] != frqReady) return;
    // Clears whatever a finished transfer left before ft is filled.
    Close(end, ft, true);
    ft.lgfile = U24(te.b + 17);
    ft.eken = 1;
    ft.wttick = TimeoutTicks(st_.av);
    ft.tick = ft.wttick;
    ft.ca = te.ca;
    ft.oa = int32_t(U24(te.b + kOfsOa));
    ft.nafile = U16(te.b + kOfsNof);
    ft.nasect = 1;
    ft.org = te.ori;
    ft.typ = F_SC_NA_1;
    // On a failure typ stays F_SC_NA_1 with scqNoMemory, so DateiSenden still answers, while stat
    // 0 keeps the transfer idle.
    if (!CreateReception(end, ft)) {
      ft.eken = 0;
      ft.quali = scqNoMemory;
      return;
    }
    ft.stat = 1;
    ft.quali = scqRequestFile;
    return;
  }
  if (ft.stat == 0) {
    te.stat = stDateiUnerwartet;
    return;
  }
  const uint8_t nos = n > kOfsNos ? te.b[kOfsNos] : 0;
  const uint8_t q = n > kOfsNos + 1 ? te.b[kOfsNos + 1] : 0;
  // Every telegram after the file ready must name the same CA, IOA and NOF.
  if (te.ca != ft.ca || int32_t(U24(te.b + kOfsOa)) != ft.oa || U16(te.b + kOfsNof) != ft.nafile) {
    te.stat = stDateiFremd;
    return;
  }
  // F_LS_NA_1 carries a NOS only with qualifiers 3 and 4; every other type checked here always
  // carries one.
  const bool withNos = typ != F_LS_NA_1 || q == 3 || q == 4;
  // Once a section has been taken (msect), the next F_SR_NA_1 must carry the following number:
  // after section 1 it must be 2.
  const uint8_t expected = uint8_t(ft.nasect + (typ == F_SR_NA_1 && ft.msect ? 1 : 0));
  if (withNos && nos != expected) {
    te.stat = stDateiFremd;
    return;
  }
  switch (typ) {
    case F_SR_NA_1: {
      if (ft.stat != 1 || n < 22) {
        te.stat = stDateiUnerwartet;
        return;
      }
      ft.nasect = expected;
      ft.msect = 0;
      ft.lgsect = U24(te.b + 18);
      ft.ofssect = 0;
      ft.ptsect = 0;
      // With link test 8 the section is skipped: ofs jumps past it, its length still goes to the
      // index, and gaps keeps the file from counting as complete, so Close removes it.
      if (end.se.lt[kLinkTestSkipSection]) {
        ft.typ = F_SC_NA_1;
        ft.quali = scqDeactivateSection;
        ft.ofs = int32_t(std::min<uint64_t>(uint64_t(ft.ofs) + ft.lgsect, 0x7FFFFFFF));
        WriteIndex(ft, ft.lgsect);
        ft.msect = 1;
        ft.gaps = true;
      } else if (te.b[21] == 0) {
        ft.stat = 2;
        ft.typ = F_SC_NA_1;
        ft.quali = scqRequestSection;
      }
      return;
    }
    case F_SG_NA_1: {
      if (ft.stat != 2 || n < 19) {
        te.stat = stDateiUnerwartet;
        return;
      }
      // Every segment restarts the timeout.
      ft.tick = ft.wttick;
      const int los = te.b[18];
      // All of the segment's octets are written, or none.
      if (los <= n - 19) WriteSegment(end, ft, te.b + 19, los);
      return;
    }
    case F_LS_NA_1: {
      const uint8_t chs = n > 19 ? te.b[19] : 0;
      if (ft.stat == 2 && q == lsqSection) {
        ft.stat = 1;
        ft.typ = F_AF_NA_1;
        // The section is checked for its length first, then for its checksum; link test 7 fails
        // every checksum.
        if (uint32_t(ft.ofssect) != ft.lgsect) {
          ft.quali = afqSectionLength;
        } else if (chs != ft.ptsect || end.se.lt[kLinkTestChecksum]) {
          ft.quali = afqSectionChecksum;
        } else {
          ft.quali = afqSectionPositive;
          // Only accepted sections add to the file checksum.
          ft.ptfile = uint8_t(ft.ptfile + ft.ptsect);
          WriteIndex(ft, ft.lgsect);
          ft.msect = 1;
        }
        // A refused section is rewound, so the segments sent again go over the same octets.
        if (ft.quali != afqSectionPositive) ft.ofs -= ft.ofssect;
        ft.ptsect = 0;
        ft.ofssect = 0;
      } else if (ft.stat == 1 && q == lsqFileNoDeact) {
        ft.typ = F_AF_NA_1;
        // With lgfile 0 the length check is skipped.
        if (ft.lgfile != 0 && ft.lgfile != uint32_t(ft.ofs)) {
          ft.quali = afqFileLength;
        } else if (chs != ft.ptfile || end.se.lt[kLinkTestChecksum]) {
          ft.quali = afqFileChecksum;
        } else {
          ft.quali = afqFilePositive;
          // Even a positive file check leaves complete false when a section was skipped.
          ft.complete = !ft.gaps;
        }
        // ende makes both the next reply and the closing use kEndTicks.
        ft.ende = 1;
        ft.tick = kEndTicks;
      } else if ((ft.stat == 1 || ft.stat == 2) && q == lsqFileDeact) {
        ft.ende = 1;
        ft.tick = kEndTicks;
      } else {
        te.stat = stDateiUnerwartet;
      }
      return;
    }
    default:
      te.stat = stDateiUnerwartet;
      return;
  }
}

// --- Serving -----------------------------------------------------------------

uint8_t FileTransferService::OfferFile(T_ComVar& end, const QString& fileName, uint16_t ca, int32_t oa,
                                       uint16_t nof, uint8_t originator, uint32_t& lof) {
  // Sets up a serving transfer that the station starts itself; it returns 0 or the event code of
  // the refusal, and lof gets the file length.
  T_FileTransfer& ft = of(end).fts;
  // An end has only one serving transfer at a time.
  if (ft.stat != 0) return evDateiBau34;
  Close(end, ft, false);
  // Only plain names, so the file stays inside the data directory.
  if (!PlainFileName(fileName)) return evDatei39;
  auto f = std::make_shared<QFile>(DataDir() + fileName);
  if (!f->open(QIODevice::ReadOnly)) {
    FileError(end, false, fileName, *f);
    return evDatei39;
  }
  // A file that is too long is refused after opening and is not kept in ft.
  if (f->size() > qint64(kFileLengthMax)) return evDateiBau36;
  lof = uint32_t(f->size());
  ft.f = f;
  ft.name = fileName;
  ft.ca = ca;
  ft.oa = oa & 0xFFFFFF;
  ft.nafile = nof;
  ft.lgfile = lof;
  ft.maxsect = StandardSectionLength(lof);
  ft.lgsegm = SegmentLength(end.bp);
  ft.nasect = 1;
  ft.org = originator;
  ft.wttick = TimeoutTicks(st_.av);
  ft.tick = ft.wttick;
  // stat 1 with typ 0: nothing is sent until the peer asks for the file with F_SC_NA_1.
  ft.stat = 1;
  return 0;
}

bool FileTransferService::OpenForServing(T_ComVar& end, T_FileTransfer& ft) {
  // Opens the file chosen at selection at the moment the file ready is built; a file that is too
  // long makes the answer not ready.
  auto f = std::make_shared<QFile>(DataDir() + ft.name);
  if (!f->open(QIODevice::ReadOnly)) {
    FileError(end, false, ft.name, *f);
    return false;
  }
  if (f->size() > qint64(kFileLengthMax)) return false;
  ft.f = f;
  ft.lgfile = uint32_t(f->size());
  ft.maxsect = StandardSectionLength(ft.lgfile);
  ft.lgsegm = SegmentLength(end.bp);
  ft.nasect = 1;
  ft.ofs = 0;
  return true;
}

uint32_t FileTransferService::IndexLength(T_FileTransfer& ft) {
  // Section lengths come from the file's .IDX, one per line, only while ap.idx is set; 0 stands
  // for maxsect, whether at the end of the index, on a bad line or on a value outside
  // 1..kFileLengthMax.
  if (st_.av.ap.idx == 0) return 0;
  if (!ft.fidx) {
    auto f = std::make_shared<QFile>(DataDir() + NofName(ft.nafile) + QStringLiteral(".IDX"));
    if (!f->open(QIODevice::ReadOnly)) return 0;
    ft.fidx = f;
    ft.idx = true;
  }
  if (ft.fidx->atEnd()) return 0;
  bool ok = false;
  const uint v = ft.fidx->readLine(64).trimmed().toUInt(&ok);
  return ok && v >= 1 && v <= kFileLengthMax ? v : 0;
}

void FileTransferService::StartSection(T_FileTransfer& ft) {
  // rest is what remains past ofs; a negative ofs counts as nothing left.
  const uint32_t rest = ft.ofs < 0 || uint32_t(ft.ofs) >= ft.lgfile ? 0 : ft.lgfile - uint32_t(ft.ofs);
  if (rest == 0) {  // nothing left: the file ends here
    ft.typ = F_LS_NA_1;
    ft.quali = lsqFileNoDeact;
    return;
  }
  uint32_t los = IndexLength(ft);
  if (los == 0) los = ft.maxsect;
  // The last section a NOS can name takes the rest.
  if (ft.nasect >= kSectionsMax) los = rest;
  // Never past the end of the file: with maxsect 5000 and rest 1200 the section is 1200 long.
  ft.lgsect = std::min(los, rest);
  ft.typ = F_SR_NA_1;
  ft.ofssect = 0;
  ft.ptsect = 0;
}

bool FileTransferService::NextSectionOrLast(T_FileTransfer& ft) {
  // A further section follows only while data remains and the NOS has room; otherwise the last
  // section of the file is announced.
  if (ft.ofs >= 0 && uint32_t(ft.ofs) < ft.lgfile && ft.nasect < kSectionsMax) {
    ++ft.nasect;
    StartSection(ft);
    return true;
  }
  ft.typ = F_LS_NA_1;
  ft.quali = lsqFileNoDeact;
  return false;
}

void FileTransferService::Serve(T_ComVar& end, T_Telegramm& te, FileTransferEnd& e) {
  T_FileTransfer& ft = e.fts;
  const int n = StoredApduLength(te);
  const int typ = te.typ;
  // A selection whose cause has the value 5 in its low 6 bits is a directory call, not a file
  // selection.
  if (typ == F_SC_NA_1 && (te.urs & 0x3F) == kCauseRequest) {
    DirectoryCall(end, te, e);
    return;
  }
  // Every type but F_SC_NB_1 must reach the qualifier.
  if (typ != F_SC_NB_1 && n < 19) return;
  const uint8_t nos = typ == F_SC_NB_1 ? 0 : te.b[kOfsNos];
  // F_SC_NB_1 counts as a file selection with NOS 0.
  const uint8_t q = typ == F_SC_NB_1 ? uint8_t(scqSelectFile) : te.b[kOfsNos + 1];
  const uint16_t nof = U16(te.b + kOfsNof);
  const int32_t oa = int32_t(U24(te.b + kOfsOa));

  if (typ == F_SC_NB_1 || (typ == F_SC_NA_1 && q == scqSelectFile)) {
    if (ft.stat != 0) {
      te.stat = stDateiUnerwartet;
      return;
    }
    Close(end, ft, false);
    int dir = -1, entry = -1;
    // In directory mode the name and its entry come from the directory by IOA and NOF, otherwise
    // from the NOF alone; an empty name means no such file.
    const QString name = DirectoryMode(st_.av) ? DirectoryFileName(dir_, oa, nof, dir, entry) : NofName(nof);
    if (name.isEmpty()) {
      te.stat = stDateiFehlt;
      return;
    }
    // typ F_FR_NA_1 with stat 0: DateiSenden opens the file, sends the file ready and only then
    // sets stat 1.
    ft.typ = F_FR_NA_1;
    ft.ca = te.ca;
    ft.oa = oa;
    ft.nafile = nof;
    ft.nasect = nos;
    ft.org = te.ori;
    ft.name = name;
    ft.dir = dir;
    ft.entry = entry;
    ft.wttick = TimeoutTicks(st_.av);
    ft.tick = ft.wttick;
    return;
  }
  if (ft.stat == 0) {
    te.stat = stDateiUnerwartet;
    return;
  }
  // F_SC_NA_1 carries a NOS with qualifiers 5..7, F_AF_NA_1 with 3 and 4.
  const bool withNos = typ == F_SC_NA_1 ? (q >= 5 && q <= 7) : (q == 3 || q == 4);
  if (te.ca != ft.ca || oa != ft.oa || nof != ft.nafile || (withNos && nos != ft.nasect)) {
    te.stat = stDateiFremd;
    return;
  }
  // The states DateiSenden leaves: stat 1 after the file ready, 2 after a section ready, 3 after a
  // section's last segment telegram, 4 after the file's.
  if (typ == F_SC_NA_1) {
    if (ft.stat == 1) {
      if (q == scqRequestFile)
        StartSection(ft);
      else
        Close(end, ft, false);
    } else if (ft.stat == 2) {
      if (q == scqRequestSection) {
        ft.typ = F_SG_NA_1;
      } else if (q == scqDeactivateSection) {
        // A deactivated section is stepped over by its length, whatever part of it has been sent.
        ft.ofs += int32_t(ft.lgsect);
        NextSectionOrLast(ft);
      } else {
        Close(end, ft, false);
      }
    } else {
      te.stat = stDateiUnerwartet;
    }
    return;
  }
  // F_AF_NA_1
  if (ft.stat == 3) {
    // A positive acknowledgement adds the section checksum; any other rewinds ofs to the start of
    // the section and offers the section again with the same NOS.
    if (q == afqSectionPositive) {
      ft.ptfile = uint8_t(ft.ptfile + ft.ptsect);
      NextSectionOrLast(ft);
    } else {
      // The same section once more.
      ft.ofs -= ft.ofssect;
      ft.ofssect = 0;
      ft.ptsect = 0;
      ft.typ = F_SR_NA_1;
    }
  } else if (ft.stat == 4) {
    ft.ende = 1;
    ft.tick = kEndTicks;
    if (q == afqFilePositive && ft.dir >= 0) {
      // The peer has the file: its entry goes, and the peer gets the new directory.
      T_Verzeichnis& d = dir_.at(ft.dir);
      RemoveEntry(d, ft.entry);
      e.dirRequest = ft.dir;
      e.dirCause = 3;
      // dirRestart at kEndTicks has DateiTick start the directory set right after it closes this
      // transfer.
      e.dirRestart = uint8_t(kEndTicks);
      e.dirRestartCa = d.ca;
      ft.dir = -1;
    }
  } else {
    te.stat = stDateiUnerwartet;
  }
}

// --- Directories -------------------------------------------------------------

void FileTransferService::BuildDirectory() {
  // Reads dir_ afresh from the data directory, in the mode that ap.datadr selects.
  BuildVerzeichnisse(DataDir(), DirectoryMode(st_.av), dir_);
}

bool FileTransferService::Entries(const T_ComVar& end, const T_SendSet& set, std::vector<DirectoryEntry>& out,
                                  uint8_t& cause) {
  FileTransferEnd& e = ends_[size_t(EndIndex(st_, end))];
  int d = set.h.dirIndex;
  // A pending request from a directory call or a served file overrides the set's own directory
  // once, together with its cause.
  if (e.dirRequest >= 0) {
    d = e.dirRequest;
    cause = e.dirCause;
    e.dirRequest = -1;
  }
  // Index 0 outside directory mode, and for an index past subdirs.
  if (!DirectoryMode(st_.av) || d > dir_.subdirs) d = 0;
  T_Verzeichnis& v = dir_.at(d);
  v.typ = F_DR_TA_1;
  v.urs = cause;
  v.ca = uint16_t(set.h.ca);
  v.oa = int32_t(set.h.oa & 0xFFFFFF);
  // The first anz entries are copied; false when the directory is empty.
  out.assign(v.entries.begin(), v.entries.begin() + v.anz);
  return v.anz > 0;
}

void FileTransferService::DirectoryCall(T_ComVar& end, const T_Telegramm& te, FileTransferEnd& e) {
  if (!startDirectorySet) return;
  const T_SendSet* s = startDirectorySet(end, te.ca);
  if (!s) return;
  int d = 0;
  if (DirectoryMode(st_.av)) {
    // The subdirectory is the called IOA less the set's base IOA, plus one: base 100 and IOA 102
    // give directory 3 when 2 < subdirs; anything outside gives 0.
    const int64_t i = int64_t(U24(te.b + kOfsOa)) - int64_t(s->h.oa & 0xFFFFFF);
    if (i >= 0 && i < dir_.subdirs) d = int(i) + 1;
  }
  e.dirRequest = d;
  e.dirCause = kCauseRequest;
}

void FileTransferService::DirectoryReceived(const T_Telegramm& te, FileTransferEnd& e) {
  const int n = StoredApduLength(te);
  // The lesser of the number in the structure qualifier and what the length holds at 13 octets
  // each: 3 entries claimed in 30 octets give 2; a negative count runs no iteration.
  const int count = std::min(te.struk & 0x7F, (n - kOfsElem) / 13);
  lastReceived_.clear();
  for (int k = 0; k < count; ++k) {
    DirectoryEntry d;
    std::memcpy(d.data(), te.b + kOfsElem + 13 * k, d.size());
    lastReceived_.push_back(d);
  }
  // Automatic calls happen only while ap.abruf is set.
  if (st_.av.ap.abruf == 0 || lastReceived_.empty()) return;
  if (e.cf.stat == 0) {
    for (int k = 0; k < count; ++k) {
      const DirectoryEntry& d = lastReceived_[size_t(k)];
      // The first entry that is neither a directory nor active becomes the call, and its IOA is
      // the telegram's IOA plus the entry's position.
      if (d[5] & (kSofDirectory | kSofActive)) continue;
      e.cf = T_CallFileVar{};
      e.cf.stat = 1;
      e.cf.tick = kCallTicks;
      e.cf.ca = te.ca;
      e.cf.oa = int32_t((U24(te.b + kOfsOa) + uint32_t(k)) & 0xFFFFFF);
      e.cf.nafile = U16(d.data());
      e.cf.scq = scqSelectFile;
      e.cf.org = te.ori;
      break;
    }
  }
  // A last-file flag on the final entry shortens the wait to kCallTicksLast, also for a call that
  // an earlier directory telegram set up.
  if (e.cf.stat == 1 && (lastReceived_.back()[5] & kSofLastFile)) e.cf.tick = kCallTicksLast;
}

// --- Sending -----------------------------------------------------------------

void FileTransferService::Header(T_Telegramm& te, uint8_t typ, uint8_t org, uint16_t ca, int32_t oa,
                                 uint16_t nof) const {
  // Every telegram starts from zero with struk 1 and cause kCauseFileTransfer; the NOF follows the
  // IOA, low octet first.
  std::memset(&te, 0, sizeof te);
  te.ta = taI;
  te.stat = stOk;
  te.b[0] = kStartByte;
  te.typ = typ;
  te.struk = 1;
  te.urs = kCauseFileTransfer;
  te.ori = org;
  te.ca = ca;
  Put24(te.b + kOfsOa, uint32_t(oa));
  te.b[kOfsNof] = uint8_t(nof);
  te.b[kOfsNof + 1] = uint8_t(nof >> 8);
}

bool FileTransferService::DateiSenden(T_ComVar& end) {
  FileTransferEnd& e = of(end);
  T_Telegramm& te = end.se.te;
  // Link test 7 adds one to every checksum sent.
  const bool checksumPlus = end.se.lt[kLinkTestChecksum];

  // A reply of the receiving direction first.
  if (T_FileTransfer& ft = e.fte; ft.typ != 0) {
    Header(te, ft.typ, ft.org, ft.ca, ft.oa, ft.nafile);
    const bool withNos = ft.typ == F_SC_NA_1 ? (ft.quali >= 5 && ft.quali <= 7) : (ft.quali == 3 || ft.quali == 4);
    int o = kOfsNos;
    te.b[o++] = withNos ? ft.nasect : 0;
    te.b[o++] = ft.quali;
    SetLength(te, o);
    ft.typ = 0;
    // Each reply restarts the timeout, at kEndTicks once ende is set.
    ft.tick = ft.ende ? kEndTicks : ft.wttick;
    return true;
  }

  if (T_FileTransfer& ft = e.fts; ft.typ != 0) {
    int o = kOfsNos;
    switch (ft.typ) {
      case F_FR_NA_1: {
        // The file is opened only now; a failure answers not ready with length 0 and closes the
        // serving.
        const bool ready = OpenForServing(end, ft);
        Header(te, F_FR_NA_1, ft.org, ft.ca, ft.oa, ft.nafile);
        Put24(te.b + o, ready ? ft.lgfile : 0);
        o += 3;
        te.b[o++] = ready ? frqReady : frqNotReady;
        SetLength(te, o);
        if (!ready) {
          Close(end, ft, false);
          return true;
        }
        ft.stat = 1;
        ft.typ = 0;
        break;
      }
      case F_SR_NA_1:
        Header(te, F_SR_NA_1, ft.org, ft.ca, ft.oa, ft.nafile);
        te.b[o++] = ft.nasect;
        Put24(te.b + o, ft.lgsect);
        o += 3;
        te.b[o++] = 0;  // SRQ: section ready
        SetLength(te, o);
        ft.stat = 2;
        ft.typ = 0;
        break;
      case F_SG_NA_1: {
        // A segment is lgsegm octets, or the rest of the section when that is less, with lgsegm 0
        // counting as 1: a section of 500 with segments of 236 goes as 236, 236 and 28.
        const int k = int(std::min<uint32_t>(ft.lgsegm ? ft.lgsegm : 1, ft.lgsect - uint32_t(ft.ofssect)));
        Header(te, F_SG_NA_1, ft.org, ft.ca, ft.oa, ft.nafile);
        te.b[o++] = ft.nasect;
        te.b[o++] = uint8_t(k);
        // A failed read closes the transfer and returns false, so nothing is sent.
        if (!ft.f || !ft.f->seek(ft.ofs) || ft.f->read(reinterpret_cast<char*>(te.b + o), k) != k) {
          if (ft.f) FileError(end, false, ft.name, *ft.f);
          Close(end, ft, false);
          return false;
        }
        uint8_t sum = ft.ptsect;
        for (int i = 0; i < k; ++i) sum = uint8_t(sum + te.b[o + i]);
        ft.ptsect = sum;
        o += k;
        ft.ofs += k;
        ft.ofssect += k;
        SetLength(te, o);
        // After the last segment the next call sends the section's F_LS_NA_1.
        if (uint32_t(ft.ofssect) >= ft.lgsect) {
          ft.typ = F_LS_NA_1;
          ft.quali = lsqSection;
        }
        break;
      }
      case F_LS_NA_1: {
        const bool section = ft.quali == lsqSection;
        Header(te, F_LS_NA_1, ft.org, ft.ca, ft.oa, ft.nafile);
        te.b[o++] = section ? ft.nasect : 0;
        te.b[o++] = ft.quali;
        // The section checksum for a section, the file checksum for the file.
        te.b[o++] = uint8_t((section ? ft.ptsect : ft.ptfile) + (checksumPlus ? 1 : 0));
        SetLength(te, o);
        // stat 3 then waits for the section's acknowledgement, 4 for the file's.
        ft.stat = section ? 3 : 4;
        ft.typ = 0;
        break;
      }
      default:
        // A typ without a case is dropped.
        ft.typ = 0;
        return false;
    }
    ft.tick = ft.ende ? kEndTicks : ft.wttick;
    return true;
  }

  if (e.cf.stat == 2) {
    Header(te, F_SC_NA_1, e.cf.org, e.cf.ca, e.cf.oa, e.cf.nafile);
    int o = kOfsNos;
    // NOS 0, as for every file selection; cf is cleared once the call goes, so it is sent only
    // once.
    te.b[o++] = 0;
    te.b[o++] = scqSelectFile;
    SetLength(te, o);
    e.cf = T_CallFileVar{};
    return true;
  }
  return false;
}

}  // namespace telebench
