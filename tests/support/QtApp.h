#pragma once
// The one application object of a test executable. Tests of several files
// share it: whichever asks first creates it, and QStandardPaths is switched
// to its test locations before anything reads a path.
#include <QCoreApplication>
#include <QStandardPaths>

namespace telebench {

namespace testapp {
inline int argc = 1;
inline char name[] = "telebench-test";
inline char* argv[] = {name, nullptr};
}  // namespace testapp

// For tests that need only the event loop.
inline QCoreApplication& CoreApp() {
  if (auto* a = QCoreApplication::instance()) return *a;
  QStandardPaths::setTestModeEnabled(true);
  return *new QCoreApplication(testapp::argc, testapp::argv);
}

}  // namespace telebench
