#include "game/data/records/RecordBase.h"

#include "game/services/archive/ArchiveStream.h"

#include <cstring>

bool IsStreamClean(const ArchiveStream& stream)
{
    return stream.GetErrorCount() == 0;
}

bool CBasicRecord::SerializeState(ArchiveStream& stream)
{
    return SerializeNothing(stream);
}

bool CBasicRecord::SerializeFixed(ArchiveStream& stream)
{
    return SerializeNothing(stream);
}

void CopyFieldText(char* pField, std::size_t nWidth, std::string_view text)
{
    std::size_t nOut = 0;
    std::size_t nIn = 0;
    while (nOut < nWidth && nIn < text.size() && text[nIn] != '\0') {
        const auto nByte = static_cast<unsigned char>(text[nIn]);
        if (!IsDoubleByteLead(nByte)) {
            pField[nOut++] = text[nIn++];
            continue;
        }
        // A double-byte character goes in whole or not at all.
        if (nOut + 1 >= nWidth || nIn + 1 >= text.size() || text[nIn + 1] == '\0') break;
        pField[nOut++] = text[nIn++];
        pField[nOut++] = text[nIn++];
    }
    std::memset(pField + nOut, 0, nWidth - nOut);
}
