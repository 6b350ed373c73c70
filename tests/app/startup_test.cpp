/*
 * Runs the built program as a child process with the offscreen Qt platform and checks its output
 * and exit code. --version and --help end with 0. A copy of the program in an empty directory ends
 * with 99 while the German text file is absent beside it, even when the English one is there.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace telebench {

namespace {
const QString kExe = QStringLiteral(TELEBENCH_BINARY_DIR "/telebench");

int Starte(const QString& exe, const QStringList& args, QString* out = nullptr) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.setProgram(exe);
  p.setArguments(args);
  p.start();
  // A child still running after 20 s returns -1 and its output is not read; otherwise stdout and
  // stderr are joined into one string, stdout first.
  if (!p.waitForFinished(20000)) return -1;
  if (out) *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
  return p.exitCode();
}
}  // namespace

TEST(Startup, VersionAndHelp) {
  QString out;
  EXPECT_EQ(Starte(kExe, {"--version"}, &out), 0);
  EXPECT_TRUE(out.startsWith("telebench ")) << out.toStdString();
  EXPECT_EQ(Starte(kExe, {"--help"}, &out), 0);
  for (const char* opt : {"--headless", "--es1", "--es2", "--dump", "--view", "--responses", "--version", "--help"})
    EXPECT_TRUE(out.contains(opt)) << opt;
}

TEST(Startup, MissingGermanTextFileEndsWithCode99) {
  QTemporaryDir dir;
  const QString exe = dir.path() + QStringLiteral("/telebench");
  ASSERT_TRUE(QFile::copy(kExe, exe));
  QString out;
  EXPECT_EQ(Starte(exe, {}, &out), 99);
  EXPECT_TRUE(out.contains("Program text file missing/wrong")) << out.toStdString();

  // With the English file alone the German one is still required.
  ASSERT_TRUE(QFile::copy(QStringLiteral(TELEBENCH_BINARY_DIR "/QorxText.usa"), dir.path() + "/QorxText.usa"));
  EXPECT_EQ(Starte(exe, {}), 99);
}

}  // namespace telebench
