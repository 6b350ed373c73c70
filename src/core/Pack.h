#pragma once
// Records that are file formats are packed structs read and written as they
// lie in memory; that is only correct on a little-endian machine.
#include <bit>
#include <cstddef>

namespace telebench {

static_assert(std::endian::native == std::endian::little,
              "stored records are little-endian; add byte swapping for this machine");

#define TB_PACKED __attribute__((packed))
#define TB_ASSERT_OFFSET(T, f, o) static_assert(offsetof(T, f) == (o), #T "." #f " offset")

}  // namespace telebench
