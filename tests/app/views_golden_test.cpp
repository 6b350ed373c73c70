// The five views of a whole log, in German and English, against expected
// text files. Set TELEBENCH_GOLDEN=write to write the expected files anew
// (then read every changed line before accepting it); the fixture log then
// also becomes the seed of the dump fuzz target.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "ViewsFixture.h"
#include "app/Dump.h"
#include "decode/CsvReader.h"
#include "decode/ObjectTexts.h"

namespace telebench {

namespace {

const QString kDaten = QStringLiteral(TELEBENCH_RESOURCES "/../tests/decode/data/");
const char* const kSprache[] = {"ger", "usa"};

void Sprache(int sprache) {
  QLocale::setDefault(sprache == 0 ? QLocale(QLocale::German, QLocale::Germany)
                                   : QLocale(QLocale::English, QLocale::UnitedStates));
}

// A station as --dump sees it: language, short type names, object texts.
std::unique_ptr<Station> DumpStation(int sprache) {
  auto st = std::make_unique<Station>();
  T_AllgVar& av = st->av;
  av.files.ProgDir = QStringLiteral(TELEBENCH_BINARY_DIR "/");
  EXPECT_TRUE(LoadTextTable(av, sprache, nullptr));
  LoadShortTypNames(av);
  views_fixture::Strukturen(av);
  EXPECT_TRUE(LoadObjectTexts(*st, kDaten + QStringLiteral("views_objtext.txt")));
  return st;
}

QByteArray Dump(const QString& datei, int view, Station& st, int* rc = nullptr) {
  FILE* f = std::tmpfile();
  const int r = DumpLog(datei, view, st, f, nullptr);
  if (rc) *rc = r;
  std::fflush(f);
  QByteArray out;
  std::rewind(f);
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, qsizetype(n));
  std::fclose(f);
  return out;
}

class ViewsGolden : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    alt_ = QDir::currentPath();
    QDir::setCurrent(dir_->path());  // the file name in the page header stays the same
    Sprache(0);
    auto st = DumpStation(0);
    views_fixture::Schreiben(*st, QStringLiteral("fixture.lg4"));
  }
  static void TearDownTestSuite() {
    QDir::setCurrent(alt_);
    delete dir_;
    QLocale::setDefault(QLocale::system());
  }
  static QTemporaryDir* dir_;
  static QString alt_;
};
QTemporaryDir* ViewsGolden::dir_ = nullptr;
QString ViewsGolden::alt_;

// First differing line, for a readable failure.
std::string Unterschied(const QByteArray& ist, const QByteArray& soll) {
  const QList<QByteArray> a = ist.split('\n'), b = soll.split('\n');
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const QByteArray x = i < a.size() ? a[i] : QByteArray("<none>");
    const QByteArray y = i < b.size() ? b[i] : QByteArray("<none>");
    if (x != y) return "line " + std::to_string(i + 1) + "\n  got:  " + x.toStdString() + "\n  want: " + y.toStdString();
  }
  return {};
}

}  // namespace

TEST_F(ViewsGolden, AllViewsInBothLanguages) {
  const bool schreiben = qEnvironmentVariable("TELEBENCH_GOLDEN") == QStringLiteral("write");
  if (schreiben) {
    const QString saat = QStringLiteral(TELEBENCH_RESOURCES "/../fuzz/seeds/fuzz_dump/fixture.lg4");
    QDir().mkpath(QFileInfo(saat).path());
    QFile::remove(saat);
    EXPECT_TRUE(QFile::copy(QStringLiteral("fixture.lg4"), saat));
  }
  for (int sprache = 0; sprache < 2; ++sprache) {
    Sprache(sprache);
    for (int view = 3; view <= 7; ++view) {
      auto st = DumpStation(sprache);
      int rc = -1;
      const QByteArray ist = Dump(QStringLiteral("fixture.lg4"), view, *st, &rc);
      EXPECT_EQ(rc, 0);
      const QString name = kDaten + QStringLiteral("views_%1_%2.txt").arg(view).arg(kSprache[sprache]);
      QFile f(name);
      if (schreiben) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ist);
        continue;
      }
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
      const QByteArray soll = f.readAll();
      EXPECT_TRUE(ist == soll) << name.toStdString() << ": " << Unterschied(ist, soll);
    }
  }
}

// The expected Export files read back as CSV: one record per line, the
// header's fields in the first, every quote inside a quoted field.
TEST_F(ViewsGolden, TheExportReadsBackAsCsv) {
  for (const char* sprache : kSprache) {
    QFile f(kDaten + QStringLiteral("views_7_%1.txt").arg(QLatin1String(sprache)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    const auto records = csv::Read(text, u';');
    ASSERT_TRUE(records) << sprache;
    EXPECT_EQ(qsizetype(records->size()), text.count(u'\n')) << sprache;
    ASSERT_FALSE(records->empty());
    EXPECT_GE(records->front().size(), 20) << sprache;
  }
}

}  // namespace telebench
