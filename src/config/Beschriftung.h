#pragma once
// How dialogs take their captions from the text table. The windows apply
// these when they open and when the language changes.
#include <QString>
#include <QStringList>

#include "core/AllgVar.h"

namespace telebench {

class MessageDisplay;

// An entry field captioned by text n carries hint n + 1.
inline int HinweisNr(int n) { return n + 1; }

// A selection box captioned by text n: text n + 1 holds the number of items,
// texts n + 2 .. n + 1 + count are the items.
QStringList AuswahlEintraege(const T_AllgVar& av, int n);

// A check list takes its items from text n read as a comma-separated list.
QStringList CheckListEintraege(const T_AllgVar& av, int n);

// German caption of a standard message-box button: the caption (with its "&")
// is looked up in text 1693; the ten characters of text 1692 in the same
// column, trimmed, replace it. Captions not found stay as they are.
QString DeutscheTaste(const T_AllgVar& av, const QString& standard);

// Whether message-box buttons are translated: German, and more than OK alone.
inline bool TastenUebersetzen(const T_AllgVar& av, bool nurOk) { return av.texts.Sprache == 0 && !nurOk; }

// Language switch: loads the table of the chosen language. On success the
// language index is stored and true returned, and the window relabels itself;
// a failed load has shown its message and leaves the window as it was.
bool SpracheWechseln(T_AllgVar& av, int sprache, MessageDisplay* anzeige);

}  // namespace telebench
