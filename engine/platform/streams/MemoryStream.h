#pragma once
// Streams over a block of memory that the caller owns: loaders that already
// hold a file's bytes read them through CMemoryInputStream, and the archive
// lets an engine object serialise itself into a caller's buffer through
// CMemoryOutputStream. Neither stream allocates or frees the block; each read
// or write is one bounds test and one block copy.

#include "engine/platform/streams/Stream.h"

#include <cstdint>

namespace vexa {

namespace detail {

// The window both memory streams keep on their block: first byte, size and
// the position of the next byte, with 0 <= position <= size at all times.
template <class TByte> struct SMemoryWindow {
    TByte* m_pData = nullptr;
    std::uint64_t m_nSize = 0;
    std::uint64_t m_nPosition = 0;

    // A null block is refused and leaves the window as it was; a zero size is
    // accepted (every read then reports the end).
    bool Open(TByte* pData, std::uint64_t nOffset, std::uint64_t nSize)
    {
        if (pData == nullptr) return false;
        m_pData = pData + nOffset;
        m_nSize = nSize;
        m_nPosition = 0;
        return true;
    }

    void Close()
    {
        m_pData = nullptr;
        m_nSize = 0;
        m_nPosition = 0;
    }

    std::uint64_t Remaining() const { return m_nSize - m_nPosition; }
};

} // namespace detail

class CMemoryInputStream : public IInputStream {
public:
    CMemoryInputStream() = default;

    // Reads nSize bytes starting at pData + nOffset, from position 0.
    bool Open(const void* pData, std::uint64_t nOffset, std::uint64_t nSize);
    void Close() override;

    std::uint64_t Skip(std::uint64_t nCount) override;
    bool ReadByte(std::uint8_t& nByte) override;
    std::uint64_t Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount) override;

    // Moves to nPosition, or to the end when that lies beyond it; returns the
    // new position.
    std::uint64_t SetPosition(std::uint64_t nPosition);

    std::uint64_t GetPosition() const { return m_window.m_nPosition; }
    std::uint64_t GetSize() const { return m_window.m_nSize; }
    const std::uint8_t* GetData() const { return m_window.m_pData; }

private:
    detail::SMemoryWindow<const std::uint8_t> m_window;
};

class CMemoryOutputStream : public IOutputStream {
public:
    CMemoryOutputStream() = default;

    // Writes into the nCapacity bytes starting at pData + nOffset, from
    // position 0.
    bool Open(void* pData, std::uint64_t nOffset, std::uint64_t nCapacity);
    void Close() override;

    bool WriteByte(std::uint8_t nByte) override;
    std::uint64_t Write(const void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount) override;

    std::uint64_t GetPosition() const { return m_window.m_nPosition; }
    std::uint64_t GetSize() const { return m_window.m_nSize; }

private:
    detail::SMemoryWindow<std::uint8_t> m_window;
};

} // namespace vexa
