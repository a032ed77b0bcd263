#pragma once
// What messages show of the world's records: the attribute tables of the
// person, force, district, army unit, foothold, item and area parameters
// (names with their colour codes, numbers, yes/no tests) and the record
// tests of the message function operand. The world root installs these
// fields into the message parameters while it exists (CreateWorldData).
//
// Colour codes around names: "^02" before person names, "^05" before the
// names of forces, footholds, districts, kingdoms, ranks, posts, policies
// and doctrines, "^03" before a person's illness text, "^00" after each.

#include "game/services/messages/MessageParams.h"

#include <cstdint>

class CMessageParamFields final : public IMessageRecordFields {
public:
    std::int32_t ReadField(EParamKind eKind, std::int32_t nId, std::uint8_t attribute, SOperandText& text) override;
    std::int32_t CallFunction(std::uint8_t nFunction, std::int32_t nFirst, std::int32_t nSecond) override;
};

// The fields the world root installs.
CMessageParamFields& GetWorldMessageParamFields();
