#pragma once
// A field of a packed record, copied out. gtest's macros and push_back take
// their arguments by reference, and a reference to a misaligned field is
// undefined behaviour; a copy is not.
namespace telebench {

template <class T>
constexpr T Unpacked(T field) {
  return field;
}

}  // namespace telebench
