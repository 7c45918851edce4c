#include "branding/brand_slots.h"

#include "files/brand_slot_format.h"

#include <string_view>

namespace quorlin {

namespace {

struct SlotText
{
    char text[BrandSlotLength];
};

// Builds a slot while compiling; a value of 80 characters or more does not compile.
consteval SlotText MakeSlot(std::string_view marker, std::string_view value)
{
    if (marker.size() != BrandSlotValueOffset || value.size() >= BrandSlotValueWidth)
        throw "brand slot does not fit";
    SlotText slot{};
    std::size_t i = 0;
    for (char c : marker)
        slot.text[i++] = c;
    for (char c : value)
        slot.text[i++] = c;
    while (i < BrandSlotLength)
        slot.text[i++] = ' ';
    return slot;
}

// The slots are volatile and read byte by byte at run time: the compiler may neither fold a value
// into the code nor drop or merge the text, so the copy in the file is the one the program shows.
// The order follows BrandSlot.
[[gnu::used]] constinit const volatile SlotText brandSlots[] = {
    MakeSlot("XLINK1", "https://shop.sponsor.example/webprofits?offer=QRL26&partner=3051"),
    MakeSlot("XLINK2", "https://shop.sponsor.example/adtrack/go?campaign=quorlin&ad=1"),
    MakeSlot("XLINK3", "https://shop.sponsor.example/adtrack/go?campaign=quorlin&ad=2"),
    MakeSlot("XLINK4", "https://shop.sponsor.example/adtrack/go?campaign=quorlin&ad=3"),
    MakeSlot("XLINK5", "https://shop.sponsor.example"),
    MakeSlot("XLINK6", "https://www.quorlinsoftware.example/partner/go?offer=QRL1&partner=1001"),
    MakeSlot("XITEM1", "Start a web business this weekend: the free 12-step starter guide"),
    MakeSlot("XITEM2", "The one marketing book I keep on my desk, and why you should read it too"),
    MakeSlot("XITEM3", "Have you read \"Small Site, Big Reach\"? Page 40 doubled our sign-ups"),
    MakeSlot("XITEM4", "Make your next idea spread itself: a short course on viral marketing"),
};
static_assert(sizeof(brandSlots) / sizeof(brandSlots[0]) == static_cast<int>(BrandSlot::Item4) + 1);

} // namespace

QString BrandSlotValue(QByteArrayView slot)
{
    const std::string_view value = TrimmedBrandValue(std::string_view(slot.data(), slot.size()));
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

QString ReadBrandSlot(BrandSlot slot)
{
    const volatile char *text = brandSlots[static_cast<int>(slot)].text;
    char copy[BrandSlotLength];
    for (std::size_t i = 0; i < BrandSlotLength; ++i)
        copy[i] = text[i];
    return BrandSlotValue(QByteArrayView(copy, BrandSlotLength));
}

} // namespace quorlin
