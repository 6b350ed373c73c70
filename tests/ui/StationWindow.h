#pragma once
// A station with its main window in a directory of its own, offline and
// ticked by hand, and a writer of telegrams into its live log: what the
// tests of the table windows and the print dialog start from.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "core/Station.h"
#include "log/LogStore.h"
#include "support/Aufzeichner.h"
#include "support/WidgetApp.h"
#include "ui/TfmMain.h"

namespace telebench {

struct StationWindow {
  QTemporaryDir base;
  AufzeichnungsAnzeige display;
  std::unique_ptr<StationRuntime> run;
  std::unique_ptr<TfmMain> w;
  QString data;

  StationWindow() {
    WidgetApp();
    qputenv("HOME", (base.path() + "/home").toUtf8());
    data = base.path() + "/data/";
    QDir().mkpath(data);
    run = std::make_unique<StationRuntime>(display);
    EXPECT_EQ(run->UnitStart(QStringLiteral(TELEBENCH_BINARY_DIR "/"), base.path()), -1);
    w = std::make_unique<TfmMain>(*run);
    const KommandoZeile k = Kommandozeile(QStringList{data, "offline"}, av(), &DirectoryWritable);
    EXPECT_TRUE(k.fehler.isEmpty());
    run->Start(k, false);
    w->Started();
  }
  ~StationWindow() {
    w.reset();
    run.reset();
  }

  Station& st() { return run->station(); }
  T_AllgVar& av() { return st().av; }
  QAction* action(const char* name) { return w->findChild<QAction*>(QString::fromLatin1(name)); }
  QString Live() const { return data + QStringLiteral("Telebench.lg4"); }
  // n main ticks with the events between them.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      run->Takt();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
  }
  // Ticks until the next tick is a multiple of 32 has run.
  void ToRefresh() {
    do Ticks(1);
    while ((av().Tick - 1) % 32 != 0);
  }

  // A single-point telegram received on ES1 (client of 192.168.10.20:2404)
  // for object `ioa` of station `ca`, with its connection identity.
  void Receive(uint32_t ioa, uint16_t ca = 1, uint8_t value = 1, uint16_t clientPort = 50123) {
    T_Telegramm te;
    std::memset(&te, 0, sizeof te);
    te.ta = taI;
    te.ek = ekE1;
    te.stat = stOk;
    te.strt = kStartByte;
    te.typ = 1;
    te.struk = 1;
    te.urs = 3;
    te.ca = ca;
    te.b[12] = uint8_t(ioa);
    te.b[13] = uint8_t(ioa >> 8);
    te.b[14] = uint8_t(ioa >> 16);
    te.b[15] = value;
    te.lg = 16;
    te.tlg = 14;
    const uint8_t id[12] = {192, 168, 10, 20, 192, 168, 10, 1, 0x09, 0x64, uint8_t(clientPort >> 8), uint8_t(clientPort)};
    std::memcpy(te.b + te.lg, id, sizeof id);
    te.lg = int16_t(te.lg + 12);
    te.idm = 12;
    st().log->LogAppend(te);
  }
};

}  // namespace telebench
