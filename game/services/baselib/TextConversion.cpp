#include "game/services/baselib/TextConversion.h"

#include "game/services/random/TempStringPool.h"
#include "host/TextConversion.h"

#include <cstdint>

char* ConvertWideToMultiByte(std::u16string_view text, int nCodePage)
{
    char* const pBuffer = TakeTempStringBuffer(GetTempStringPool());
    if (nCodePage == kCodePageDefault || nCodePage == kCodePageAnsi) nCodePage = kCodePageShiftJis;
    // An unknown code page leaves the buffer empty, as a failed conversion does.
    if (nCodePage <= 0) return pBuffer;
    host::Utf16ToCodePage(static_cast<std::uint32_t>(nCodePage), text, pBuffer, kTempStringBufferBytes,
                          host::EUnconvertible::kReplace);
    return pBuffer;
}
