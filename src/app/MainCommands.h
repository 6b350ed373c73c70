#pragma once
// The main window's own commands on the engine side: its caption, help by
// context number and the version text. The window shows what they return.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "app/HelpContexts.h"

namespace telebench {

struct Station;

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

}  // namespace telebench
