#pragma once
// Names for object addresses, stations (common addresses) and IPv4 addresses,
// loaded from the object-text file, and colours of single objects.
//
// File: one entry per line, fields each followed by the separator tz:
//   QAZ;                         nibble mode: objects keyed by the low 4 bits of the station
//   <text 883>;                  station mode: objects keyed by the whole common address
//   CA;<common address>;<name>;
//   IP;<a.b.c.d>;<host name>;
//   URS;<cause octet 0..255>;<colour>;   colour of a cause octet in the cause colour table
//   [<nibble>;][<common address>;]<object address>;<colour>;<name>;
// A colour is empty or 0 (none), or a palette index 0..19, optionally "-" and
// a background index 0..19. A line starting with the separator is a comment.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

#include "core/AllgVar.h"
#include "core/Text.h"  // DecodeTextBytes
#include "core/Farben.h"

namespace telebench {

struct Station;

constexpr int kObjTextErrorLinesMax = 201;  // error line numbers listed in the report

// What one object-text file holds, read into tables of its own.
struct ObjTextContent {
  T_TxtVar objTexts, stationTexts, ipTexts;  // sorted
  bool nibbleMode = false;
  bool stationMode = false;
  T_TypUrsFarben pfu{};           // the cause colour table with the file's URS lines applied
  int lines = 0;                  // lines of the file
  int errors = 0;                 // faulty lines
  std::vector<int> errorLines;    // their numbers, the first 201
};


// Reads the lines of an object-text file with the separator, hexadecimal
// marker, address structures and keyword (text 883) of av, starting from
// av's cause colour table. av is not changed.
ObjTextContent ReadObjectTexts(const T_AllgVar& av, QStringView text);

// Loads the object-text file. An unreadable file is reported with text 1519
// (logged as a failure message of end 1 and shown) and leaves every table as
// it was; false. Otherwise the file's tables replace the current ones, the
// file name is kept in dtOaTxt, and faulty lines are shown together (text 1432).
bool LoadObjectTexts(Station& st, const QString& fileName);
// The second half of LoadObjectTexts: the file's bytes have been read.
void LoadObjectTextsFromData(Station& st, const QByteArray& data, const QString& fileName);

// Empties the three tables and clears both key modes.
void ClearObjectTexts(T_AllgVar& av);
// The command "forget object texts": the tables emptied and the file no
// longer named (the status panel then names none).
void ForgetObjectTexts(T_AllgVar& av);

// The station key of the current key mode for a common address.
uint16_t StationKey(const AddressTexts& at, uint16_t ca);
// Index of the entry for object address oa of station ca, -1 if none.
int ObjTextIndex(const AddressTexts& at, uint32_t oa, uint16_t ca);
QString ObjText(const AddressTexts& at, int index);         // empty for an invalid index
T_FarbIndex ObjColour(const AddressTexts& at, int index);   // (0, 0) for an invalid index
// A blank and the station's name, or only the blank.
QString StationText(const AddressTexts& at, uint16_t ca);
// The host name of an IPv4 address (first octet in the lowest byte, as in the
// stored identification), or the dotted address.
QString IpText(const T_AllgVar& av, uint32_t ip);

// An IPv4 field of an editor: the name of an IP text or a dotted address;
// the value holds the first octet in its lowest byte. An empty field is 0.
// False: neither.
bool IpFieldRead(const T_AllgVar& av, const QString& text, int32_t& value);
// The name of the address when the IP texts have one, else the dotted form.
QString IpFieldText(const T_AllgVar& av, int32_t value);

// The object address field of an object line: the structured address, with a
// name one blank and the name, left-aligned in lgoastr + 21 characters
// (lgoastr + 1 without name), always ending in at least one blank.
QString ObjAddrField(const T_AllgVar& av, uint32_t oa, const QString& name);
void AppendObjAddrField(QString& s, const T_AllgVar& av, uint32_t oa, const QString& name);  // appended to s

// A colour entry of the file; cl gets foreground | background << 8.
bool ParseColourSpec(QStringView angabe, QChar khex, uint16_t& cl);

// The error list of text 1432: line numbers separated by ",  "; the 1st,
// 11th, 21st ... is preceded by a line break, twelve blanks and text 1433.
QString ObjTextErrorList(const T_AllgVar& av, const std::vector<int>& lines);

}  // namespace telebench
