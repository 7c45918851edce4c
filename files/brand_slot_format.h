#pragma once

#include <cstddef>
#include <string_view>

namespace quorlin {

// A brand slot is "X", a five-character tag and an 80-character value padded with spaces. Branded
// copies are made by overwriting the value in the executable file, so the layout never changes.
inline constexpr std::size_t BrandSlotLength = 86;
inline constexpr std::size_t BrandSlotValueOffset = 6;
inline constexpr std::size_t BrandSlotValueWidth = 80;

// The value of a slot: the characters behind the tag (at most 255), with every character of code
// 32 or less cut from both ends. Plain C++ so that the branding tool reads slots the same way.
std::string_view TrimmedBrandValue(std::string_view slot);

} // namespace quorlin
