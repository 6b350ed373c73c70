#pragma once
// The main window's own commands on the engine side: its caption, help by
// context number and the version text. The window shows what they return.
#include <QString>
#include <QUrl>
#include <functional>

namespace telebench {

struct Station;

// Help contexts of the Help menu.
constexpr int kHelpContents = 110;
constexpr int kHelpMainWindow = 140;

// The window caption: instance suffix, text 499, the send-definition file
// (its name alone when it lies in the data directory), four blanks, the
// data directory.
QString MainWindowCaption(const Station& st);
// The help file at context n: HelpFile + "#ctx" + n (no anchor for context 0).
QUrl HelpUrl(const QString& file, int context);
// Opens the help file at a context with `open`; a missing file is reported
// (text 882) and false returned.
bool ShowHelp(Station& st, int context, const std::function<bool(const QUrl&)>& open);
// The version box: the title (text 499) and "Version" (text 691) with the version.
QString VersionText(const Station& st);

}  // namespace telebench
