#pragma once
// The application's answer to the text drawer's tags: colour tags set the
// drawer's colours from the text colour sets or from a number, picture tags
// place an inline picture of the UI resources, tag 0 goes back to the
// drawer.

#include "game/ui/PendingTextTagDrawer.h"

#include <cstdint>
#include <string_view>

// A tag the text drawer met: its drawer, type and text.
struct STextTag {
    ITextTagDrawer* m_pDrawer = nullptr;
    std::int32_t m_nType = 0;
    std::u16string_view m_text;
};

// The number a tag's text holds, read as the C library reads a decimal
// number (leading blanks, a sign, digits up to the first other character;
// 0 without digits). Characters outside ASCII end the number.
std::int32_t ReadTagNumber(std::u16string_view text);

// By type: 0 the drawer handles the tag; 1, 2, 3 and 5 text colour sets 0,
// 38, 40 and 39; 4 and 6 the single colours 0xFF6018FF and 0xFF77FF8D; 7
// colour set n - 1 and 8 the colour n for every slot, n the tag's number;
// 9 the UI picture numbered n inline, sized by the drawer's scale factors
// (nothing when there is no such picture). Other types and a tag without
// a drawer do nothing.
void ApplyTextTag(const STextTag& tag);

// The inline picture's draw: nothing while the picture is not ready;
// otherwise a textured quad of the picture's size times the scale factors
// (truncated), the corners' coordinates mapped into the picture's
// rectangle when it is part of a larger texture, with the given colours.
void DrawInlinePicture(ITextTagDrawer& drawer, const SInlinePicture& picture, const float (&uv)[4][2],
                       const std::uint32_t (&colors)[4]);
