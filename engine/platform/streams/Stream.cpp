#include "engine/platform/streams/Stream.h"

namespace vexa {

std::uint64_t IInputStream::Skip(std::uint64_t nCount)
{
    std::uint64_t nSkipped = 0;
    std::uint8_t nScratch = 0;
    while (nSkipped < nCount && ReadByte(nScratch)) ++nSkipped;
    return nSkipped;
}

std::uint64_t IInputStream::Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount)
{
    if (pBuffer == nullptr) return 0;
    auto* const pTarget = static_cast<std::uint8_t*>(pBuffer) + nOffset;
    std::uint64_t nStored = 0;
    while (nStored < nCount && ReadByte(pTarget[nStored])) ++nStored;
    return nStored;
}

std::uint64_t IOutputStream::Write(const void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount)
{
    if (pBuffer == nullptr) return 0;
    const auto* const pSource = static_cast<const std::uint8_t*>(pBuffer) + nOffset;
    std::uint64_t nWritten = 0;
    while (nWritten < nCount && WriteByte(pSource[nWritten])) ++nWritten;
    return nWritten;
}

} // namespace vexa
