// The text catalogue names every number once.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "core/TextIds.h"

namespace telebench {
namespace {

TEST(TextIds, EveryNumberHasOneNameInAscendingOrder) {
  // Reads the header's own source text through the resources path and matches each definition of
  // the form inline constexpr int kTxt… = n;.
  QFile f(QStringLiteral(TELEBENCH_RESOURCES "/../src/core/TextIds.h"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  static const QRegularExpression kDef(QStringLiteral(R"(inline constexpr int (kTxt\w+) = (\d+);)"));
  QSet<QString> names;
  QSet<int> numbers;
  int previous = -1;
  for (const QRegularExpressionMatch& m : kDef.globalMatch(text)) {
    const QString name = m.captured(1);
    const int n = m.captured(2).toInt();
    EXPECT_FALSE(names.contains(name)) << name.toStdString();
    EXPECT_FALSE(numbers.contains(n)) << name.toStdString() << " repeats " << n;
    // Ascending order alone already rules out repeated numbers; the explicit set checks name the
    // culprit in the failure message.
    EXPECT_GT(n, previous) << name.toStdString() << " is out of order";
    names.insert(name);
    numbers.insert(n);
    previous = n;
  }
  // More than 200 matches guards against a pattern that silently matches nothing and so passes
  // every check.
  EXPECT_GT(names.size(), 200);
  EXPECT_EQ(kTxtStatus, 432);  // the header is the one compiled in
}

}  // namespace
}  // namespace telebench
