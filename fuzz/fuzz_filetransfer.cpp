// The file transfer of both ends fed arbitrary file-transfer ASDUs in
// arbitrary states, interleaved with ticks, with what each end sends looped
// to the other, and with the link-test switches and the general parameters
// flipped on the way: nothing is written outside the data directory, a file
// being received never grows past the length its peer announced, nothing is
// left under a temporary name once the transfers are closed, and nothing
// crashes.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FuzzTexts.h"
#include "core/Station.h"
#include "decode/TypeIds.h"
#include "send/FileTransfer.h"

namespace telebench {

namespace {

constexpr int kFieldsMax = 255 - 17;  // an APDU of 255 octets after NOF

void Check(bool ok) {
  if (!ok) std::abort();
}

class NullLog : public TelegramLog {
 public:
  void LogAppend(T_Telegramm&) override {}
  int32_t Count(uint8_t, bool) const override { return 0; }
};

// The input, read byte by byte; zeros once it is used up.
class Input {
 public:
  Input(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool more() const { return i_ < n_; }
  uint8_t next() { return i_ < n_ ? d_[i_++] : 0; }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t i_ = 0;
};

// A directory of its own for the whole run: `base` holds only `data`.
const QString& Base() {
  static const QString base = [] {
    QByteArray t = QDir::tempPath().toUtf8() + "/fuzz_filetransfer_XXXXXX";
    if (!mkdtemp(t.data())) std::abort();
    return QString::fromUtf8(t);
  }();
  return base;
}

void WriteFile(const QString& path, int n, uint8_t seed) {
  QFile f(path);
  QByteArray b(n, 0);
  for (int i = 0; i < n; ++i) b[i] = char(seed + i * 7);
  if (!f.open(QIODevice::WriteOnly) || f.write(b) != n) std::abort();
}

// Files to serve: "1" small, "2" over two sections, an index file for "2",
// a sub-directory "5" with file "6" for the directory mode.
void Fixture(const QString& data) {
  QDir(data).removeRecursively();
  QDir().mkpath(data + "5");
  WriteFile(data + "1", 300, 1);
  WriteFile(data + "2", 12000, 2);
  WriteFile(data + "5/6", 700, 3);
  QFile idx(data + "2.IDX");
  if (!idx.open(QIODevice::WriteOnly)) std::abort();
  idx.write("100\r\n7000\r\nx\r\n");
}

// Nothing outside the data directory; only names the transfer may use.
void CheckDirectories(const QString& data) {
  const QStringList top = QDir(Base()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  Check(top == QStringList{QStringLiteral("data")});
  QDirIterator it(data, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo fi = it.fileInfo();
    if (fi.isDir()) {
      Check(fi.fileName() == QStringLiteral("5"));
      continue;
    }
    Check(fi.size() <= qint64(kFileLengthMax));
    const QString name = fi.fileName().section(u'.', 0, 0);
    bool number = false;
    const uint nof = name.toUInt(&number);
    Check(number && nof <= 0xFFFF && QString::number(nof) == name);
  }
}

// A running reception's file is at most as long as announced.
void CheckReception(const QString& data, const T_FileTransfer& ft) {
  if (ft.stat == 0 || ft.partName.isEmpty()) return;
  Check(!ft.partName.contains(u'/'));
  const QFileInfo fi(data + ft.partName);
  if (fi.exists()) Check(fi.size() <= qint64(std::max<uint32_t>(ft.lgfile, 0)));
  Check(ft.ofssect >= 0 && uint32_t(ft.ofssect) <= ft.lgsect);
}

T_Telegramm Telegram(Input& in, uint8_t typ) {
  T_Telegramm te;
  std::memset(&te, 0, sizeof te);
  te.ta = taI;
  te.stat = stOk;
  te.b[0] = 0x68;
  te.typ = typ;
  te.struk = in.next();
  te.urs = (in.next() & 1) ? 5 : 13;
  te.ori = 0;
  te.ca = uint16_t(1 + (in.next() & 1));
  te.b[12] = uint8_t(in.next() & 3);
  te.b[13] = 0;
  te.b[14] = 0;
  static const uint16_t nofs[] = {1, 2, 12, 6, 0xFFFF, 0};
  const uint8_t pick = in.next();
  const uint16_t nof = pick < 240 ? nofs[pick % 6] : uint16_t(pick | in.next() << 8);
  te.b[15] = uint8_t(nof);
  te.b[16] = uint8_t(nof >> 8);
  // The type's fields, of any length the APDU allows.
  const int n = in.next() % (kFieldsMax + 1);
  for (int i = 0; i < n; ++i) te.b[17 + i] = in.next();
  te.lg = int16_t(17 + n);
  te.tlg = uint8_t(te.lg - 2);
  return te;
}

}  // namespace

}  // namespace telebench

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace telebench;
  const QString dir = Base() + QStringLiteral("/data/");
  Fixture(dir);

  auto st = std::make_unique<Station>();
  NullLog log;
  st->log = &log;
  st->av = FuzzTextTable();
  T_AllgVar& av = st->av;
  av.files.DataDir = dir;
  av.msjetick = 54;
  av.ap.timeout = 1;
  for (T_ComVar* e : {&st->es1, &st->es2}) {
    e->connected = true;
    e->bp.tlg = 253;
  }
  FileTransferService ft(*st);
  ft.BuildDirectory();

  Input in(data, size);
  for (int step = 0; in.more() && step < 400; ++step) {
    const uint8_t op = in.next();
    T_ComVar& end = (op & 0x80) ? st->es2 : st->es1;
    switch (op & 7) {
      case 0: case 1: case 2: case 3: {
        end.em.te = Telegram(in, uint8_t(F_FR_NA_1 + (in.next() & 7)));
        ft.DateiEmpfangen(end);
        break;
      }
      case 4: {
        const int n = 1 + in.next() % 40;
        for (int i = 0; i < n; ++i) {
          ft.DateiTick(st->es1);
          ft.DateiTick(st->es2);
        }
        break;
      }
      case 5: {
        // What the end sends goes to the other one.
        const int n = 1 + in.next();
        for (int i = 0; i < n && ft.DateiSenden(end); ++i) {
          T_ComVar& other = st->otherEnd(end);
          other.em.te = end.se.te;
          ft.DateiEmpfangen(other);
        }
        break;
      }
      case 6: {
        const uint8_t v = in.next();
        end.se.lt[7] = v & 1;
        end.se.lt[8] = (v & 2) != 0;
        av.ap.idx = (v & 4) ? 1 : 0;
        av.ap.abruf = (v & 8) ? 1 : 0;
        if (((v & 16) ? 1 : 0) != av.ap.datadr) {
          av.ap.datadr = (v & 16) ? 1 : 0;
          ft.BuildDirectory();
        }
        end.connected = (v & 32) == 0;
        end.bp.tlg = uint16_t(v & 64 ? 20 + (v & 63) : 253);
        break;
      }
      default: {
        // The station's own offer of a file.
        uint32_t lof = 0;
        const uint8_t v = in.next();
        ft.OfferFile(end, v & 1 ? QStringLiteral("2") : QStringLiteral("../1"), 1, 0, uint16_t(v >> 1), 0, lof);
        break;
      }
    }
    CheckDirectories(dir);
    for (T_ComVar* e : {&st->es1, &st->es2}) CheckReception(dir, ft.of(*e).fte);
  }

  // Closed: nothing left under a temporary name.
  ft.DateiSchliessen();
  CheckDirectories(dir);
  QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) Check(!it.next().contains(QStringLiteral(".part")));
  return 0;
}
