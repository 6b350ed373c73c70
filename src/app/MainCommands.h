#pragma once
// The main window's own commands on the engine side: its caption, help by
// context number and the version text. The window shows what they return.
#include <QKeyCombination>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "app/HelpContexts.h"

namespace telebench {

struct Station;
struct T_AllgVar;
struct T_ParamRec;
struct T_SendHeader;

// The window caption: instance suffix, text 499, the send-definition file
// (its name alone when it lies in the data directory), four blanks, the
// data directory.
QString MainWindowCaption(const Station& st);
// The help file at context n: HelpFile + "#ctx" + n (no anchor for context 0).
QUrl HelpUrl(const QString& file, int context);
// Opens the help file at a context with `open`; a missing file is reported
// (text 882) and false returned.
bool ShowHelp(Station& st, int context, const std::function<bool(const QUrl&)>& open);
// The information box's lines: an empty line, text 1324, an empty line,
// the copyright notice, an empty line, the version line, an empty line,
// text 1326. The version line is text 1325, the four numbers of the
// program's version, three blanks, its product version and text 1.
QStringList InfoLines(const Station& st);
// "major.minor.release.build" of a version "a.b.c" (missing numbers are 0).
QString FourPartVersion(const QString& version);

// The caption of the menu item of send telegram set or send list i with
// header h: the hexadecimal digit of i, " *" while a start is pending, the
// trigger (text 864 + trigger, with its parameter for the triggers 1, 3 and
// 4), two blanks and the name; an item that edits the definition adds "...".
QString SendItemCaption(const T_AllgVar& av, const T_SendHeader& h, int i, bool edit);

// The four groups of send items that function keys can reach.
enum class SendGroup { EditSet, SendSet, EditList, SendList };
// The shortcut of item i (1..12) of a group as the options say: option 4
// Shift+F1.., 5 Alt+F1.., 6 Shift+Ctrl+F1.., 7 Ctrl+F1..; none when the
// option is off.
QKeyCombination SendShortcut(const T_ParamRec& p, SendGroup g, int i);

}  // namespace telebench
