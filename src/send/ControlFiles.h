#pragma once
// The control files through which another program drives the station: a
// single telegram to send, a command file that loads lists, sets or the
// response table, and a response table. Served only while option 11 is on
// and the station is online, every 16th tick; names only inside the data
// directory; every action is logged as a message.
//
// A file is acted on only when it is complete: when it ends with a line
// break, or else when it has stayed the same since the previous poll. It is
// then moved aside in one step and an empty file put in its place, so a
// writer that writes a temporary file and renames it over the control file
// never loses a command.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace telebench {

class Sender;
struct Station;

constexpr uint32_t kControlPollTicks = 16;
constexpr int kControlOption = 11;

// One line of a command file: k 0..24 and a file name, each followed by tz.
struct ControlCommand {
  int k = -1;
  QString file;
};
// The keyword line, text 399: one field, compared without case and blanks.
bool IsKeywordLine(const QString& line, const QString& keyword, QChar tz);
// A command line; nothing when it is not one. The name must be a plain name
// inside the data directory (no separator, not "." or "..").
std::optional<ControlCommand> ParseCommandLine(const QString& line, QChar tz);
// The list a list file without the keyword goes to: the leading digits of
// its first line, 12 when there are none or they are outside 1..12.
int ListNumberOf(const QString& firstLine);

class ControlFiles {
 public:
  ControlFiles(Station& st, Sender& sender);

  // From the main tick: polls every 16th tick while option 11 is on and the
  // station is online.
  void Tick();
  // One round over the three files, in order.
  void Poll();

  // Loads the response table from a file (text 398 and command 0); empty
  // while the station has no response table to load into.
  std::function<bool(const QString& path)> loadResponses;
  // A control file changed the definitions.
  std::function<void()> changed;

 private:
  struct Seen {
    qint64 size = -1;
    QDateTime modified;
  };
  struct Taken {
    QString text;
    QString path;  // where it was moved to, until it is removed
  };
  std::optional<Taken> Take(int index, int nameText);
  void Release(const Taken& t);
  void SingleTelegram();
  void Commands();
  void Responses();
  void Info(const QString& text);
  void Error(const QString& text);
  void Refused(int lineNumber, const QString& line);

  Station& st_;
  Sender& sender_;
  std::array<Seen, 3> seen_;
};

}  // namespace telebench
