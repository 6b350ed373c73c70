#pragma once
// The shared application object of the widget tests (see QtApp.h).
#include <QApplication>

#include "support/QtApp.h"

namespace telebench {

inline QApplication& WidgetApp() {
  if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
  QStandardPaths::setTestModeEnabled(true);
  return *new QApplication(testapp::argc, testapp::argv);
}

}  // namespace telebench
