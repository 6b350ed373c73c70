/*
 * Turns numbered texts of the text table into dialog captions: selection and check-list items,
 * German button captions found by column, and a language switch that stores the index only after
 * its table has loaded.
 */
#include "config/Beschriftung.h"

#include "config/TextTable.h"
#include "core/TextIds.h"

namespace telebench {

QStringList AuswahlEintraege(const T_AllgVar& av, int n) {
  QStringList items;
  bool ok = false;
  const int count = av.GetText(n + 1).trimmed().toInt(&ok);
  if (!ok) return items;
  // A count of 3 in text n + 1 gives texts n + 2, n + 3 and n + 4; kTexteMax caps any larger
  // count.
  for (int i = 0; i < count && i < kTexteMax; ++i) items.append(av.GetText(n + 2 + i));
  return items;
}

QStringList CheckListEintraege(const T_AllgVar& av, int n) {
  const QString t = av.GetText(n);
  return t.isEmpty() ? QStringList() : t.split(u',');
}

QString DeutscheTaste(const T_AllgVar& av, const QString& standard) {
  if (standard.isEmpty()) return standard;
  const qsizetype p = av.GetText(kTxtButtonCaptions).indexOf(standard);
  if (p < 0) return standard;
  const QString de = av.GetText(kTxtGermanButtons).mid(p, 10).trimmed();
  return de.isEmpty() ? standard : de;
}

bool SpracheWechseln(T_AllgVar& av, int sprache, MessageDisplay* anzeige) {
  if (!LoadTextTable(av, sprache, anzeige)) return false;
  av.texts.Sprache = sprache;
  return true;
}

}  // namespace telebench
