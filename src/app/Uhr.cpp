#include "app/Uhr.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>

namespace telebench {

namespace {
constexpr int64_t kTag = 86400000;

int64_t LokaleWandMs() {
  const QDateTime jetzt = QDateTime::currentDateTime();
  const QDateTime utcGleich(jetzt.date(), jetzt.time(), Qt::UTC);  // local fields read as UTC
  return utcGleich.toMSecsSinceEpoch();
}

int64_t Monoton() {
  static const QElapsedTimer start = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return start.elapsed();
}

int64_t Mod(int64_t a, int64_t m) { return ((a % m) + m) % m; }
}  // namespace

MsUhr::MsUhr() : MsUhr(&Monoton, &LokaleWandMs) {}

MsUhr::MsUhr(Quelle zaehler, Quelle wand) : zaehler_(std::move(zaehler)), wand_(std::move(wand)) { Nachfuehren(); }

void MsUhr::Ausrichten() {
  // The wall clock changes at least every few milliseconds; bound the wait.
  const int64_t vorher = wand_();
  const int64_t bis = zaehler_() + 100;
  while (wand_() == vorher && zaehler_() < bis) {
  }
  Nachfuehren();
}

void MsUhr::Nachfuehren() {
  offset_ = Mod(wand_(), kTag) - Mod(zaehler_(), kTag);
  anker_.reset();
}

int64_t MsUhr::TagesMs() const { return Mod(zaehler_() + offset_, kTag); }

int64_t MsUhr::Jetzt() const {
  // The counter carries the time on from the last reading of the wall clock,
  // which is repeated at most once a second: reading the local time checks the
  // time-zone files, too slow for a time stamp on every telegram.
  const int64_t z = zaehler_();
  if (anker_ && z >= ankerZaehler_ && z - ankerZaehler_ < kWandAbstandMs) return z + *anker_;
  const int64_t t = VonWand();
  ankerZaehler_ = zaehler_();
  anker_ = t - ankerZaehler_;
  return t;
}

int64_t MsUhr::VonWand() const {
  const int64_t wand = wand_();
  int64_t mitternacht = wand - Mod(wand, kTag);
  const int64_t tod = TagesMs();
  // Around midnight the counter and the wall clock may sit on either side of it.
  const int64_t wandTod = Mod(wand, kTag);
  if (tod > kTag - 60000 && wandTod < 60000) mitternacht -= kTag;
  else if (tod < 60000 && wandTod > kTag - 60000) mitternacht += kTag;
  return mitternacht + tod;
}

uint32_t TickMessung::Messen(uint32_t T, int64_t tagesMs, uint32_t msjetick) {
  uint32_t neu = msjetick;
  if (T != 0 && referenz < tagesMs)
    neu = uint32_t(std::clamp<int64_t>((tagesMs - referenz + 128) / 256, 45, 70));
  referenz = tagesMs;
  return neu;
}

}  // namespace telebench
