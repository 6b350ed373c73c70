#pragma once
// The views that put a telegram on one line, continued by one line per
// further information object: LogNeu (view 5, column-aligned for reading) and
// Export (view 7, fields ended by the separator tz, for spreadsheets). Both
// are reached through NextLine (decode/LineGenerator.h).
#include <QString>

#include "decode/OutputContext.h"

namespace telebench {

// Called by NextLine with znr already counted; empty when the telegram is done.
QString LogNeuLine(T_TeleAusgabe& ctx);
QString ExportLine(T_TeleAusgabe& ctx);
// A captured frame in LogNeu: one line for kind 7 and status 51, else empty.
QString LogNeuFrameLine(T_TeleAusgabe& ctx);
// The element fields of the current object at pb (Export), each followed by tz.
QString ElementFields(T_TeleAusgabe& ctx);
void AppendElementFields(T_TeleAusgabe& ctx, QString& s);  // ElementFields, appended to s
// One CSV field of the Export view: line breaks become blanks; a field holding
// the separator tz or a quote is quoted, quotes inside doubled (RFC 4180).
QString CsvField(const QString& t, QChar tz);
void AppendCsvField(QString& s, const QString& t, QChar tz);  // CsvField(t, tz), appended to s

}  // namespace telebench
