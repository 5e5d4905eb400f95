/*
 * Writes type info and length prefixes as the layout table in WireTypes.h directs. putTypeInfo
 * looks up the code's row, writes the code byte, then writes the fields its TypeInfoForm lists,
 * each length in the width of the type's prefix.
 */
#include "WireTypes.h"

#include <stdexcept>
#include <string>

namespace standin::tds {

const WireTypeLayout& layoutOf(wiretype::Code code) {
    if (const WireTypeLayout* t = findWireType(code))
        return *t;
    throw std::logic_error("type code " + std::to_string(code) + " has no row in the table");
}

void putLength(Bytes& out, LengthPrefix prefix, std::uint32_t length) {
    switch (prefix) {
    case LengthPrefix::none:
        return;
    case LengthPrefix::u8:
        // Lengths are cast to the prefix width without a check, so a length of 300 under u8 writes
        // 44.
        putU8(out, static_cast<std::uint8_t>(length));
        return;
    case LengthPrefix::u16:
        putU16(out, static_cast<std::uint16_t>(length));
        return;
    case LengthPrefix::u32:
        putU32(out, length);
        return;
    }
}

void putTypeInfo(Bytes& out, const TypeInfo& type) {
    const WireTypeLayout& layout = layoutOf(type.code);
    putU8(out, type.code);
    switch (layout.info) {
    case TypeInfoForm::none:
        return;
    case TypeInfoForm::maxLength:
        putLength(out, layout.prefix, type.maxLength);
        return;
    case TypeInfoForm::maxLengthCollation:
        putLength(out, layout.prefix, type.maxLength);
        putBytes(out, serverCollation);
        return;
    case TypeInfoForm::decimal:
        putLength(out, layout.prefix, type.maxLength);
        putU8(out, type.precision);
        putU8(out, type.scale);
        return;
    case TypeInfoForm::scale:
        // The scale form writes the scale byte alone, with no maximum length before it.
        putU8(out, type.scale);
        return;
    }
}

} // namespace standin::tds
