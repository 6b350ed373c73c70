#pragma once
// A station with a live log in a temporary data directory, a settable clock
// and recorders for message boxes, filters and the views fed by the log.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "core/Station.h"
#include "log/LogReader.h"
#include "log/LogStore.h"
#include "support/Aufzeichner.h"

namespace telebench {

// 2024-03-07 13:25:00.000 local time, in ms since 1970 local.
constexpr int64_t kT0 = 19789LL * 86400000 + (13 * 3600 + 25 * 60) * 1000LL;

class TestFilter : public TelegramFilter {
 public:
  bool logDurch = true;   // log filter result
  int versteckTa = -1;    // kind hidden by the output filter
  bool mitLink = true;
  bool ausgabeFilterEin = false;  // `afi.ein`
  bool LogFilterTest(const T_Telegramm& te) const override { return logDurch && te.ta != 99; }
  bool OutputFilterTest(const T_Telegramm& te) const override { return te.ta != versteckTa; }
  bool MitLink() const override { return mitLink; }
  bool OutputFilterOn() const override { return ausgabeFilterEin; }
};

class TestAbnehmer : public LogConsumer {
 public:
  int abbild = 0, statistik = 0, abbildWeg = 0, statistikWeg = 0;
  bool aktiv = true;
  void ObjUpdate(const T_Telegramm&) override { ++abbild; }
  void VbUpdate(const T_Telegramm&) override { ++statistik; }
  bool ImageActive() const override { return aktiv; }
  bool StatsActive() const override { return aktiv; }
  void ObjClear() override { ++abbildWeg; }
  void VbClear() override { ++statistikWeg; }
};

inline T_Telegramm Leer() {
  T_Telegramm te;
  std::memset(&te, 0, sizeof te);
  return te;
}

// An I frame of `lg` bytes (at least 6) from source ek.
inline T_Telegramm IRahmen(int lg, uint8_t ek = ekE1, uint8_t stat = stOk) {
  T_Telegramm te = Leer();
  te.ta = taI;
  te.ek = ek;
  te.stat = stat;
  te.lg = int16_t(lg);
  te.strt = kStartByte;
  te.tlg = uint8_t(lg - 2);
  for (int i = 6; i < lg; ++i) te.b[i] = uint8_t(i);
  return te;
}

inline QByteArray DateiInhalt(const QString& pfad) {
  QFile f(pfad);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void DateiSchreibenTest(const QString& pfad, const QByteArray& daten) {
  QFile f(pfad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(daten);
}

template <typename T>
T LiesBei(const QByteArray& d, int64_t ofs) {
  T v;
  std::memcpy(&v, d.constData() + ofs, sizeof v);
  return v;
}

class LogTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  Station st;
  AufzeichnungsAnzeige anzeige;
  int64_t uhr = kT0;
  std::unique_ptr<LogStore> log;
  std::unique_ptr<LogReader> reader;

  // The test's reader of the live log, with the store's current filter.
  LogReader& rd() {
    if (!reader) reader = log->NewReader();
    reader->SetFilter(log->filter());
    return *reader;
  }

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    T_AllgVar& av = st.av;
    for (int i = 0; i < 2000; ++i) av.texts.TxtList.append(QString());
    av.PutText(882, QStringLiteral("Datei %s fehlt"));
    av.PutText(1199, QStringLiteral("QorxLog"));
    av.PutText(1200, QStringLiteral(".lg4"));
    av.PutText(1201, QStringLiteral("Keine Logdatei: %s"));
    av.PutText(1202, QStringLiteral("Schreibfehler "));
    av.PutText(1203, QStringLiteral("Lesefehler "));
    av.PutText(1204, QStringLiteral("Online: anderes Log?"));
    av.PutText(1205, QStringLiteral("Log %s löschen?"));
    av.files.DataDir = dir.path() + u'/';
    av.ap.MaxLog = 1;  // 32 blocks
    st.display = &anzeige;
    NeuerStore();
  }

  void NeuerStore() {
    reader.reset();
    log.reset();
    log = std::make_unique<LogStore>(st, [this] { return uhr; });
    st.log = log.get();
  }

  QString Pfad(const QString& name) const { return dir.path() + u'/' + name; }

  void Anhaengen(T_Telegramm te) { log->LogAppend(te); }
  // Appends n I frames of `lg` bytes.
  void Fuellen(int n, int lg = 30) {
    for (int i = 0; i < n; ++i) Anhaengen(IRahmen(lg));
  }
};

}  // namespace telebench
