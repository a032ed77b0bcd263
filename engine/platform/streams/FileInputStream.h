#pragma once
// An input stream over a file of the engine's file service: resource loaders
// that read straight from disk use it. Every call is one waited request of
// the service that the engine context keeps, so it must not be used on a
// device worker of that service. File-service errors become false or 0; the
// code itself is dropped.

#include "engine/platform/files/FileTypes.h"
#include "engine/platform/streams/Stream.h"

#include <cstdint>

namespace vexa {

class FileService;

class FileInputStream : public IInputStream {
public:
    FileInputStream() = default;
    // Does not close the file: the owner calls Close first, as it decides
    // when the file goes.
    ~FileInputStream() override = default;
    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;

    // Closes what the stream held, then opens the path for reading (bit 0 of
    // the mode is always added) and waits for the open. False, with no file
    // held, when there is no file service or the open fails.
    bool Open(const char* pszPath, std::uint32_t nMode, std::int32_t nPriority, const void* pReserved);
    void Close() override;

    // Moves forward at most to the end of the file; the bytes moved.
    std::uint64_t Skip(std::uint64_t nCount) override;
    // False at the end of the file and on any error.
    bool ReadByte(std::uint8_t& nByte) override;
    // The bytes read into pBuffer + nOffset: nCount, or fewer at the end of
    // the file; 0 on any error.
    std::uint64_t Read(void* pBuffer, std::uint64_t nOffset, std::uint64_t nCount) override;

    // The file's size; 0 without a file.
    std::uint64_t GetSize() const;
    FileHandle GetHandle() const { return m_nHandle; }
    bool IsOpen() const { return m_nHandle != 0; }

private:
    FileHandle m_nHandle = 0; // 0: no file
};

// The file service of the process's engine context, or null.
FileService* GetEngineFileService();

} // namespace vexa
