/*
 * Trims a slot's value by narrowing a view, so the result points into the caller's characters.
 */
#include "files/brand_slot_format.h"

namespace quorlin {

namespace {

bool IsBlank(char c)
{
    // Without the cast, bytes above 127 would count as blank where char is signed.
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

std::string_view TrimmedBrandValue(std::string_view slot)
{
    if (slot.size() <= BrandSlotValueOffset)
        return {};
    std::string_view value = slot.substr(BrandSlotValueOffset, 255);
    while (!value.empty() && IsBlank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && IsBlank(value.back()))
        value.remove_suffix(1);
    return value;
}

} // namespace quorlin
