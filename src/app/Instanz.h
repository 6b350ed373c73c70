#pragma once
// At most two copies of the station run side by side; each holds one of two
// lock files for its lifetime. A lock of a process that has died is taken over.
#include <QLockFile>
#include <QString>
#include <memory>

namespace telebench {

class Instanz {
 public:
  // Takes the first free lock of "QorxDral1.lock", "QorxDral2.lock" in `dir`
  // (default: the runtime or temporary directory). Returns 1 or 2, or 0 when
  // both are held by running copies.
  int Pruefen(const QString& dir = QString());
  int nummer() const { return nummer_; }
  // The suffix of the station's own file names: "" for instance 1, "2" for 2.
  QString suffix() const { return nummer_ > 1 ? QString::number(nummer_) : QString(); }

 private:
  std::unique_ptr<QLockFile> lock_;
  int nummer_ = 0;
};

}  // namespace telebench
