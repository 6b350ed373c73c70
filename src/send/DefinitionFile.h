#pragma once
// The send-definition file: behind the common file header, the response
// table block, the twelve send telegram sets, the twelve send lists, the two
// colour tables and the row side entries, 696,320 bytes in all. Two older
// sizes are read; saving always writes the current form. A load works on
// copies and changes nothing unless the whole file is accepted.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/Farben.h"
#include "log/LogFormat.h"
#include "send/ResponseTable.h"
#include "send/SendRecords.h"

namespace telebench {

class ResponseTable;
class Sender;
struct Station;

constexpr qint64 kDefFileSize = 696320;       // 0xAA000
constexpr qint64 kDefFileSize512 = 512000;    // without the row side block
constexpr qint64 kDefFileSize79 = 79716;      // 100 responses, lists of 400 rows
constexpr uint32_t kDefMagicOld = 0x51000101;  // read, but its settings are not applied

// Offsets of the current form.
constexpr qint64 kDefResponses = 2000;
constexpr qint64 kDefSets = 66020;
constexpr qint64 kDefLists = 72552;
constexpr qint64 kDefTypeColours = 506668;
constexpr qint64 kDefCauseColours = 507204;
constexpr qint64 kDefSides = 507740;
constexpr qint64 kDefZero = 651744;

// The response table block: its length, the 20-byte head and 1000 rows of 64 bytes.
constexpr int kResponseHead = 20, kResponseRow = 64;
// The oldest form: 100 response rows at 2000, the sets at 12000, from 20004
// twelve list images of the first 176 bytes of a list and 400 rows.
constexpr qint64 kOldResponses = 2000, kOldResponseLength = 6420, kOldSets = 12000, kOldLists = 20004;
constexpr qint64 kOldListImage = 4976;
constexpr int kOldListRows = 400;

// The response table with its default rows (return type 31, any qualifier).
QByteArray DefaultResponseBlock();

// Everything the file holds besides the header.
struct DefinitionImage {
  QByteArray responses = DefaultResponseBlock();
  std::unique_ptr<SendDefinitions> defs;
  T_TypUrsFarben pft{};
  T_TypUrsFarben pfu{};
};

// The bytes of the current form: the header built from the station
// (offset 4 the file's length), every block with its length word, the sets'
// data-line handles 0.
QByteArray DefinitionFileBytes(const Station& st, const QByteArray& responses, const SendDefinitions& defs,
                               const T_TypUrsFarben& pft, const T_TypUrsFarben& pfu);

// What reading found. On success `image` holds the file's definitions; a
// colour table or the row side block whose length word is wrong keeps what
// `image` held before. On failure `image` is untouched. The oldest form
// starts from the defaults of `av`.
struct DefinitionRead {
  bool ok = false;
  bool currentMagic = false;  // the header's settings are to be applied
  T_DateiKopf header{};
};
DefinitionRead ReadDefinitionBytes(const T_AllgVar& av, const QByteArray& bytes, DefinitionImage& image);

// The station's send definitions as a file: the sender's sets and lists,
// the response table block and the colour tables.
class DefinitionFile {
 public:
  DefinitionFile(Station& st, Sender& sender, ResponseTable& responses);

  // The response table's block as the file carries it.
  QByteArray responses() const;
  void setResponses(const QByteArray& b);

  // Marked changed by the editors, the colour tables and the control files;
  // cleared by a successful load or save.
  bool changed() const;
  void setChanged(bool c);

  // ResetSendDefinitions: every definition at its default.
  void Reset();
  // LoadSendDefinitions without the questions: reads `file` and on success
  // takes it in (the current file becomes `file`). A missing default file
  // leaves the defaults, marked changed, and counts as loaded. A failure is
  // reported (text 1216 and the name) and leaves everything as it was.
  bool Load(const QString& file);
  // SaveSendDefinitions: replaces `file` only when the whole image is
  // written; a failure is reported (text 1217 and the name) and the old file stays.
  bool Save(const QString& file);
  // The start-up load: the current file (or the default name), else the
  // default name, else the defaults.
  void LoadAtStart();
  // The default file of the data directory.
  QString DefaultName() const;

 private:
  void Report(int text, const QString& file) const;

  Station& st_;
  Sender& sender_;
  ResponseTable& responses_;
};

}  // namespace telebench
