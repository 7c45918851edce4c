#pragma once

#include <QByteArrayView>
#include <QString>

namespace quorlin {

// The ten brand slots stored in the executable. Identifiers here never spell a slot's marker, so
// that the marker occurs in the file only where the slot is.
enum class BrandSlot { Link1, Link2, Link3, Link4, Link5, Link6, Item1, Item2, Item3, Item4 };

// The value of one slot's text (see TrimmedBrandValue), as UTF-8.
QString BrandSlotValue(QByteArrayView slot);

// Reads a slot from the executable image, so a value overwritten in the file shows at the next start.
QString ReadBrandSlot(BrandSlot slot);

} // namespace quorlin
