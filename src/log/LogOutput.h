#pragma once
// Print and export: the telegrams of a log that the output filter shows,
// rendered in the current view, into a text file (".txt", or ".csv" in the
// Export view), onto the pages of a printer, into a new log file (numbered
// from 1 and finalised), into the clipboard's text or into a capture file
// (pcapng, one frame per APDU, through PcapngWriter).
//
// An output runs in slices (Step): each ends at a checkpoint every 1,000
// records, so the station keeps receiving in between, and Cancel takes effect
// at the next checkpoint. On the live log the output stops at the number of
// telegrams the log held when it started. A window drives it from a
// zero-timer and only shows progress; --dump runs it at once.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/LogServices.h"
#include "decode/OutputContext.h"

class QIODevice;
class QSaveFile;

namespace telebench {

class LogFile;
class LogReader;
class PcapngWriter;
struct Station;

// Destinations, in the order of the dialog's items (text 1314, then the
// capture file's text 1311). A further destination is a further entry here
// and in OutputExtension.
enum class OutputKind : int { Text = 0, Printer = 1, Log = 2, Clipboard = 3, Capture = 4 };
constexpr int kOutputKindCount = 5;
inline OutputKind OutputKindAt(int i) { return i >= 0 && i < kOutputKindCount ? OutputKind(i) : OutputKind::Text; }

// The extension of an output's file: the log extension (text 1200) for a
// log, ".pcapng" for a capture file, ".csv" in the Export view, else ".txt".
QString OutputExtension(const T_AllgVar& av, OutputKind kind);
// `path` with its extension replaced by `ext`.
QString WithExtension(const QString& path, const QString& ext);
// The proposed output file: `path` when its file name is neither empty nor
// exactly "Log"; else its directory (the data directory for an empty path)
// + "Log104_" + the date as yyyy_MM_dd + the kind's extension.
QString DefaultOutputName(const T_AllgVar& av, const QString& path, OutputKind kind, const QDate& today);
// The file OK writes: the field (relative to the remembered path's
// directory when it is not absolute), through DefaultOutputName, with the
// kind's extension.
QString OutputPath(const T_AllgVar& av, const QString& field, const QString& remembered, OutputKind kind,
                   const QDate& today);
// Is `path` the live log, under whatever spelling or link?
bool IsLiveLog(const T_AllgVar& av, const QString& path);

// Where a printed page's lines go, in device units.
struct PageGeometry {
  int left = 0;        // x of every line
  int top = 0;         // y of a page's first line
  int pageEnd = 0;     // a line below this starts a new page
  int lineHeight = 1;
};

// A page-oriented output device (a printer, or a PDF file written like one).
// The window implements it on the platform's printer.
class PageDevice {
 public:
  virtual ~PageDevice() = default;
  virtual bool Busy() const = 0;                     // a document is being printed already
  virtual bool Begin(PageGeometry& g) = 0;           // begins the document; false when it cannot
  virtual void NewPage() = 0;
  virtual void DrawLine(int x, int y, const QString& text) = 0;
  virtual void Abort() = 0;                          // the print job is dropped
  virtual bool End() = 0;                            // the document is complete
};

class LogOutput {
 public:
  static constexpr int kCheckpoint = 1000;               // records between checkpoints
  static constexpr qsizetype kClipboardMax = 100000000;  // characters

  enum class Outcome {
    Running,
    Complete,   // every telegram written, closing line (text 1170)
    Cancelled,  // stopped by Cancel (or the log was closed meanwhile): text 1171 as the last line
    Stopped,    // the clipboard's limit was reached (text 1136)
    Failed,     // the destination could not be prepared or written
  };

  // What is written: the log file and its reader's filter, the views'
  // object filter, the name in the page header, the display the mode line
  // names, and whether the output stops at the count taken at its start
  // (the live log, which grows meanwhile); for a capture file, the IEC 104
  // port of records without identity (0 stands for 2404).
  struct Source {
    const LogFile* file = nullptr;
    const TelegramFilter* filter = nullptr;
    const ObjectFilter* objects = nullptr;
    QString name;
    bool onlineDisplay = false;
    bool untilStartCount = true;
    int capturePort = 0;
  };

  LogOutput(Station& st, Source source);
  ~LogOutput();
  LogOutput(const LogOutput&) = delete;
  LogOutput& operator=(const LogOutput&) = delete;

  // Prepares the destination and positions at the oldest record. False (and
  // Failed, with the reason shown) when the destination cannot be prepared:
  // a busy printer (text 1698), a file that cannot be created.
  bool Start(OutputKind kind, const QString& path, PageDevice* pages = nullptr);
  // Text output into a device the caller opened and keeps (--dump).
  bool StartOn(QIODevice& device);
  // Runs to the next checkpoint; false when the output has finished.
  bool Step();
  // Runs to the end.
  void Run();
  // Takes effect at the next checkpoint.
  void Cancel() { cancel_ = true; }

  bool running() const { return outcome_ == Outcome::Running; }
  Outcome outcome() const { return outcome_; }
  OutputKind kind() const { return kind_; }
  int progress() const { return progress_; }         // percent
  int64_t telegrams() const { return written_; }     // telegrams written
  const QString& path() const { return path_; }
  // The clipboard's text (also after an early stop).
  const QString& clipboard() const { return clip_; }

 private:
  bool Open();
  void Finish(Outcome o);
  void Record(const T_Telegramm& record);
  void BlockChanged();
  void BlockDone();
  void Header();
  void PageHeader();
  void Line(const QString& s);
  void Flush();
  void Progress(int64_t rel);

  Station& st_;
  Source src_;
  OutputKind kind_ = OutputKind::Text;
  QString path_;
  int view_ = viewLogisch;
  Outcome outcome_ = Outcome::Failed;
  bool cancel_ = false;

  std::unique_ptr<LogReader> reader_;
  T_TeleAusgabe ctx_;
  int32_t oldest_ = 0;
  int64_t total_ = 0;
  int64_t written_ = 0;
  int progress_ = 0;
  int64_t day_ = 0;
  int page_ = 0;
  bool headerWritten_ = false;
  int32_t block_ = -1;
  bool corrupt_ = false;
  bool unreadableRun_ = false;

  // Destinations
  std::unique_ptr<QSaveFile> save_;
  QIODevice* device_ = nullptr;
  QByteArray buffer_;
  QString line_;  // the line being written, its capacity kept
  bool writeFailed_ = false;
  std::unique_ptr<LogFile> log_;
  QString logTemp_;
  std::unique_ptr<PcapngWriter> capture_;
  PageDevice* pages_ = nullptr;
  PageGeometry g_;
  int y_ = 0;
  bool aborted_ = false;
  QString clip_;
};

}  // namespace telebench
