#pragma once
// Records of the address structures and of the object-text tables.
// Header-only because T_AllgVar holds them.
#include <QString>
#include <cstdint>
#include <vector>

#include "core/AllgPar.h"

namespace telebench {

constexpr int kAdrFieldsMax = 5;
constexpr int kCaBits = 16;  // width of a common address
constexpr int kOaBits = 24;  // width of an information object address

// T_AdrStruktur is defined with the general parameter record that stores it.

// A structure of one field of the given value (width in bits or digits).
inline T_AdrStruktur AdrStrukturSingle(int width) {
  T_AdrStruktur s{};
  s.anz = 1;
  s.fd[0] = width;
  return s;
}

// One named entry of an object-text table.
struct T_Element {
  uint16_t ca = 0;   // station key (object texts), else 0
  uint16_t cl = 0;   // colour pair: foreground low octet, background high octet; 0 none
  uint32_t id = 0;   // object address, common address or IPv4 address
  QString s0;        // the name
};

// A table sorted by its key for binary search.
struct T_TxtVar {
  std::vector<T_Element> a;
  int32_t anz = 0;   // number of entries
  int32_t li = 0;    // room reserved while loading
};

}  // namespace telebench
