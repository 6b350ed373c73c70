#pragma once
// What the tests of the station as a process share: a free loopback port,
// an isolated environment for the child, bounded waiting, and the records
// of a log file read back.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

#include "core/Station.h"
#include "log/LogStore.h"
#include "support/LogRecords.h"

namespace telebench {

inline const QString kStationExe = QStringLiteral(TELEBENCH_BINARY_DIR "/telebench");

inline int FreePort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

// Every record of a log file.
inline std::vector<T_Telegramm> ReadLog(const QString& path) { return LogRecords(path); }

// An isolated environment for child processes: own HOME, settings, runtime dir.
inline QProcessEnvironment ChildEnvironment(const QString& base) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QDir().mkpath(base + "/home");
  QDir().mkpath(base + "/rt");
  QFile::setPermissions(base + "/rt", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  env.insert("HOME", base + "/home");
  env.insert("XDG_CONFIG_HOME", base + "/home/.config");
  env.insert("XDG_DATA_HOME", base + "/home/.local/share");
  env.insert("XDG_RUNTIME_DIR", base + "/rt");
  env.insert("LANG", "C");
  return env;
}

inline bool WaitUntil(const std::function<bool()>& f, int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    if (f()) return true;
    QThread::msleep(50);
  }
  return f();
}

}  // namespace telebench
