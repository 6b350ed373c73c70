#pragma once
// Loading of the language text table and the settings derived from it.
// Lookups (GetText, PutText, TextLength) are members of T_AllgVar.
#include <QString>

#include "core/AllgVar.h"
#include "core/Text.h"  // FormatText, DecodeTextBytes

namespace telebench {

class MessageDisplay;

constexpr int kTexteMin = 1000;   // a table with fewer texts is refused
constexpr int kTexteMax = 3000;

constexpr int kSprachen = 2;      // languages with a text file: 0 German, 1 English
// File extension of language index i: "ger", "usa", else empty.
QString SprachEndung(int sprache);
// Program directory + "QorxText." + extension.
QString TextDateiName(const T_AllgVar& av, int sprache);

// Result of reading a text file, for callers that report the error themselves.
struct TextLadeErgebnis {
  int fehler = 0;     // 0 ok, 1 missing/too short, 2 number wrong, 3 jump, 4 too many
  int zeile = 0;      // 1-based line number of the error
  QString message;    // the complete loader message
};

// Reads a text table from raw file contents into `texte`; no settings derived.
TextLadeErgebnis LeseTextTabelle(const QByteArray& inhalt, bool geoeffnet,
                                 const QString& dateiName, QStringList& texte);

// Loads the table of the language; on failure the message is shown, false is
// returned and the previous table and settings stay in force.
bool LoadTextTable(T_AllgVar& av, int sprache, MessageDisplay* anzeige);

// Text n read as two-digit (width) decimal groups, each one character code.
QString DecodeNumberText(const T_AllgVar& av, int n, int width = 2);

// The post-load step: decodes the admissible-cause texts and sets khex, bitz,
// the pick list, tz, EmGleichSe and the help file name.
void ApplyTextSettings(T_AllgVar& av);

}  // namespace telebench
