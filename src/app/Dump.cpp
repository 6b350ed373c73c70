#include "app/Dump.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "core/Text.h"
#include "core/TextIds.h"
#include "decode/Adresse.h"
#include "decode/Zeilen.h"
#include "log/FilterTest.h"
#include "log/LogFormat.h"
#include "log/LogSpeicher.h"

namespace telebench {

namespace {


// Lines collected and written in large pieces.
class Ausgabe {
 public:
  explicit Ausgabe(FILE* f) : f_(f) { puffer_.reserve(kGross + 4096); }
  ~Ausgabe() { Leeren(); }
  void Zeile(const QString& s) {
    puffer_ += s.toUtf8();
    puffer_ += "\r\n";
    if (puffer_.size() >= kGross) Leeren();
  }
  void Leeren() {
    if (!puffer_.isEmpty() && f_) std::fwrite(puffer_.constData(), 1, size_t(puffer_.size()), f_);
    puffer_.clear();
  }

 private:
  static constexpr qsizetype kGross = 1 << 16;
  FILE* f_;
  QByteArray puffer_;
};

QString ModusZeile(const T_AllgVar& av, int view) {
  QString s = av.GetText(kTxtLogDisplay) + av.GetText(av.afi.ein ? kTxtFilterOn : kTxtFilterOff) +
              av.GetText(kTxtViewNameFirst + view - viewLogisch) + av.GetText(MitZeit(av) ? kTxtWithTime : kTxtWithoutTime) +
              av.GetText(MitLink(av) ? kTxtWithLink : kTxtWithoutLink);
  return s.leftJustified(80);
}

void Seitenkopf(Ausgabe& a, const T_AllgVar& av, const QString& name, int view, int64_t tag) {
  if (view == viewExport) {
    a.Zeile(av.GetText(kTxtCsvHeader));
    return;
  }
  a.Zeile(name.leftJustified(32) + av.GetText(kTxtPageDate) + DatumText(av, tag) + u' ' + av.GetText(kTxtPage) +
          QString::number(1).rightJustified(3));
  a.Zeile(ModusZeile(av, view).rightJustified(60));
  a.Zeile(QString());
}

// What the chain check of the block leaves open: a kind or identity length
// no writer produces.
bool SatzGueltig(const T_Telegramm& te) { return te.ta <= taCapture3 && (te.idm == 0 || te.idm == sizeof(T_VId)); }

void Melden(FILE* f, const QString& s) {
  if (f) std::fprintf(f, "%s\n", s.toUtf8().constData());
}

}  // namespace

void ObjektFilterAnschliessen(T_AllgVar& av) {
  av.ObjektFilter = [](const T_AllgVar& a, const T_Telegramm& te, int j) {
    return FilterObjectTest(a.afi, te, j, a);
  };
}

int DumpLog(const QString& datei, int view, Station& st, FILE* aus, FILE* fehler) {
  T_AllgVar& av = st.av;
  if (view < viewLogisch || view > viewExport) view = viewLogisch;

  LogSpeicher sp;
  T_DateiKopf kopf;
  const LogSpeicher::Befund befund = sp.Oeffnen(datei, false, kopf);
  if (befund != LogSpeicher::Befund::Log) {
    const int n = befund == LogSpeicher::Befund::Fehlt ? kTxtFileMissing : kTxtDumpNotALog;
    Melden(fehler, FormatText(av.GetText(n), {datei}));
    return 2;
  }
  // The log's settings: address structures, 100 % value, both ends' parameters.
  DateiKopfLaden(st, kopf);
  FilterPrepare(av.afi, av);
  FilterPrepare(av.lfi, av);
  RebuildAddressFormats(av);
  if (!av.ObjektFilter) ObjektFilterAnschliessen(av);

  const int fd = ::open(QFile::encodeName(datei).constData(), O_RDONLY | O_CLOEXEC);
  const T_LogRing ring = sp.ring;
  FilterContext fc;
  fc.av = &av;
  fc.oldestNr = ring.nralt;
  fc.output = true;
  fc.mitLink = MitLink(av);
  fc.view = view;

  Ausgabe a(aus);
  T_TeleAusgabe ctx;
  AusgabeVorbereiten(ctx, st, view);
  av.dtVorher = 0;
  av.ekVorher = 0;

  auto blk = std::make_unique<T_LogBlock>();
  BlockKette kette;
  T_Telegramm te;
  bool kopfGeschrieben = false;
  int64_t tag = ZerlegeZeit(ring.dtalt).tag;
  auto kopfZeilen = [&] {
    if (kopfGeschrieben) return;
    Seitenkopf(a, av, datei, view, tag);
    kopfGeschrieben = true;
  };
  bool lesefehler = false;  // reported once for a run of unreadable blocks
  const int32_t belegt = sp.bloeckeBelegt();
  for (int32_t i = 0; i < belegt; ++i) {
    const int32_t k = (ring.alt + i) % ring.anz;
    if (k == ring.akt) {
      std::memcpy(blk.get(), &sp.block(), sizeof(T_LogBlock));
    } else if (fd < 0 || !DateiLesen(fd, blk.get(), sizeof(T_LogBlock), BlockOffset(k))) {
      if (!lesefehler) {
        kopfZeilen();
        a.Zeile(FormatText(av.GetText(kTxtDumpBlockUnreadable), {QString::number(k)}));
      }
      lesefehler = true;
      continue;
    }
    lesefehler = false;
    KettePruefen(*blk, kette);
    // The open has already cut the pending block at a corrupt record.
    if (k == ring.akt && sp.blockLesefehler()) kette.fehler = true;
    for (const uint16_t p : kette.pos) {
      const auto* satz = reinterpret_cast<const T_Telegramm*>(blk->b + p);
      std::memset(&te, 0, sizeof te);
      std::memcpy(&te, satz, std::min<size_t>(satz->lga, sizeof te));
      if (!OutputFilterTest(te, fc)) continue;
      if (!SatzGueltig(te)) {
        kopfZeilen();
        a.Zeile(FormatText(av.GetText(kTxtDumpRecordKind),
                           {QString::number((uint32_t(te.nr) - uint32_t(ring.nralt) + 1u) & 0x7FFFFFFFu), QString::number(te.ta),
                            QString::number(te.idm)}));
        continue;
      }
      InitAusgabe(ctx, te, ring.nralt);
      const int64_t t = ZerlegeZeit(ctx.te.dt).tag;
      if (!kopfGeschrieben) {
        tag = t;
        kopfZeilen();
      } else if (t != tag) {
        tag = t;
        a.Zeile(DatumText(av, tag));
      }
      int zeilen = 0;
      for (QString s = NextLine(ctx); !s.isEmpty(); s = NextLine(ctx)) {
        a.Zeile(s);
        ++zeilen;
      }
      if (zeilen > 0 && view != viewExport) a.Zeile(QString());
    }
    if (kette.fehler) {
      kopfZeilen();
      a.Zeile(FormatText(av.GetText(kTxtDumpCorruptRecord), {QString::number(k)}));
    }
  }
  kopfZeilen();
  a.Zeile(av.GetText(kTxtEndOfOutput));
  a.Leeren();
  if (fd >= 0) ::close(fd);
  return 0;
}

}  // namespace telebench
