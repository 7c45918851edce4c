// Prints what this build reads from its own brand slots and what each address would open. The
// branding tests patch copies of it with quorlin-brand and run them.

#include "branding/brand_slots.h"
#include "common/web_address.h"

#include <cstdio>

using namespace quorlin;

int main()
{
    // Names in lower case: the slot markers must occur in this file only where the slots are.
    const struct
    {
        const char *name;
        BrandSlot slot;
        bool address;
    } slots[] = {
        {"link1", BrandSlot::Link1, true},  {"link2", BrandSlot::Link2, true},  {"link3", BrandSlot::Link3, true},
        {"link4", BrandSlot::Link4, true},  {"link5", BrandSlot::Link5, true},  {"link6", BrandSlot::Link6, true},
        {"item1", BrandSlot::Item1, false}, {"item2", BrandSlot::Item2, false}, {"item3", BrandSlot::Item3, false},
        {"item4", BrandSlot::Item4, false},
    };
    for (const auto &slot : slots) {
        const QString value = ReadBrandSlot(slot.slot);
        std::printf("%s=%s\n", slot.name, value.toUtf8().constData());
        if (slot.address)
            std::printf("open-%s=%s\n", slot.name, WebLinkTarget(value).toString().toUtf8().constData());
    }
    return 0;
}
