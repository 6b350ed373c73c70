#include "log/LogSpeicher.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telebench {

bool DateiSchreiben(int fd, const void* p, size_t n, int64_t ofs) {
  const auto* c = static_cast<const uint8_t*>(p);
  while (n > 0) {
    const ssize_t r = ::pwrite(fd, c, n, off_t(ofs));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    c += r;
    n -= size_t(r);
    ofs += r;
  }
  return true;
}

bool DateiLesen(int fd, void* p, size_t n, int64_t ofs, size_t* gelesen) {
  auto* c = static_cast<uint8_t*>(p);
  size_t g = 0;
  bool ok = true;
  while (g < n) {
    const ssize_t r = ::pread(fd, c + g, n - g, off_t(ofs + int64_t(g)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = false;
      break;
    }
    g += size_t(r);
  }
  if (gelesen) *gelesen = g;
  return ok && g == n;
}

namespace {
int OeffneDatei(const QString& pfad, int flags) {
  if (pfad.isEmpty()) return -1;
  return ::open(QFile::encodeName(pfad).constData(), flags | O_CLOEXEC, 0666);
}

void Sync(int fd) {
#ifdef __APPLE__
  ::fsync(fd);
#else
  ::fdatasync(fd);
#endif
}

const T_Telegramm& SatzBei(const T_LogBlock& b, uint32_t pos) {
  return *reinterpret_cast<const T_Telegramm*>(b.b + pos);
}

bool RingGueltig(const T_LogRing& r) {
  return r.lg == kRingLaenge && r.anz >= 1 && r.anz <= kMaxBloecke && r.alt >= 0 &&
         r.alt < r.anz && r.akt >= 0 && r.akt < r.anz;
}
}  // namespace

LogSpeicher::LogSpeicher() : wb_(std::make_unique<T_LogBlock>()) {
  std::memset(wb_.get(), 0, sizeof(T_LogBlock));
}

LogSpeicher::~LogSpeicher() { Schliessen(); }

void LogSpeicher::Schliessen() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int32_t LogSpeicher::bloeckeBelegt() const {
  if (ring.anz <= 0) return 0;
  return (ring.akt - ring.alt + ring.anz) % ring.anz + 1;
}

bool LogSpeicher::Neu(const QString& pfad, T_DateiKopf kopf, int32_t bloecke) {
  Schliessen();
  datei_ = pfad;
  nurLesen_ = false;
  fertig_ = false;
  blockLesefehler_ = false;
  wiederhergestellt_ = false;
  kopf.lgdatei = kBlockStart;
  kopf.zustand = kBlockStart;
  kopf.null12 = 0;
  std::memset(&ring, 0, sizeof ring);
  ring.lg = kRingLaenge;
  ring.anz = bloecke < 1 ? 1 : bloecke;
  std::memset(wb_.get(), 0, sizeof(T_LogBlock));
  letzt_ = kBlockKopfLaenge;
  leer_ = true;

  fd_ = OeffneDatei(pfad, O_RDWR | O_CREAT | O_TRUNC);
  if (fd_ < 0) {
    fehler = true;
    return false;
  }
  uint8_t anfang[kBlockStart];
  std::memcpy(anfang, &kopf, kKopfLaenge);
  std::memcpy(anfang + kKopfLaenge, &ring, kRingLaenge);
  if (!DateiSchreiben(fd_, anfang, sizeof anfang, 0)) {
    fehler = true;
    return false;
  }
  return true;
}

LogSpeicher::Befund LogSpeicher::Pruefen(const QString& pfad) {
  const int fd = OeffneDatei(pfad, O_RDONLY);
  if (fd < 0) return QFileInfo::exists(pfad) ? Befund::KeinLog : Befund::Fehlt;
  T_DateiKopf k;
  T_LogRing r;
  bool ok = DateiLesen(fd, &k, sizeof k, 0) && DateiLesen(fd, &r, sizeof r, kKopfLaenge);
  ::close(fd);
  ok = ok && k.magic == kDateiMagic && (k.zustand == kKopfLaenge || k.zustand == kBlockStart) &&
       RingGueltig(r);
  return ok ? Befund::Log : Befund::KeinLog;
}

LogSpeicher::Befund LogSpeicher::Oeffnen(const QString& pfad, bool schreiben, T_DateiKopf& kopf) {
  Schliessen();
  datei_ = pfad;
  blockLesefehler_ = false;
  wiederhergestellt_ = false;
  nurLesen_ = !schreiben;
  fd_ = OeffneDatei(pfad, schreiben ? O_RDWR : O_RDONLY);
  if (fd_ < 0 && schreiben && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // A log on read-only media can still be viewed.
    fd_ = OeffneDatei(pfad, O_RDONLY);
    nurLesen_ = true;
  }
  if (fd_ < 0) return QFileInfo::exists(pfad) ? Befund::KeinLog : Befund::Fehlt;
  struct stat sb{};
  T_LogRing r;
  const bool ok = ::fstat(fd_, &sb) == 0 && S_ISREG(sb.st_mode) &&
                  DateiLesen(fd_, &kopf, sizeof kopf, 0) && kopf.magic == kDateiMagic &&
                  (kopf.zustand == kKopfLaenge || kopf.zustand == kBlockStart) &&
                  DateiLesen(fd_, &r, sizeof r, kKopfLaenge) && RingGueltig(r);
  if (!ok) {
    Schliessen();
    return Befund::KeinLog;
  }
  ring = r;
  fertig_ = kopf.zustand == kKopfLaenge;

  std::memset(wb_.get(), 0, sizeof(T_LogBlock));
  size_t gelesen = 0;
  DateiLesen(fd_, wb_.get(), sizeof(T_LogBlock), BlockOffset(ring.akt), &gelesen);
  if (gelesen < sizeof(T_LogBlock)) {
    std::memset(wb_->b + gelesen, 0, sizeof(T_LogBlock) - gelesen);
    // A log still being written may not have reached its block on disk yet.
    blockLesefehler_ = fertig_;
  }
  BlockKette kette;
  if (fertig_) {
    // A finalised block must be intact up to the record its head names.
    KettePruefen(*wb_, kette);
    if (kette.fehler) blockLesefehler_ = true;
  }
  KettePruefen(*wb_, kette, true);
  // A finalised header is no proof that nothing followed: other versions
  // finalise at going online and then keep appending without touching it.
  Wiederherstellen(kette);
  KetteUebernehmen(kette);
  if (!kette.pos.empty()) {
    // The newest number is the last record kept, so numbering runs on
    // without a gap (a gap would cut the block off at the next open).
    const T_Telegramm& l = SatzBei(*wb_, letzt_);
    ring.nrneu = l.nr;
    ring.dtneu = l.dt;
    wiederhergestellt_ = !fertig_;
  }
  if (!fertig_ && !nurLesen_) Sichern();
  return Befund::Log;
}

bool LogSpeicher::KopfLesen(int32_t index, T_LogBlockKopf& k) const {
  if (index == ring.akt) {
    k = wb_->k;
    return true;
  }
  return fd_ >= 0 && DateiLesen(fd_, &k, sizeof k, BlockOffset(index));
}

// The ring header on disk may lag behind the blocks (a log not finalised, or
// one appended to after finalising). Follow the blocks whose first number
// continues the chain.
void LogSpeicher::Wiederherstellen(BlockKette& kette) {
  auto naechster = std::make_unique<T_LogBlock>();
  BlockKette k2;
  for (int32_t i = 0; i + 1 < ring.anz && !kette.pos.empty(); ++i) {
    const int32_t n = (ring.akt + 1) % ring.anz;
    const int32_t weiter = NrNach(SatzBei(*wb_, kette.pos.back()).nr);
    if (!DateiLesen(fd_, naechster.get(), sizeof(T_LogBlock), BlockOffset(n))) break;
    if (naechster->k.nrerst != weiter) break;
    KettePruefen(*naechster, k2, true);
    if (k2.pos.empty()) break;
    ring.akt = n;
    if (ring.akt == ring.alt) ring.alt = (ring.alt + 1) % ring.anz;
    std::swap(wb_, naechster);
    std::swap(kette, k2);
  }
  // A ring header written while the log was new never learnt of a wrap: the
  // blocks before its oldest one whose numbers end just before it are older
  // parts of the same log.
  for (int32_t i = 0; i + 1 < ring.anz && !kette.pos.empty(); ++i) {
    const int32_t v = (ring.alt - 1 + ring.anz) % ring.anz;
    T_LogBlockKopf h;
    if (v == ring.akt || !KopfLesen(ring.alt, h)) break;
    if (!DateiLesen(fd_, naechster.get(), sizeof(T_LogBlock), BlockOffset(v))) break;
    KettePruefen(*naechster, k2, true);
    if (k2.pos.empty() || NrNach(SatzBei(*naechster, k2.pos.back()).nr) != h.nrerst) break;
    ring.alt = v;
  }
  // The oldest block's head gives the oldest number and time.
  T_LogBlockKopf h;
  if (ring.alt == ring.akt) {
    if (!kette.pos.empty()) {
      ring.nralt = wb_->k.nrerst;
      ring.dtalt = wb_->k.dterst;
    }
  } else if (KopfLesen(ring.alt, h)) {
    ring.nralt = h.nrerst;
    ring.dtalt = h.dterst;
  }
}

// Takes the checked chain as the block's contents; anything behind it is
// cleared so that it is never written back.
void LogSpeicher::KetteUebernehmen(const BlockKette& kette) {
  if (kette.pos.empty()) {
    std::memset(wb_.get(), 0, sizeof(T_LogBlock));
    letzt_ = kBlockKopfLaenge;
    leer_ = true;
    return;
  }
  letzt_ = kette.pos.back();
  leer_ = false;
  const uint32_t ende = letzt_ + SatzBei(*wb_, letzt_).lga;
  std::memset(wb_->b + ende, 0, kBlockLaenge - ende);
  wb_->k.letzt = letzt_ - kBlockKopfLaenge;
}

void LogSpeicher::BlockSchliessen() {
  wb_->k.adr = 0;
  if (leer_) return;
  const T_Telegramm& l = SatzBei(*wb_, letzt_);
  wb_->k.letzt = letzt_ - kBlockKopfLaenge;
  wb_->k.nrletzt = l.nr;
  wb_->k.dtletzt = l.dt;
  wb_->k.anz = NrAbstand(l.nr, wb_->k.nrerst) + 1;
}

bool LogSpeicher::BlockSchreiben(const T_LogBlock& b, int32_t index) {
  if (fd_ < 0 || nurLesen_ || !DateiSchreiben(fd_, &b, sizeof b, BlockOffset(index))) {
    fehler = true;
    return false;
  }
  return true;
}

bool LogSpeicher::OffenMarkieren() {
  const uint32_t zustand = kBlockStart;
  const bool ok = fd_ >= 0 && !nurLesen_ &&
                  DateiSchreiben(fd_, &zustand, sizeof zustand, offsetof(T_DateiKopf, zustand));
  if (ok)
    fertig_ = false;
  else
    fehler = true;
  return ok;
}

bool LogSpeicher::Anhaengen(T_Telegramm& te) {
  // From the first new record on, the file on disk no longer matches its
  // finalised ring header: mark it, so that an open after a crash recovers it.
  if (fertig_) OffenMarkieren();
  const uint16_t d = SatzLaenge(te.lg);
  uint16_t len = leer_ ? 0 : SatzBei(*wb_, letzt_).lga;
  uint32_t pos = leer_ ? kBlockKopfLaenge : letzt_ + len;
  bool umlauf = false;
  if (pos + d > kBlockNutzEnde) {
    BlockSchliessen();
    BlockSchreiben(*wb_, ring.akt);
    ring.akt = (ring.akt + 1) % ring.anz;
    if (ring.akt == ring.alt) {
      ring.alt = (ring.alt + 1) % ring.anz;
      umlauf = true;
      T_LogBlockKopf h;
      if (fd_ >= 0 && DateiLesen(fd_, &h, sizeof h, BlockOffset(ring.akt))) {
        ring.nralt = NrNach(h.nrletzt);
        ring.dtalt = h.dtletzt;
      }
    }
    std::memset(wb_.get(), 0, sizeof(T_LogBlock));
    leer_ = true;
    len = 0;
    pos = kBlockKopfLaenge;
  }
  if (leer_) {
    wb_->k.nrerst = te.nr;
    wb_->k.dterst = te.dt;
    if (ring.alt == ring.akt) {
      ring.nralt = te.nr;
      ring.dtalt = te.dt;
    }
  }
  te.lga = d;
  te.lgv = len;
  std::memcpy(wb_->b + pos, &te, d);
  letzt_ = pos;
  leer_ = false;
  wb_->k.letzt = pos - kBlockKopfLaenge;
  return umlauf;
}

bool LogSpeicher::Sichern() {
  if (fd_ < 0 || nurLesen_) return false;
  bool ok = !fertig_ || OffenMarkieren();
  if (!leer_) {
    // The copy on disk carries the closing fields, so it reads like a closed block.
    T_LogBlock kopie;
    std::memcpy(&kopie, wb_.get(), sizeof kopie);
    const T_Telegramm& l = SatzBei(*wb_, letzt_);
    kopie.k.adr = 0;
    kopie.k.nrletzt = l.nr;
    kopie.k.dtletzt = l.dt;
    kopie.k.anz = NrAbstand(l.nr, kopie.k.nrerst) + 1;
    ok = DateiSchreiben(fd_, &kopie, sizeof kopie, BlockOffset(ring.akt)) && ok;
  }
  ring.belegt = bloeckeBelegt();
  ok = DateiSchreiben(fd_, &ring, sizeof ring, kKopfLaenge) && ok;
  Sync(fd_);
  if (!ok) fehler = true;
  return ok;
}

bool LogSpeicher::Finalisieren(T_DateiKopf kopf) {
  if (fd_ < 0) return false;
  if (nurLesen_) {
    Schliessen();
    return true;
  }
  BlockSchliessen();
  bool ok = BlockSchreiben(*wb_, ring.akt);
  ring.belegt = bloeckeBelegt();
  kopf.zustand = kKopfLaenge;
  kopf.lgdatei = uint32_t(int64_t(ring.belegt) * kBlockLaenge + kBlockStart);
  uint8_t anfang[kBlockStart];
  std::memcpy(anfang, &kopf, kKopfLaenge);
  std::memcpy(anfang + kKopfLaenge, &ring, kRingLaenge);
  ok = DateiSchreiben(fd_, anfang, sizeof anfang, 0) && ok;
  Sync(fd_);
  if (!ok) fehler = true;
  fertig_ = ok;
  Schliessen();
  return ok;
}

}  // namespace telebench
