#pragma once
// The one byte stream under every binary store of the game: the archive of
// fixed data, scenarios and saves, the options file, the save-slot scan and
// the data tables read from memory.
//
// A stream either reads or writes, fixed when it is opened, so one serialize
// routine per record serves both directions: each element operation asks
// the mode and reads into, or writes from, the same variable. Values are
// stored exactly as they lie in memory (little-endian, at their width, with
// nothing between them). A file is never used piecemeal: reading loads the
// whole file into one block, writing collects the image in blocks that reach
// the file in one write.
//
// Failures are counted, never thrown. A read that runs past the data adds
// one to the error count and leaves its destination alone; once the count is
// non-zero every read that fits yields zero bytes and no read advances, and
// every write is refused. Zero-length reads and writes are exempt. The owner
// tests the count once at the end.
//
// Memory: the blocks of file and copy streams (and the save compressor's
// output) come from the game memory manager's 16 MiB archive heap, which a
// stream takes when it opens and drops as a whole when it closes. So at most
// one such heap-backed stream may be open at a time; memory streams work in
// the caller's memory, never touch the heap and may be open beside one.

#include "game/services/baselib/GameFile.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace vexa {
class IMemoryAllocator;
}

static_assert(std::endian::native == std::endian::little,
              "archive values are stored as they lie in memory, which is little-endian");

// Modes of the open operations: 1 reads, anything else writes.
inline constexpr std::int32_t kArchiveModeWrite = 0;
inline constexpr std::int32_t kArchiveModeRead = 1;

// Size of each write block; every opener of the game passes it.
inline constexpr std::uint32_t kArchiveBlockCapacity = 1024;
// OpenFile length argument: read the whole file.
inline constexpr std::int32_t kArchiveWholeFile = -1;
// Longest stored text, its terminating zero included; longer stored lengths
// are refused, and so are texts of 1,024 characters or more on writing.
inline constexpr std::int32_t kArchiveMaxTextLength = 1024;
// The data version of the archives this game writes; archive streams are
// constructed with it until the stored version replaces it.
inline constexpr std::int32_t kArchiveVersionCurrent = 26;

// The stored-format versions before it, each named by what changed there.
// A serializer gates a field on one of these (`version >= kVersion...` where
// the field came, `version < kVersion...` where it went), never on a bare
// number.
// Troops store their waypoints, word D, parent troops and behaviour block
// (before: the first four fields only).
inline constexpr std::int32_t kVersionTroopsFullState = 12;
// The save header lost its longer comment field and the byte after the
// elapsed years, and gained the city colours. Older saves are not offered
// for loading.
inline constexpr std::int32_t kVersionShortSaveHeader = 13;
inline constexpr std::int32_t kVersionOldestLoadableSave = 13;
// An item's byte D moved from its fixed part to its state.
inline constexpr std::int32_t kVersionItemByteDInState = 14;
// A person's state lost the word after the post id.
inline constexpr std::int32_t kVersionPersonWordDropped = 15;
// The body gained its last record section, the neighbour interpolations.
inline constexpr std::int32_t kVersionNeighborSection = 16;
// A district's seven bytes A moved from behind its head to the end of its
// save part.
inline constexpr std::int32_t kVersionDistrictBytesAtEnd = 17;
// The options block stores option 44.
inline constexpr std::int32_t kVersionOption44 = 18;
// A force's save part gained the AI's target and friend force lists.
inline constexpr std::int32_t kVersionForceTargetLists = 19;
// A troops' behaviour block gained its format marker after the stamp.
inline constexpr std::int32_t kVersionBehaviorMarker = 20;
// A person's save part gained the free-text name.
inline constexpr std::int32_t kVersionPersonCustomName = 21;
// A foothold's save part gained the damage level; a city's save part lost
// the byte after the first post counter.
inline constexpr std::int32_t kVersionFootholdDamageLevel = 22;
inline constexpr std::int32_t kVersionCityByteDropped = 22;
// The world state gained its byte triple, an area's fixed part its
// connection mask, the data-file header its three tail bytes.
inline constexpr std::int32_t kVersionWorldByteTriple = 23;
inline constexpr std::int32_t kVersionAreaNeighbourMask = 23;
inline constexpr std::int32_t kVersionDataHeaderTail = 23;
// A hex's fixed part lost the byte between its terrain and its area.
inline constexpr std::int32_t kVersionHexByteDropped = 24;
// The world state lost the block of bytes, words and a value behind value J.
inline constexpr std::int32_t kVersionWorldBlockDropped = 25;
// A dictionary entry's fixed part gained word D.
inline constexpr std::int32_t kVersionDictionaryWordD = 26;

class ArchiveStream {
public:
    // An empty, closed stream carrying nVersion until SetVersion replaces it.
    explicit ArchiveStream(std::int32_t nVersion);
    // Close.
    ~ArchiveStream();
    ArchiveStream(const ArchiveStream&) = delete;
    ArchiveStream& operator=(const ArchiveStream&) = delete;

