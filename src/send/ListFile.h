#pragma once
// The list text file: the definition header line, then one row line per
// row. A file of more than 3000 rows continues into the following lists.
#include <QString>
#include <functional>

#include "core/AllgVar.h"
#include "send/SendRecords.h"

namespace telebench {

// Asked whether list `to` continues (or follows) list `from`; an empty
// function means yes without asking.
using ListQuestion = std::function<bool(int from, int to)>;

// The next list after i (12 is followed by 1).
inline int NextList(int i) { return i % kLists + 1; }

struct ListLoadOutcome {
  bool ok = false;   // false: the file could not be read, nothing changed
  int first = 0;     // first and last list filled
  int last = 0;
  int lists = 0;     // number of lists filled
  int objects = 0;   // rows read in all
};

// Reads a list file's text into list i (1..12) of d, continuing into the
// following lists when asked to; every list filled is reset first. A file
// without a header line names the list after `baseName`. Counts are updated.
ListLoadOutcome ReadListText(const T_AllgVar& av, const QString& text, const QString& baseName, SendDefinitions& d,
                             int i, const ListQuestion& ask);
ListLoadOutcome LoadSendListFile(const T_AllgVar& av, const QString& path, SendDefinitions& d, int i,
                                 const ListQuestion& ask);

// The text of list i: its header line and rows 1 to the last used one;
// while a list is full the following list is appended when asked to.
QString ListFileText(const T_AllgVar& av, const SendDefinitions& d, int i, const ListQuestion& ask);
bool SaveSendListFile(const T_AllgVar& av, const QString& path, const SendDefinitions& d, int i,
                      const ListQuestion& ask, QString* error = nullptr);

// The log text after a load (text 1681): "3" or "3-5", and the objects.
QString ListLoadedText(const T_AllgVar& av, const ListLoadOutcome& o);

}  // namespace telebench
