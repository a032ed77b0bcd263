#pragma once
// The engine's byte-stream interfaces. Every loader reads its data through an
// IInputStream (a memory block, a file, a decompressing stream), and engine
// objects that serialise themselves write through an IOutputStream. Counts,
// offsets and positions are unsigned 64-bit throughout. A stream never owns,
// allocates or frees the memory it reads or writes.

#include <cstdint>

namespace vexa {

class IInputStream {
public:
    virtual ~IInputStream() = default;

    // Detaches the stream from its source; the base has nothing to detach.
    virtual void Close() {}

    // Skips up to nCount bytes and returns how many were skipped. The default
    // reads byte by byte and stops at the first byte that cannot be read.
    virtual std::uint64_t Skip(std::uint64_t nCount);

    // Reads one byte; false at the end of the data.
    virtual bool ReadByte(std::uint8_t& nByte) = 0;

    // Reads up to nCount bytes into pBuffer + nOffset and returns how many were
    // stored: fewer than asked only at the end of the data. The default reads
    // byte by byte.
    virtual std::uint64_t Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount);

protected:
    IInputStream() = default;
    IInputStream(const IInputStream&) = default;
    IInputStream& operator=(const IInputStream&) = default;
};

class IOutputStream {
public:
    virtual ~IOutputStream() = default;

    // Detaches the stream from its target; the base has nothing to detach.
    virtual void Close() {}

    // Writes one byte; false when the stream takes no more.
    virtual bool WriteByte(std::uint8_t nByte) = 0;

    // Writes up to nCount bytes from pBuffer + nOffset and returns how many were
    // accepted. The default writes byte by byte and stops at the first refusal.
    virtual std::uint64_t Write(const void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount);

protected:
    IOutputStream() = default;
    IOutputStream(const IOutputStream&) = default;
    IOutputStream& operator=(const IOutputStream&) = default;
};

} // namespace vexa