    // Opens on a file the caller has opened (and, for writing, created); the
    // stream does not own it. Takes the archive heap. Reading: nLength bytes
    // (the file's size for kArchiveWholeFile) are read into one block with
    // one read. Writing: a first empty block of nBlockCapacity bytes; the
    // file is not touched until Flush. False without a file, for a length or
    // capacity of 0, when no block can be had, when the file cannot be read,
    // and while another heap-backed stream is open (a programming error,
    // asserted in debug builds). A stream that was open is closed first.
    bool OpenFile(baselib::CFile* pFile, std::int32_t nMode, bool bScenario, std::uint32_t nBlockCapacity,
                  std::int32_t nLength);

    // Works inside nLength bytes of the caller's memory, which is neither
    // copied nor freed; writing cannot grow past it. The const form reads
    // only. False for a null pointer (and for writing through the const form).
    bool OpenMemory(void* pData, std::uint32_t nLength, std::int32_t nMode, bool bScenario);
    bool OpenMemory(const void* pData, std::uint32_t nLength, std::int32_t nMode, bool bScenario);

    // OpenFile without a file: reading copies nLength bytes into one heap
    // block; writing takes an empty block of nCapacity bytes. The save-slot
    // scan reads the first 760 bytes of each save this way.
    bool OpenCopy(const void* pBytes, std::int32_t nMode, bool bScenario, std::uint32_t nCapacity,
                  std::uint32_t nLength);

    // n bytes into pDestination: n, or 0 when fewer are left (one error
    // counted, destination untouched). While an error is counted, a read
    // that fits fills pDestination with zeros and does not advance.
    std::size_t ReadBytes(void* pDestination, std::size_t n);
    // n bytes from pSource, opening new blocks as needed. False while an
    // error is counted, and when the bytes cannot all be taken (a full
    // memory stream, an exhausted archive heap), which counts an error so
    // that an image that lost bytes is never taken for a good one.
    bool WriteBytes(const void* pSource, std::size_t n);

    // The element operation: nWidth bytes read into, or written from, pValue.
    bool Serialize(void* pValue, std::size_t nWidth);
    // One integer, floating-point or enumeration value at its width (an
    // enumeration needs a fixed underlying type). bool is excluded: stored
    // flags are bytes, and a byte read from a file need not be 0 or 1.
    template <class T> bool Serialize(T& value)
    {
        static_assert(!std::is_const_v<T>, "the same call reads into the value");
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "one value of width 1, 2, 4 or 8");
        static_assert(!std::is_same_v<std::remove_cv_t<T>, bool>, "store flags as std::uint8_t");
        static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
        // The common case inline: no error yet and room in the block (a
        // write that would fill it exactly takes the full path, which opens
        // the next block). Everything else goes through ReadBytes/WriteBytes.
        const auto nRoom = static_cast<std::size_t>(m_pEnd - m_pCursor);
        if (m_nErrorCount == 0 && m_bOpen) {
            if (IsReading()) {
                if (sizeof(T) <= nRoom) {
                    std::memcpy(&value, m_pCursor, sizeof(T));
                    m_pCursor += sizeof(T);
                    return true;
                }
            } else if (sizeof(T) < nRoom) {
                std::memcpy(m_pCursor, &value, sizeof(T));
                m_pCursor += sizeof(T);
                m_nByteCount += sizeof(T);
                return true;
            }
        }
        return Serialize(&value, sizeof(T));
    }

    // n bytes as they are; true when they were all moved.
    bool SerializeBytes(void* pBuffer, std::size_t n);

    // A fixed array stored element by element in index order (a
    // two-dimensional array row by row); returns the stream so calls chain.
    template <class T, std::size_t N> ArchiveStream& SerializeArray(T (&values)[N])
    {
        if (!MoveWhole(values, sizeof(values)))
            for (T& value : values) SerializeElement(value);
        return *this;
    }
    template <class T, std::size_t N> ArchiveStream& SerializeArray(std::array<T, N>& values)
    {
        if (!MoveWhole(values.data(), sizeof(T) * N))
            for (T& value : values) SerializeElement(value);
        return *this;
    }

    // A text with an int32 length prefix L: 0 for an empty text, else the
    // text's length plus its terminating zero, followed by the L bytes. A
    // text ends at its first zero byte. Read lengths below 0, above
    // kArchiveMaxTextLength or beyond the data are refused (one error, text
    // emptied); so are texts of kArchiveMaxTextLength characters or more on
    // writing (one error, nothing written).
    bool SerializeString(std::string& text);

    // Reading: bytes consumed from the start of the data. Writing: bytes
    // written since the open or the last rewind.
    std::uint32_t GetPosition() const;

    std::int32_t GetVersion() const { return m_nVersion; }
    // The version an archive stores in its first four bytes; every later
    // version gate tests it, on reading and on writing alike.
    void SetVersion(std::int32_t nVersion) { m_nVersion = nVersion; }

    std::int32_t GetMode() const { return m_nMode; }
    bool IsReading() const { return m_nMode == kArchiveModeRead; }
    // Set for fixed-data and scenario archives: records leave out their
    // save-only state.
    bool IsScenario() const { return m_bScenario; }
    std::int32_t GetErrorCount() const { return m_nErrorCount; }
    // Reading: the bytes not yet consumed; writing: 0. Serializers check a
    // count read from an archive against it before they loop or allocate.
    std::uint32_t GetRemaining() const;
    // Counts one error found by a serializer in the data it read (an
    // impossible count, an unknown kind): the stream then behaves as after
    // any other error.
    void CountError() { AddErrors(1); }
    bool IsOpen() const { return m_bOpen; }
    bool IsMemoryStream() const { return m_bMemory; }
    bool IsHeapBacked() const { return m_bHeap; }
    baselib::CFile* GetFile() const { return m_pFile; }

    // Reading: replaces the data from the cursor to the end (the body behind
    // the header) by its unpacked form. Data that does not begin with the
    // compressed-block magic is plain: true, nothing changed. A block that
    // carries the magic but cannot be unpacked counts one error.
    bool DecompressBody();
    // Writing: replaces everything after the first nHeaderLength bytes of the
    // image by its compressed block. False with the image unchanged when the
    // compressor declines (the image is then stored plain and read back as
    // such); memory streams are never compressed.
    bool CompressBody(std::uint32_t nHeaderLength);

    // Writing: joins all blocks into one. Reading and memory streams work on
    // one block already: true, nothing done.
    bool Consolidate();
    // Reading: consumes the rest. Writing: joins the image and writes it to
    // the file in one write, then rewinds; an empty image leaves the file
    // alone. False without a file or when the write fails.
    bool Flush();
    // Flush and detach the file; a failed flush counts one error.
    bool Finish();
    // Writing: the joined image becomes the first, empty block of a new
    // image and the error count is cleared. Reading: back to the start of
    // the data with the error count cleared.
    void Rewind();
    // Flush when a file is still attached (a failure counts one error),
    // detach it and release every block; with a heap-backed stream the whole
    // archive heap goes.
    void Close();

    // The blocks of the image, for inspection: written bytes of each block
    // (reading: the one block of data). A memory stream has none.
    std::size_t GetBlockCount() const { return m_blocks.size(); }
    std::span<const std::uint8_t> GetBlock(std::size_t nIndex) const;

