#pragma once
// Data files of sets of kind 133: text lines of numbers in the data
// directory, each line one ASDU to send.
#include <QByteArray>
#include <QString>
#include <vector>

namespace telebench {

constexpr int kDataLineMax = 249;  // octets of one line

// The ASDUs of a data file's text: each field an integer 0..16777215 gives
// 1 to 3 octets, least significant first; a line ends at its first field
// that is no such number; lines without an octet are dropped.
std::vector<QByteArray> ParseDataLines(const QString& text, QChar tz);

// A name that stays inside the directory it is looked up in: not empty, no
// path separator, not "." or "..".
bool PlainFileName(const QString& name);

}  // namespace telebench
