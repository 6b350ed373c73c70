#include "log/LogStore.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "core/Station.h"
#include "core/TextIds.h"
#include "log/LogBefehle.h"

namespace telebench {

int64_t LocalTimeMs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const time_t s = ts.tv_sec;
  tm t{};
  localtime_r(&s, &t);
  return (int64_t(s) + t.tm_gmtoff) * 1000 + ts.tv_nsec / 1000000;
}

namespace {
// A telegram handed in with impossible lengths is stored within bounds.
void LaengenBegrenzen(T_Telegramm& te) {
  if (te.lg < 0) te.lg = 0;
  if (te.lg > kTeBytes) te.lg = kTeBytes;
  if (te.idm > te.lg) te.idm = 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// Recent-telegram ring

void LetzteTelegramme::Ablegen(const T_Telegramm& te) {
  T_Telegramm& p = plaetze_[size_t(kopf_)];
  const size_t d = te.lga <= sizeof(T_Telegramm) ? te.lga : sizeof(T_Telegramm);
  std::memcpy(&p, &te, d);
  std::memset(reinterpret_cast<uint8_t*>(&p) + d, 0, sizeof(T_Telegramm) - d);
  kopf_ = (kopf_ + 1) % kPlaetze;
  if (kopf_ == schwanz_) schwanz_ = (schwanz_ + kSprung) % kPlaetze;
}

bool LetzteTelegramme::Holen(T_Telegramm& te) {
  if (schwanz_ == kopf_) return false;
  te = plaetze_[size_t(schwanz_)];
  schwanz_ = (schwanz_ + 1) % kPlaetze;
  return true;
}

void LetzteTelegramme::Loeschen() {
  kopf_ = schwanz_ = 0;
  std::memset(plaetze_.data(), 0, sizeof plaetze_);
}

// ---------------------------------------------------------------------------
// Store

LogStore::LogStore(Station& st, LogClock uhr)
    : st_(st), uhr_(std::move(uhr)), rb_(std::make_unique<uint8_t[]>(kBlockLaenge + sizeof(T_Telegramm))) {
  std::memset(&leer_, 0, sizeof leer_);
}

LogStore::~LogStore() { LogClose(); }

void LogStore::Melden(int text, const QString& pfad) {
  if (!st_.display) return;
  QString t = st_.av.GetText(text);
  if (t.contains(QLatin1String("%s")))
    t.replace(t.indexOf(QLatin1String("%s")), 2, pfad);
  else
    t += (t.isEmpty() || t.endsWith(u' ') ? QString() : QStringLiteral(" ")) + pfad;
  st_.display->ShowMsg(t, MsgKind::Error);
}

void LogStore::NeuBeginnen(const QString& pfad) {
  verlustGemeldet_ = !telebench::LogNew(st_, sp_, pfad);
  if (verlustGemeldet_) st_.av.logerr = true;
  st_.av.dtlog = pfad;
  ungesichertSeit_ = -1;
}

void LogStore::Geoeffnet(const T_DateiKopf& kopf, bool laden) {
  verlustGemeldet_ = false;
  st_.av.logsave = false;
  st_.av.dtlog = sp_.datei();
  if (laden) DateiKopfLaden(st_, kopf);
  if (sp_.blockLesefehler()) Melden(kTxtLogReadError, st_.av.dtlog);
  if (sp_.fehler) {
    st_.av.logerr = true;
    sp_.fehler = false;
  }
  ungesichertSeit_ = -1;
}

// The file asked for is not a log: the log goes on under the usual name, or,
// when that is the rejected file or another foreign one, under a numbered
// variant of it. No existing file is overwritten.
void LogStore::Ersatzlog(const QString& abgelehnt) {
  const QString basis = LogFileName(st_.av, uhr_());
  for (int i = 0; i < 1000; ++i) {
    const QString name = i == 0 ? basis : NummerierterName(basis, i);
    if (GleicheDatei(name, abgelehnt)) continue;
    T_DateiKopf kopf;
    const auto b = sp_.Oeffnen(name, true, kopf);
    if (b == LogSpeicher::Befund::Log) {
      Geoeffnet(kopf, true);
      return;
    }
    if (b == LogSpeicher::Befund::Fehlt) {
      NeuBeginnen(name);
      return;
    }
  }
  st_.av.logerr = true;
}

void LogStore::LogOpen(const QString& pfad, bool datumPruefen) {
  LogClose();
  T_AllgVar& av = st_.av;
  av.logerr = false;
  av.logsave = true;
  T_DateiKopf kopf;
  const auto b = sp_.Oeffnen(pfad, true, kopf);
  if (b == LogSpeicher::Befund::Log) {
    const double heute = std::floor(MsToDt(uhr_()));
    if (datumPruefen && sp_.ring.dtalt != 0 && std::fabs(sp_.ring.dtalt - heute) > 1.0) {
      sp_.Schliessen();
      NeuBeginnen(pfad);
    } else {
      Geoeffnet(kopf, true);
    }
  } else if (b == LogSpeicher::Befund::KeinLog) {
    Melden(kTxtNotALog, pfad);
    Ersatzlog(pfad);
  } else {
    NeuBeginnen(pfad);
  }
  if (nachOeffnen_) nachOeffnen_();
}

bool LogStore::LogOpenNurLesen(const QString& pfad) {
  LogClose();
  T_DateiKopf kopf;
  if (sp_.Oeffnen(pfad, false, kopf) != LogSpeicher::Befund::Log) {
    st_.av.dtlog = pfad;
    return false;
  }
  Geoeffnet(kopf, true);
  if (nachOeffnen_) nachOeffnen_();
  return true;
}

void LogStore::LogNew() { NeuBeginnen(st_.av.dtlog); }

void LogStore::LogNewUnter(const QString& pfad) {
  QString name = pfad;
  if (LogSpeicher::Pruefen(pfad) == LogSpeicher::Befund::KeinLog) {
    Melden(kTxtNotALog, pfad);
    for (int i = 1; i < 1000; ++i) {
      name = NummerierterName(pfad, i);
      if (!QFileInfo::exists(name)) break;
    }
  }
  NeuBeginnen(name);
}

void LogStore::AnsichtenLoeschen(bool nurAktive) {
  if (!abnehmer_) return;
  if (!nurAktive || abnehmer_->StatsActive()) abnehmer_->VbClear();
  if (!nurAktive || abnehmer_->ImageActive()) abnehmer_->ObjClear();
}

void LogStore::LogFinalize() {
  if (!sp_.offen()) return;
  if (!telebench::LogFinalize(st_, sp_)) st_.av.logerr = true;
  sp_.fehler = false;
  ungesichertSeit_ = -1;
}

void LogStore::LogClose() {
  LogReaderClose();
  if (!sp_.offen()) return;
  if (!sp_.nurLesen() && (st_.av.logsave || !sp_.fertig()))
    LogFinalize();
  else
    sp_.Schliessen();
}

// ---------------------------------------------------------------------------
// Appending

bool LogStore::Anhaengen(T_Telegramm& te) {
  T_AllgVar& av = st_.av;
  LaengenBegrenzen(te);
  if (te.ta != taMeldung && te.ek >= 1 && te.ek <= 4) {
    ++zaehler_[te.ek - 1][0];
    if (StatFehler(te.stat)) ++zaehler_[te.ek - 1][1];
  }
  const int64_t jetzt = uhr_();
  te.dt = st_.es1.bp.fkt == fktMonitor && te.ta != taMeldung ? av.dt : MsToDt(jetzt);
  te.nr = NrNach(sp_.ring.nrneu);
  if (av.lfi.ein && filter_ && !filter_->LogFilterTest(te)) return false;

  // A log that cannot take the record (its file could not be created, or it
  // is open for reading only) still lets the views show what was on the
  // wire; the loss is reported once.
  const bool speichern = sp_.offen() && !sp_.nurLesen();
  if (speichern) {
    av.logsave = true;
    sp_.ring.nrneu = te.nr;
    sp_.ring.dtneu = te.dt;
    if (sp_.Anhaengen(te) && av.LogAusg && logAnzeige_ && rblk_ == sp_.ring.akt) ++sp_.ring.ueberholt;
    if (sp_.fehler) {
      av.logerr = true;
      sp_.fehler = false;
    }
  } else {
    te.lga = SatzLaenge(te.lg);
    te.lgv = 0;
    if (!verlustGemeldet_) av.logerr = true;
    verlustGemeldet_ = true;
  }
  if (abnehmer_) {
    abnehmer_->VbUpdate(te);
    abnehmer_->ObjUpdate(te);
  }
  if (Zeigen(te)) letzte_.Ablegen(te);
  if (!speichern) return false;

  if (ungesichertSeit_ < 0)
    ungesichertSeit_ = jetzt;
  else if (jetzt - ungesichertSeit_ >= kSicherungMs || jetzt < ungesichertSeit_)
    LogSichern();
  return true;
}

int32_t LogStore::Count(uint8_t ek, bool fehlerhaft) const {
  return ek >= 1 && ek <= 4 ? zaehler_[ek - 1][fehlerhaft ? 1 : 0] : 0;
}

void LogStore::ZaehlerLoeschen() { zaehler_ = {}; }

void LogStore::LogTakt(int64_t jetztMs) {
  if (ungesichertSeit_ >= 0 &&
      (jetztMs - ungesichertSeit_ >= kSicherungMs || jetztMs < ungesichertSeit_))
    LogSichern();
}

void LogStore::LogSichern() {
  ungesichertSeit_ = -1;
  if (!sp_.offen() || sp_.nurLesen()) return;
  sp_.Sichern();
  if (sp_.fehler) {
    st_.av.logerr = true;
    sp_.fehler = false;
  }
}

bool LogStore::LogFehlerMelden() {
  if (!st_.av.logerr) return false;
  st_.av.logerr = false;
  Melden(kTxtLogWriteError, st_.av.dtlog);
  return true;
}

bool LogStore::Zeigen(const T_Telegramm& te) const {
  if (te.lga == 0) return false;
  return filter_ ? filter_->OutputFilterTest(te) : true;
}

// ---------------------------------------------------------------------------
// Reader

void LogStore::LeserFehler(int32_t k) {
  if (gemeldet_.insert(k).second) Melden(kTxtLogReadError, st_.av.dtlog);
}

void LogStore::GesamtNeu() { gesamt_ = NrNach(NrAbstand(sp_.ring.nrneu, sp_.ring.nralt)); }

void LogStore::LeserLaden(int32_t k) {
  auto& blk = *reinterpret_cast<T_LogBlock*>(rb_.get());
  rblk_ = k;
  if (sp_.offen() && k == sp_.ring.akt) {
    std::memcpy(&blk, &sp_.block(), kBlockLaenge);
  } else if (rfd_ < 0 || !DateiLesen(rfd_, &blk, kBlockLaenge, BlockOffset(k))) {
    std::memset(&blk, 0, kBlockLaenge);
    LeserFehler(k);
  }
  KettePruefen(blk, rk_);
  if (rk_.fehler) LeserFehler(k);
  GesamtNeu();
}

// Index of the record at block offset p, or of the last one before it.
static int IndexBei(const BlockKette& k, uint32_t p) {
  int i = 0;
  while (i + 1 < int(k.pos.size()) && k.pos[size_t(i) + 1] <= p) ++i;
  return i;
}

void LogStore::LogReaderOpen(bool amEnde) {
  T_AllgVar& av = st_.av;
  if (av.LogAusg) return;
  av.LogAusg = true;
  gemeldet_.clear();
  rfd_ = av.dtlog.isEmpty() ? -1 : ::open(QFile::encodeName(av.dtlog).constData(), O_RDONLY | O_CLOEXEC);
  if (rfd_ < 0) Melden(kTxtLogReadError, av.dtlog);
  rpos_ = 0;
  if (sp_.ring.anz <= 0) {
    rk_.pos.clear();
    return;
  }
  rend_ = sp_.ring.akt;
  if (amEnde) {
    LeserLaden(sp_.ring.akt);
    rpos_ = rk_.pos.empty() ? 0 : int(rk_.pos.size()) - 1;
  } else {
    LogAnfang();
  }
}

void LogStore::LogReaderClose() {
  if (rfd_ >= 0) ::close(rfd_);
  rfd_ = -1;
  st_.av.LogAusg = false;
}

void LogStore::LogAnfang() {
  if (!st_.av.LogAusg || sp_.ring.anz <= 0) return;
  LeserLaden(sp_.ring.alt);
  rpos_ = 0;
}

const T_Telegramm& LogStore::LogSatz() const {
  if (!st_.av.LogAusg || rk_.pos.empty()) return leer_;
  return *reinterpret_cast<const T_Telegramm*>(rb_.get() + rk_.pos[size_t(rpos_)]);
}

int64_t LogStore::LogPosition() const {
  const T_Telegramm& te = LogSatz();
  if (te.lga == 0) return 0;
  return NrAbstand(te.nr, sp_.ring.nralt);
}

bool LogStore::LogStepBack() {
  const int32_t anz = sp_.ring.anz;
  if (!st_.av.LogAusg || anz <= 0) return false;
  if (rk_.pos.empty() || rpos_ == 0) {
    if (rblk_ == sp_.ring.alt) return false;
    LeserLaden((rblk_ - 1 + anz) % anz);
    rpos_ = rk_.pos.empty() ? 0 : int(rk_.pos.size()) - 1;
    return true;
  }
  --rpos_;
  return true;
}

bool LogStore::LogStepForward() {
  const int32_t anz = sp_.ring.anz;
  if (!st_.av.LogAusg || anz <= 0) return false;
  const int n = int(rk_.pos.size());
  if (n > 0 && rpos_ < n - 1) {
    ++rpos_;
    return true;
  }
  if (rblk_ != rend_) {
    LeserLaden((rblk_ + 1) % anz);
    rpos_ = 0;
    return true;
  }
  // On the last record of the end block: it may have grown meanwhile.
  const uint32_t p = n > 0 ? rk_.pos[size_t(rpos_)] : kBlockKopfLaenge;
  LeserLaden(rblk_);
  rpos_ = IndexBei(rk_, p);
  const int m = int(rk_.pos.size());
  if (n == 0 && m > 0) return true;  // the first record of an empty log arrived
  if (m > 0 && rpos_ < m - 1) {
    ++rpos_;
    return true;
  }
  if (sp_.ring.akt == rend_) return false;
  rend_ = sp_.ring.akt;
  LeserLaden((rblk_ + 1) % anz);
  rpos_ = 0;
  return true;
}

bool LogStore::LogNextShown() {
  while (LogStepForward())
    if (Zeigen(LogSatz())) return true;
  return false;
}

bool LogStore::LogPrevShown() {
  while (LogStepBack())
    if (Zeigen(LogSatz())) return true;
  const bool mitLink = filter_ ? filter_->MitLink() : true;
  if ((st_.av.afi.ein || !mitLink) && !Zeigen(LogSatz())) LogNextShown();
  return false;
}

void LogStore::LogMoveBy(int64_t anzahl) {
  if (anzahl >= -kGrosserSprung && anzahl <= kGrosserSprung) {
    for (int64_t i = 0; i < anzahl; ++i)
      if (!LogNextShown()) break;
    for (int64_t i = 0; i < -anzahl; ++i)
      if (!LogPrevShown()) break;
    return;
  }
  // A big move goes over all records: numbers run on without gaps, so the
  // target is found through the block heads instead of record by record.
  LogGeheZu(LogPosition() + anzahl);
}

bool LogStore::LogGeheZu(int64_t index) {
  const T_LogRing& r = sp_.ring;
  if (!st_.av.LogAusg || r.anz <= 0) return false;
  GesamtNeu();
  if (index >= gesamt_) index = gesamt_ - 1;
  if (index < 0) index = 0;
  // Blocks hold ascending numbers from the oldest block on: find the last
  // block whose first record is not beyond the target.
  auto schluessel = [&](int32_t k) -> int64_t {
    T_LogBlockKopf h;
    if (sp_.offen() && k == r.akt)
      h = sp_.block().k;
    else if (rfd_ < 0 || !DateiLesen(rfd_, &h, sizeof h, BlockOffset(k)))
      return INT64_MAX;
    return NrAbstand(h.nrerst, r.nralt);
  };
  int32_t lo = 0, hi = sp_.bloeckeBelegt() - 1;
  while (lo < hi) {
    const int32_t mitte = lo + (hi - lo + 1) / 2;
    if (schluessel((r.alt + mitte) % r.anz) <= index)
      lo = mitte;
    else
      hi = mitte - 1;
  }
  LeserLaden((r.alt + lo) % r.anz);
  rend_ = r.akt;
  rpos_ = 0;
  if (rk_.pos.empty()) return false;
  const T_Telegramm& erst = *reinterpret_cast<const T_Telegramm*>(rb_.get() + rk_.pos[0]);
  int64_t i = index - NrAbstand(erst.nr, r.nralt);
  if (i < 0) i = 0;
  if (i >= int64_t(rk_.pos.size())) i = int64_t(rk_.pos.size()) - 1;
  rpos_ = int(i);
  return true;
}

int32_t LogStore::UeberholtHolen() {
  const int32_t n = sp_.ring.ueberholt;
  sp_.ring.ueberholt = 0;
  return n;
}

void LogStore::LogRebuildViews() {
  if (st_.av.online || !abnehmer_) return;
  const bool warOffen = st_.av.LogAusg;
  const int32_t blk = rblk_, ende = rend_;
  const uint32_t pos = rk_.pos.empty() ? kBlockKopfLaenge : rk_.pos[size_t(rpos_)];
  if (!warOffen) LogReaderOpen(false);
  LogAnfang();
  const bool abbild = abnehmer_->ImageActive();
  const bool statistik = abnehmer_->StatsActive();
  do {
    const T_Telegramm& te = LogSatz();
    if (te.lga == 0) break;
    if (abbild && te.ta == taI) abnehmer_->ObjUpdate(te);
    if (statistik && ((te.ta >= taI && te.ta <= taU) || te.ta == taCapture3 ||
                      (te.ta == taCapture1 && te.stat == 51)))
      abnehmer_->VbUpdate(te);
  } while (LogStepForward());
  if (warOffen) {
    LeserLaden(blk);
    rpos_ = IndexBei(rk_, pos);
    rend_ = ende;
  } else {
    LogReaderClose();
  }
}

// ---------------------------------------------------------------------------
// A log of its own (export)

bool LogNew(Station& st, LogSpeicher& sp, const QString& pfad) {
  return sp.Neu(pfad, DateiKopfBilden(st), RingBloecke(st.av.ap.MaxLog));
}

void LogExportAppend(LogSpeicher& sp, T_Telegramm te) {
  if (!sp.offen() || sp.nurLesen()) return;
  LaengenBegrenzen(te);
  sp.ring.nrneu = NrNach(sp.ring.nrneu);
  te.nr = sp.ring.nrneu;
  sp.ring.dtneu = te.dt;
  sp.Anhaengen(te);
}

bool LogFinalize(Station& st, LogSpeicher& sp) { return sp.Finalisieren(DateiKopfBilden(st)); }

}  // namespace telebench
