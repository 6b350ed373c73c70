#pragma once
// The command-response table: 1000 rows, each naming a command object and
// the answers it gets (confirmation, return information, termination), with
// the simulation switch and the wait time of the answers. Its stored block
// (64,020 bytes, kept verbatim in the send-definition file), the row line
// shared by the clipboard and the table text file, and the text file itself.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/AllgVar.h"
#include "core/Pack.h"

namespace telebench {

constexpr int kResponseRows = 1000;
constexpr uint32_t kResponseBlockLength = 64020;
constexpr int kStoredCommandMax = 32;       // octets of a command kept from the start byte on
constexpr uint8_t kDefaultReturnType = 31;  // M_DP_TB_1
constexpr uint8_t kCutReturnType = 3;       // the rows a cut frees at the end

#pragma pack(push, 1)

// One row. The run-time fields are written by the response engine only.
struct T_ResponseRow {
  uint32_t ca;          // 0: common address of the command (compared as 16 bits)
  uint32_t oa;          // 4: object address of the command (compared as 24 bits)
  uint32_t retOa;       // 8: object address of the return information
  int16_t cmdLength;    // 12: run time: octets of the stored command, at most 32
  uint8_t cmdState;     // 14: run time: status of the stored command
  uint8_t res15;
  uint8_t cmd[kStoredCommandMax];  // 16: run time: the command from its start byte
  uint32_t end;         // 48: run time: the end that received it: 1 ES1, 2 ES2, 0 none
  uint8_t res52[2];
  uint8_t retType;      // 54: type of the return information, 1..36
  uint8_t con;          // 55: send the activation confirmation
  uint8_t ret;          // 56: send the return information
  uint8_t term;         // 57: send the activation termination
  uint8_t conPending;   // 58: run time
  uint8_t retPending;   // 59: run time
  uint8_t termPending;  // 60: run time
  int8_t qualifier;     // 61: required qualifier of the command, -1 any
  uint8_t res62[2];
};

struct T_ResponseBlock {
  uint32_t length;      // 0: 64020
  uint8_t simulation;   // 4: 1 commands are answered from the table
  uint8_t res5;
  uint16_t wait;        // 6: wait of return information and termination, in milliseconds
  int32_t focus;        // 8: editor focus position
  int32_t activeRow;    // 12: active row of the editor's table
  int32_t activeCol;    // 16: active column
  T_ResponseRow rows[kResponseRows];  // 20
};

#pragma pack(pop)

static_assert(sizeof(T_ResponseRow) == 64);
static_assert(sizeof(T_ResponseBlock) == kResponseBlockLength);
TB_ASSERT_OFFSET(T_ResponseRow, ca, 0);
TB_ASSERT_OFFSET(T_ResponseRow, oa, 4);
TB_ASSERT_OFFSET(T_ResponseRow, retOa, 8);
TB_ASSERT_OFFSET(T_ResponseRow, cmdLength, 12);
TB_ASSERT_OFFSET(T_ResponseRow, cmdState, 14);
TB_ASSERT_OFFSET(T_ResponseRow, cmd, 16);
TB_ASSERT_OFFSET(T_ResponseRow, end, 48);
TB_ASSERT_OFFSET(T_ResponseRow, res52, 52);
TB_ASSERT_OFFSET(T_ResponseRow, retType, 54);
TB_ASSERT_OFFSET(T_ResponseRow, con, 55);
TB_ASSERT_OFFSET(T_ResponseRow, ret, 56);
TB_ASSERT_OFFSET(T_ResponseRow, term, 57);
TB_ASSERT_OFFSET(T_ResponseRow, conPending, 58);
TB_ASSERT_OFFSET(T_ResponseRow, retPending, 59);
TB_ASSERT_OFFSET(T_ResponseRow, termPending, 60);
TB_ASSERT_OFFSET(T_ResponseRow, qualifier, 61);
TB_ASSERT_OFFSET(T_ResponseRow, res62, 62);
TB_ASSERT_OFFSET(T_ResponseBlock, simulation, 4);
TB_ASSERT_OFFSET(T_ResponseBlock, wait, 6);
TB_ASSERT_OFFSET(T_ResponseBlock, focus, 8);
TB_ASSERT_OFFSET(T_ResponseBlock, activeRow, 12);
TB_ASSERT_OFFSET(T_ResponseBlock, activeCol, 16);
TB_ASSERT_OFFSET(T_ResponseBlock, rows, 20);

// The empty row: all zero, return type 31, any qualifier.
T_ResponseRow DefaultResponseRow();
// A row is empty when both command addresses and the return address are 0,
// its qualifier is -1 or 0 and its return type 31.
bool ResponseRowEmpty(const T_ResponseRow& r);
// The whole block at its defaults: switch off, wait 0, every row empty.
void ResponseBlockDefault(T_ResponseBlock& b);
// The last row that is not empty (1-based), at least 1.
int LastUsedResponseRow(const T_ResponseBlock& b);

// Return types the editor offers; the file reader takes 1 to 36.
bool EditorReturnType(int typ);

// Row line: command common address, command object address, required
// qualifier, Con, Ret, Term, return object address, return type; each
// followed by tz.
QString WriteResponseRow(const T_AllgVar& av, const T_ResponseRow& r);
// Reads a row line (cut at its first line end) of 7 fields (no qualifier:
// -1) or 8; any field out of range rejects it. The row is built from zero
// bytes and the fields read.
bool ReadResponseRow(const T_AllgVar& av, const QString& line, T_ResponseRow& r);

// The table text file: line 0 the switch and the wait time, then rows 1 to
// the last one used. Reading resets the table (the switch stays when line 0
// does not give 0 or 1) and stores every accepted line in the next row; a
// text of fewer than two lines changes nothing and gives false.
bool LoadResponseTable(const T_AllgVar& av, const QStringList& lines, T_ResponseBlock& b);
QString ResponseTableText(const T_AllgVar& av, const T_ResponseBlock& b);

// Clipboard of the editor; rows are 1-based and first <= last.
// Copy: the row lines of first..last, each ended by CR LF.
QString CopyResponseRows(const T_AllgVar& av, const T_ResponseBlock& b, int first, int last);
// Cut: copies, moves the following rows up over the selection and fills the
// freed rows at the end with zero bytes and return type 3.
QString CutResponseRows(const T_AllgVar& av, T_ResponseBlock& b, int first, int last);
// Paste: the lines up to the first one that does not read are inserted at
// row `at`, moving the rows from there down; rows pushed past 1000 are lost.
// Returns the rows inserted.
int PasteResponseRows(const T_AllgVar& av, T_ResponseBlock& b, int at, const QString& text);

// The stored block for the send-definition file, and back: only bytes of the
// block's size whose length word is 64020 are taken.
QByteArray ResponseBlockBytes(const T_ResponseBlock& b);
bool ResponseBlockFromBytes(const QByteArray& bytes, T_ResponseBlock& b);

// The station's response table, from start to end.
class ResponseTable {
 public:
  ResponseTable();
  ~ResponseTable();

  T_ResponseBlock& block() { return *block_; }
  const T_ResponseBlock& block() const { return *block_; }
  T_ResponseRow& row(int i) { return block_->rows[i - 1]; }  // 1-based
  const T_ResponseRow& row(int i) const { return block_->rows[i - 1]; }
  bool simulation() const { return block_->simulation == 1; }

  // Back to the defaults (no send-definition file).
  void Reset();
  // Takes a block read from a send-definition file. Answers pending in it
  // belong to another run and are dropped.
  void Take(const T_ResponseBlock& b);

  // LoadResponseFile: a table text file; with `drop` the file is emptied
  // afterwards (control files). False, with the table unchanged, when it
  // cannot be read or has fewer than two lines.
  bool LoadResponseFile(const T_AllgVar& av, const QString& path, bool drop = false);
  // SaveResponseFile: replaces the file only when complete; false and
  // *error on failure.
  bool SaveResponseFile(const T_AllgVar& av, const QString& path, QString* error = nullptr) const;

 private:
  std::unique_ptr<T_ResponseBlock> block_;
};

}  // namespace telebench
