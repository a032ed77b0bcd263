#pragma once
// The framework's input streams: what the resource loader hands every
// resource type, and what object types read their parameters and script
// code through.
//
//   FileRegionStream      a file handle (or a region of one) of the
//                         context's file service
//   LimitedStream         at most a given number of bytes of another stream
//   ChecksumStream        another stream, updating a CRC-32 over what it reads
//   EntryCreationStream   the stream a resource's creation receives: it
//                         forwards to the entry's stream and can open
//                         further regions of the entry's file
//   ParameterValueStream  the value of one creation parameter, through a
//                         64-byte window
//
// Streams are constructed in memory their user supplies and used by one
// thread at a time. Closing a stream that is not open does no harm;
// destroying a stream closes it. No stream owns the memory it lives in.

#include "engine/platform/files/FileTypes.h"
#include "engine/platform/streams/MemoryStream.h"
#include "engine/platform/streams/Stream.h"

#include <cstdint>

namespace vexa {
class FileService;
} // namespace vexa

namespace pelk {

class CFrameworkContext;
struct CreationParameter;

class FileRegionStream final : public vexa::IInputStream {
public:
    FileRegionStream() = default;
    ~FileRegionStream() override { Close(); }
    FileRegionStream(const FileRegionStream&) = delete;
    FileRegionStream& operator=(const FileRegionStream&) = delete;

    // Closes the handle through the context's file service.
    void Close() override;
    // Seeks forward; the distance actually moved (0 on error or without a
    // handle).
    std::uint64_t Skip(std::uint64_t nCount) override;
    bool ReadByte(std::uint8_t& nByte) override;
    std::uint64_t Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount) override;

    vexa::FileHandle GetHandle() const { return m_nHandle; }

private:
    friend bool OpenFileByPath(FileRegionStream&, CFrameworkContext*, const char*, std::uint32_t,
                               std::int32_t);
    friend bool OpenFileRegion(FileRegionStream&, CFrameworkContext*, vexa::FileHandle, std::uint64_t,
                               std::uint64_t, std::uint32_t, std::int32_t);

    CFrameworkContext* m_pContext = nullptr;
    vexa::FileHandle m_nHandle = 0;
};

// Opens the path with the file service; when that fails and a second device
// (a mount of the service) is given, the same open on that device. The
// handle, or 0 when neither open succeeds.
vexa::FileHandle OpenFileOnDevices(vexa::FileService& service, const char* pszPath, std::uint32_t nMode,
                                   std::int32_t nPriority, void* pSecondDevice);
// Closes the stream, then opens the path for reading (mode bit 0 is always
// set), on the resource table's second device when the file service's
// ordinary open fails. False, with no handle, when both fail.
bool OpenFileByPath(FileRegionStream& stream, CFrameworkContext* pContext, const char* pszPath,
                    std::uint32_t nMode, std::int32_t nPriority);
// Closes the stream, then opens the region [offset, offset + size) of an
// open file for reading. False, with no handle, on failure.
bool OpenFileRegion(FileRegionStream& stream, CFrameworkContext* pContext, vexa::FileHandle nFile,
                    std::uint64_t nOffset, std::uint64_t nSize, std::uint32_t nMode, std::int32_t nPriority);

class LimitedStream final : public vexa::IInputStream {
public:
    LimitedStream() = default;
    ~LimitedStream() override { Close(); }
    LimitedStream(const LimitedStream&) = delete;
    LimitedStream& operator=(const LimitedStream&) = delete;

    // Closes the inner stream and forgets it.
    void Close() override;
    std::uint64_t Skip(std::uint64_t nCount) override;
    bool ReadByte(std::uint8_t& nByte) override;
    std::uint64_t Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount) override;

    std::uint64_t GetRemaining() const { return m_nRemaining; }

private:
    friend bool OpenLimited(LimitedStream&, vexa::IInputStream*, std::uint64_t);

    vexa::IInputStream* m_pInner = nullptr;
    std::uint64_t m_nRemaining = 0;
};

// Closes the stream, then reads at most nSize bytes of the inner stream.
bool OpenLimited(LimitedStream& stream, vexa::IInputStream* pInner, std::uint64_t nSize);

class ChecksumStream final : public vexa::IInputStream {
public:
    ChecksumStream() = default;
    ~ChecksumStream() override { Close(); }
    ChecksumStream(const ChecksumStream&) = delete;
    ChecksumStream& operator=(const ChecksumStream&) = delete;

    // Reads the rest of the declared size (so the checksum covers it all),
    // stopping early when a step reads nothing; then closes the inner
    // stream.
    void Close() override;
    std::uint64_t Skip(std::uint64_t nCount) override;
    bool ReadByte(std::uint8_t& nByte) override;
    std::uint64_t Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount) override;

    std::uint64_t GetBytesRead() const { return m_nBytesRead; }