private:
    // An array of values moved in one copy when the element-by-element
    // transfer would surely succeed (no error yet, room in the block, and a
    // write that leaves the block open), since the result is then the same;
    // false otherwise, leaving the transfer to the elements.
    template <class T> bool MoveWhole(T* pValues, std::size_t nSize)
    {
        static_assert(!std::is_const_v<T>, "the same call reads into the values");
        if constexpr (std::is_array_v<T> || !(std::is_arithmetic_v<T> || std::is_enum_v<T>) ||
                      std::is_same_v<std::remove_cv_t<T>, bool>) {
            return false;
        } else {
            if (m_nErrorCount != 0 || !m_bOpen) return false;
            const auto nRoom = static_cast<std::size_t>(m_pEnd - m_pCursor);
            if (IsReading()) {
                if (nSize > nRoom) return false;
                std::memcpy(pValues, m_pCursor, nSize);
            } else {
                if (nSize >= nRoom) return false;
                std::memcpy(m_pCursor, pValues, nSize);
                m_nByteCount += static_cast<std::uint32_t>(nSize);
            }
            m_pCursor += nSize;
            return true;
        }
    }

    template <class T> void SerializeElement(T& value)
    {
        if constexpr (std::is_array_v<T>)
            SerializeArray(value);
        else
            Serialize(value);
    }

    bool BeginHeapStream(std::int32_t nMode, bool bScenario, std::uint32_t nCapacity);
    bool AddBlock(std::uint32_t nCapacity);
    bool OpenNextBlock();
    bool WriteIntoMemory(const void* pSource, std::size_t n);
    void ReplaceBlocksWith(std::uint8_t* pBlock, std::uint32_t nLength);
    void FreeBlocks();
    void ReleaseBuffers();
    void AddErrors(std::int32_t nCount);

    std::int32_t m_nMode = kArchiveModeWrite;
    std::uint32_t m_nBlockCapacity = 0; // writing: each new block; reading: length of the data
    std::uint32_t m_nByteCount = 0;     // writing: bytes in the current block; reading: the data's length
    std::uint8_t* m_pCursor = nullptr;
    std::uint8_t* m_pEnd = nullptr;
    std::uint8_t* m_pBegin = nullptr;
    baselib::CFile* m_pFile = nullptr;
    std::int32_t m_nErrorCount = 0;
    std::vector<std::uint8_t*> m_blocks;
    std::vector<std::uint32_t> m_blockSizes; // the current block's entry is set when it is closed
    std::uint32_t m_nClosedBytes = 0;        // writing: sum of the closed blocks' sizes
    std::int32_t m_nVersion = 0;
    bool m_bScenario = false;
    bool m_bMemory = false;
    bool m_bHeap = false;
    bool m_bOpen = false;
    vexa::IMemoryAllocator* m_pHeap = nullptr; // the archive heap while heap-backed
};
