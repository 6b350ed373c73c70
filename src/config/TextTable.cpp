#include "config/TextTable.h"

#include <QFile>

#include "core/Interfaces.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "decode/Catalogue.h"

namespace telebench {

namespace {
// The loader's own messages; every other wording comes from the table.
const char* const kFehlerText[5] = {"", "Program text file missing/wrong", "Text number wrong, line:",
                                    "Line number jumps, line:", "Too many lines, line:"};

QString Meldung(int fehler, int zeile, const QString& rest) {
  return QString::fromLatin1(kFehlerText[fehler]) + QStringLiteral("%1").arg(zeile, 5) + u'\n' + rest;
}

// A faulty line as the message shows it: after the file's name, with control
// characters written as \xNN, so that the terminal or box shows them.
QString ZeileInMeldung(const QString& datei, QStringView z) {
  QString s = datei + QStringLiteral(": ");
  for (const QChar c : z) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
      s += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
    else
      s += c;
  }
  return s;
}

// The first number field may jump to this number; the texts before it stay empty.
constexpr int kFirstNumbered = 18;

// The number field: read as a decimal integer; anything that is not one counts
// as 3001. A negative number is a number: it cannot match the count (a jump).
int NummerFeld(QStringView feld) {
  bool ok = false;
  const int n = feld.trimmed().toInt(&ok);
  return ok ? n : kTexteMax + 1;
}
}  // namespace

QString SprachEndung(int sprache) {
  static const char* const kEndung[4] = {"ger", "usa", "", ""};
  return sprache >= 0 && sprache < 4 ? QString::fromLatin1(kEndung[sprache]) : QString();
}

QString TextDateiName(const T_AllgVar& av, int sprache) {
  return av.files.ProgDir + QStringLiteral("QorxText.") + SprachEndung(sprache);
}

TextLadeErgebnis LeseTextTabelle(const QByteArray& inhalt, bool geoeffnet, const QString& dateiName,
                                 QStringList& texte) {
  TextLadeErgebnis r;
  texte.clear();
  QString text = geoeffnet ? DecodeTextBytes(inhalt) : QString();
  QList<QStringView> zeilen;
  if (geoeffnet && !text.isEmpty()) {
    for (QStringView z : QStringView(text).split(u'\n')) {
      if (z.endsWith(u'\r')) z.chop(1);
      zeilen.append(z);
    }
    // A final line break does not open another line.
    if (!zeilen.isEmpty() && zeilen.last().isEmpty() && text.endsWith(u'\n')) zeilen.removeLast();
  }

  int count = 0;
  for (int line = 0; line < zeilen.size(); ++line) {
    const QStringView z = zeilen[line];
    if (z.size() <= 6 || z.front() == u';') continue;
    const QStringView feld = z.left(4);
    if (feld != QStringLiteral("    ")) {
      const int nr = NummerFeld(feld);
      if (nr > kTexteMax) {
        r = {2, line + 1, Meldung(2, line + 1, ZeileInMeldung(dateiName, z))};
        return r;
      }
      if (nr != count) {
        if (nr != kFirstNumbered) {
          r = {3, line + 1, Meldung(3, line + 1, ZeileInMeldung(dateiName, z))};
          return r;
        }
        while (count < kFirstNumbered) {
          texte.append(QString());
          ++count;
        }
      }
    }
    QStringView t = z.mid(6, 255);
    const qsizetype semi = t.lastIndexOf(u';');
    if (semi >= 0) t = t.left(semi);
    if (count >= kTexteMax) {
      r = {4, line + 1, Meldung(4, line + 1, ZeileInMeldung(dateiName, z))};
      return r;
    }
    texte.append(t.toString());
    ++count;
  }
  if (!geoeffnet || count < kTexteMin) {
    const int zeile = int(zeilen.size()) + 1;
    r = {1, zeile, Meldung(1, zeile, dateiName)};
  }
  return r;
}

bool LoadTextTable(T_AllgVar& av, int sprache, MessageDisplay* anzeige) {
  const QString name = TextDateiName(av, sprache);
  QFile f(name);
  const bool geoeffnet = f.open(QIODevice::ReadOnly);
  const QByteArray inhalt = geoeffnet ? f.readAll() : QByteArray();
  // Read into a list of its own: a failed load leaves the table in force.
  QStringList texte;
  const TextLadeErgebnis r = LeseTextTabelle(inhalt, geoeffnet && f.error() == QFile::NoError, name, texte);
  if (r.fehler != 0) {
    if (anzeige) anzeige->ShowMsg(r.message, MsgKind::Error);
    return false;
  }
  av.texts.TxtList = std::move(texte);
  ApplyTextSettings(av);
  return true;
}

QString DecodeNumberText(const T_AllgVar& av, int n, int width) {
  const QString t = av.GetText(n);
  QString out;
  if (width < 1) return out;
  // Groups start at character position 1 (1-based) and step by width while
  // the position is below the length, so an odd trailing character is ignored.
  for (qsizetype pos = 1; pos < t.size(); pos += width) {
    const QStringView g = QStringView(t).mid(pos - 1, width);
    if (g.size() < width) break;
    bool ok = false;
    const int code = g.toInt(&ok);
    if (!ok || code < 0) break;
    out.append(QChar(char16_t(code)));
  }
  return out;
}

void ApplyTextSettings(T_AllgVar& av) {
  av.texts.UrsMengen.clear();
  for (int n = kTxtAdmissibleCauses; n < av.texts.TxtList.size(); ++n) {
    const QString d = DecodeNumberText(av, n, 2);
    av.PutText(n, d);
    if (d.isEmpty()) break;
    uint64_t menge = 0;
    for (QChar c : d)
      if (c.unicode() < 64) menge |= uint64_t(1) << c.unicode();
    av.texts.UrsMengen.push_back(menge);
  }
  const QString hex = av.GetText(kTxtHexMarker);
  if (!hex.isEmpty()) av.texts.khex = hex[0];
  const QString bits = av.GetText(kTxtBitChars);
  if (bits.size() >= 2) av.texts.bitz = bits.left(2);
  av.texts.TypStr = BaueTypStr();
  av.texts.maxpicktyp = int(av.texts.TypStr.size());
  const QString sep = av.GetText(kTxtSeparator);
  if (!sep.isEmpty()) av.texts.tz = sep[0];
  av.texts.EmGleichSe = av.GetText(kTxtOwnEndTriggers) == QStringLiteral("0");
  av.texts.HelpFile = av.files.ProgDir + av.GetText(kTxtHelpFile);
}

}  // namespace telebench