private:
    friend void OpenChecksummed(ChecksumStream&, vexa::IInputStream*, std::uint64_t, std::uint32_t*);

    vexa::IInputStream* m_pInner = nullptr;
    std::uint32_t* m_pChecksum = nullptr;
    std::uint64_t m_nDeclaredSize = 0;
    std::uint64_t m_nBytesRead = 0;
};

// Closes the stream, then reads the inner stream, whose declared size is
// nDeclaredSize, updating the caller's CRC-32 state at pChecksum.
void OpenChecksummed(ChecksumStream& stream, vexa::IInputStream* pInner, std::uint64_t nDeclaredSize,
                     std::uint32_t* pChecksum);

class EntryCreationStream final : public vexa::IInputStream {
public:
    // The entry's stream, the entry's file (0: none), where the payload
    // starts in it and the entry's creation word (the size of its region).
    EntryCreationStream(CFrameworkContext* pContext, vexa::IInputStream* pInner, vexa::FileHandle nEntryFile,
                        std::uint64_t nPayloadOffset, std::uint64_t nCreationWord)
        : m_pContext(pContext), m_pInner(pInner), m_nEntryFile(nEntryFile), m_nPayloadOffset(nPayloadOffset),
          m_nCreationWord(nCreationWord)
    {
    }
    ~EntryCreationStream() override { Close(); }
    EntryCreationStream(const EntryCreationStream&) = delete;
    EntryCreationStream& operator=(const EntryCreationStream&) = delete;

    // Closes the inner stream and clears every field.
    void Close() override;
    std::uint64_t Skip(std::uint64_t nCount) override;
    bool ReadByte(std::uint8_t& nByte) override;
    std::uint64_t Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount) override;

    // The entry file's information; kFileErrorCannotQueue (-14) without an
    // entry file.
    std::int32_t GetEntryFileInfo(vexa::FileInfo* pInfo) const;
    // A new handle over [payload + offset, payload + creation word) of the
    // entry file: -14 without an entry file, -1 when the offset is not below
    // the creation word, otherwise the file service's result.
    std::int32_t OpenEntrySubRegion(vexa::FileHandle* pHandle, std::uint32_t nMode, std::int32_t nPriority,
                                    std::uint64_t nOffset) const;
    // The entry's creation word, for the resource type to read.
    std::uint64_t GetCreationWord() const { return m_nCreationWord; }

private:
    CFrameworkContext* m_pContext;
    vexa::IInputStream* m_pInner;
    vexa::FileHandle m_nEntryFile;
    std::uint64_t m_nPayloadOffset;
    std::uint64_t m_nCreationWord;
};

class ParameterValueStream final : public vexa::IInputStream {
public:
    static constexpr std::uint32_t kWindowBytes = 64;

    // Reads the value of the entry: element count x element size bytes.
    explicit ParameterValueStream(const CreationParameter* pEntry);
    ~ParameterValueStream() override { Close(); }
    ParameterValueStream(const ParameterValueStream&) = delete;
    ParameterValueStream& operator=(const ParameterValueStream&) = delete;

    // Forgets the entry.
    void Close() override;
    std::uint64_t Skip(std::uint64_t nCount) override;
    bool ReadByte(std::uint8_t& nByte) override;
    std::uint64_t Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount) override;

    // How many times the window was filled.
    std::uint32_t GetRefillCount() const { return m_nRefills; }

private:
    // Fills the window from byte nPosition of the value; false when no byte
    // is left there.
    bool Refill(std::uint64_t nPosition);

    vexa::CMemoryInputStream m_window;
    const CreationParameter* m_pEntry;
    std::uint64_t m_nConsumed = 0;
    std::uint64_t m_nTotal = 0;
    std::uint32_t m_nRefills = 0;
    std::uint8_t m_buffer[kWindowBytes] = {};
};

// Construct the streams in memory the caller provides (suitably sized and
// aligned); the caller destroys them and keeps the memory.
EntryCreationStream* CreateEntryCreationStream(void* pObject, CFrameworkContext* pContext,
                                               vexa::IInputStream* pInner, vexa::FileHandle nEntryFile,
                                               std::uint64_t nPayloadOffset, std::uint64_t nCreationWord);
ParameterValueStream* CreateParameterValueStream(void* pObject, const CreationParameter* pEntry);

// Reads bytes into the buffer until it has stored a zero byte and returns
// the buffer; null when the stream ends first or nCapacity bytes were
// stored without a zero.
char* ReadZeroTerminatedString(vexa::IInputStream& stream, char* pBuffer, std::uint32_t nCapacity);

// Reads exactly nCount bytes into the buffer; false when the stream ends
// first.
bool ReadStreamExactly(vexa::IInputStream& stream, void* pBuffer, std::uint64_t nCount);

} // namespace pelk
