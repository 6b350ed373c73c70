/*
 * Fills the station's table of short type names from a text file beside the program and answers
 * lookups from that table. LoadShortTypNames reads up to 1 MiB of the file and hands the decoded
 * text to ReadShortTypNames, which parses it line by line. ShortTypName only reads the table and
 * falls back to the generic type text with the number.
 */
#include "decode/ShortTypeNames.h"

#include <QFile>

#include "core/Text.h"
#include "core/TextIds.h"

namespace telebench {

void ReadShortTypNames(QStringView text, QChar tz, std::array<QString, 256>& namen) {
  for (QString& n : namen) n.clear();
  qsizetype anfang = 0;
  for (int zeile = 0; zeile < kKurzTypZeilenMax && anfang < text.size(); ++zeile) {
    qsizetype ende = text.indexOf(u'\n', anfang);
    if (ende < 0) ende = text.size();
    QStringView z = text.mid(anfang, ende - anfang);
    anfang = ende + 1;
    // Lines ended by CR LF lose the CR, so no name carries it.
    if (z.endsWith(u'\r')) z.chop(1);

    const qsizetype t1 = z.indexOf(tz);
    if (t1 < 0) continue;
    // A second field exists when something follows the first separator.
    if (t1 + 1 >= z.size()) continue;
    QStringView name = z.mid(t1 + 1);
    const qsizetype t2 = name.indexOf(tz);
    // Any field after the name is ignored: "5;Step;x" names type 5 "Step".
    if (t2 >= 0) name = name.left(t2);

    bool ok = false;
    const QStringView nummer = z.left(t1).trimmed();
    // At most three characters are read as the number, so "0012" is skipped while " 12 " is stored
    // at 12.
    const int t = nummer.size() <= 3 ? nummer.toInt(&ok) : -1;
    if (!ok || t < 0 || t > 255) continue;
    namen[size_t(t)] = name.left(kKurzTypNameMax).toString();
  }
}

void LoadShortTypNames(T_AllgVar& av) {
  const QString datei = av.GetText(kTxtShortTypeFile);
  QByteArray inhalt;
  if (!datei.isEmpty()) {
    QFile f(av.files.ProgDir + datei);
    if (f.open(QIODevice::ReadOnly)) inhalt = f.read(1 << 20);  // 256 short lines need far less
  }
  ReadShortTypNames(DecodeTextBytes(inhalt), av.texts.tz, av.view.KurzTyp);
}

QString ShortTypName(const T_AllgVar& av, int t) {
  if (t >= 0 && t <= 255 && !av.view.KurzTyp[size_t(t)].isEmpty()) return av.view.KurzTyp[size_t(t)];
  // The two blanks separate this fallback from the cause field, which LogNeu appends right after
  // it.
  return av.GetText(kTxtTypeName) + QString::number(t) + QStringLiteral("  ");
}

}  // namespace telebench
