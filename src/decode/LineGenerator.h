#pragma once
// The line generator: a logged telegram as a group of text lines in the views
// Logisch, Kompakt and ByteSer (header, identification, link, type, cause and
// common-address lines, object lines, hexadecimal dumps, captured frames and
// internal messages). LogNeu and Export put a telegram on one line per object
// and are reached through the same generator (decode/OneLineViews.h).
#include <QString>
#include <cstdint>

#include "core/AllgVar.h"
#include "core/TextIds.h"
#include "decode/OutputContext.h"

namespace telebench {

struct Station;

constexpr int kStatusTextMax = 60;  // statuses with a text of their own
// Socket errors with a text of their own (kTxtSocketErrorFirst on).
constexpr int kSocketErrorFirst = 10035;
constexpr int kSocketErrorLast = 10071;

// Octets of b read without ever leaving its 270 octets (0 outside).
inline uint8_t TeOctet(const T_Telegramm& te, int o) { return o >= 0 && o < kTeBytes ? te.b[o] : 0; }
inline uint16_t TeBe16(const T_Telegramm& te, int o) { return uint16_t(TeOctet(te, o) << 8 | TeOctet(te, o + 1)); }
inline uint32_t TeBe32(const T_Telegramm& te, int o) { return uint32_t(TeBe16(te, o)) << 16 | TeBe16(te, o + 2); }
// Four octets little-endian: an IPv4 address in the octet order of the stored
// identification, or a 32-bit value of an internal message.
inline uint32_t TeIp(const T_Telegramm& te, int o) {
  return uint32_t(TeOctet(te, o)) | uint32_t(TeOctet(te, o + 1)) << 8 | uint32_t(TeOctet(te, o + 2)) << 16 |
         uint32_t(TeOctet(te, o + 3)) << 24;
}

// Octets of the APDU that both its length octet and the record hold; the
// header fields and objects of the ASDU are read only within them.
inline int ApduEnd(const T_Telegramm& te) { return te.tlg + 2 < te.lg ? te.tlg + 2 : te.lg; }

// Prepares a context for the station: its texts and settings, its ends and
// the view.
void PrepareOutput(T_TeleAusgabe& ctx, Station& st, int view);

// Loads telegram t into the context. nrAlt is the number of the oldest
// telegram of the log, so the displayed number counts from 1. Lengths of a
// record that is corrupt are bounded here, so nothing reads beyond b. t may
// be ctx.te itself, filled by the caller (one copy less per telegram).
void InitAusgabe(T_TeleAusgabe& ctx, const T_Telegramm& t, int32_t nrAlt = 1);
// The next line group (lines joined by CR LF); empty when the telegram is done.
QString NextLine(T_TeleAusgabe& ctx);
// The same into `line`, which keeps its capacity for the next (cheaper for long runs).
void NextLine(T_TeleAusgabe& ctx, QString& line);
// All lines, each followed by CR LF, into TxtStr; their number into anztxt.
void TelegramText(T_TeleAusgabe& ctx);

// ---- parts shared with the one-line views and the log window ----

bool MitZeit(const T_AllgVar& av);
// The View menu's commands on the display options: tag 1 the time column,
// 2 the link column (both always on in Export), 3..7 the view.
void ViewCommand(T_ParamRec& p, int tag);
bool MitLink(const T_AllgVar& av);
bool IdentityHidden(const T_AllgVar& av);
// The mode line over the telegram area and on printed pages: display,
// filter state, view, time and link columns, left-aligned in 80 characters.
// The filter counts as on when the output filter is, or (in the online
// display) the log filter.
QString ModeLine(const T_AllgVar& av, bool onlineDisplay, int view);
// Identification octets present and shown.
bool HasIdentity(const T_TeleAusgabe& ctx);

QString StatusText(const T_AllgVar& av, int stat);
QString SourceText(const T_TeleAusgabe& ctx);     // text 1175 + ek, 1175 for messages
QString MessageText(const T_TeleAusgabe& ctx);    // kind 4
QString ApciText(const T_TeleAusgabe& ctx);
void AppendApciText(QString& s, const T_TeleAusgabe& ctx);  // ApciText, appended to s
QString IdentityLine(const T_TeleAusgabe& ctx);
// "name:port" of an address in identification order and a port in network order.
QString AdrPort(const T_AllgVar& av, uint32_t ip, uint16_t portNetz);
QString Label(const T_AllgVar& av, int text, int nr = -1);
void AppendLabel(QString& s, const T_AllgVar& av, int text, int nr = -1);  // Label, appended to s
QString CauseText(const T_TeleAusgabe& ctx);    // the cause line without label
void AppendCauseText(QString& s, const T_TeleAusgabe& ctx);  // CauseText, appended to s
QString CommonAddressText(const T_TeleAusgabe& ctx);    // the common-address line without label
void AppendCommonAddressText(QString& s, const T_TeleAusgabe& ctx);  // CommonAddressText, appended to s
QString TcpFlagsText(const T_TeleAusgabe& ctx);

// Appends x in decimal: the Export fields are made of little else.
void AppendNumber(QString& s, int64_t x);

// Object j of the context's telegram (its `lg` is the APDU's length).
ObjectPlace ObjectAt(const T_TeleAusgabe& ctx, int j);
// The next object to show (output filter included); false when none is left.
bool NextObject(T_TeleAusgabe& ctx);
// Address field and element of the current object (an object line without label).
// Positions the context on object objnr: its address, element position and
// (when the address changed) its object-text entry.
void SeekObject(T_TeleAusgabe& ctx);
QString ObjectContent(T_TeleAusgabe& ctx);
void AppendObjectContent(T_TeleAusgabe& ctx, QString& s);  // ObjectContent, appended to s
// The object line of the current object, label included.
QString ObjectLine(T_TeleAusgabe& ctx);
void AppendObjectLine(T_TeleAusgabe& ctx, QString& s);  // ObjectLine, appended to s
// Up to 16 octets from pb, numbered from (znr - 7) * 16.
QString RestDumpLine(T_TeleAusgabe& ctx);
// Line k of the dump of octets [0, n) of b: empty once 16k >= n.
QString DumpLine(const T_TeleAusgabe& ctx, int k, int n);
// Offset prefix ("first-last:  ", 1-based, right-aligned in 12) and the
// 70-character dump field of n octets at p.
QString DumpPrefix(int erst, int letzt);
QString DumpField(const uint8_t* p, int n);

}  // namespace telebench
