#pragma once
// A strict RFC 4180 reader for the tests of the Export view: records end at
// a line break outside quotes; a quote is only allowed to open a field, to
// close it, or doubled inside a quoted field.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace telebench::csv {

// The records of `text`, or nothing when it is not valid CSV.
inline std::optional<std::vector<QStringList>> Read(const QString& text, QChar sep) {
  std::vector<QStringList> records;
  QStringList record;
  QString field;
  bool quoted = false, wasQuoted = false;
  auto endField = [&] {
    record += field;
    field.clear();
    wasQuoted = false;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c != u'"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == u'"') {
        field += c;
        ++i;
      } else {
        quoted = false;
        wasQuoted = true;
      }
      continue;
    }
    if (c == sep) {
      endField();
    } else if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      endField();
      records.push_back(record);
      record.clear();
    } else if (c == u'"') {
      if (!field.isEmpty() || wasQuoted) return std::nullopt;  // a quote inside an unquoted field
      quoted = true;
    } else {
      if (wasQuoted) return std::nullopt;  // text after the closing quote
      field += c;
    }
  }
  if (quoted) return std::nullopt;
  if (!field.isEmpty() || !record.isEmpty() || wasQuoted) {
    endField();
    records.push_back(record);
  }
  return records;
}

}  // namespace telebench::csv
