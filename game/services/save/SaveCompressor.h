#pragma once
// The save-data compressor. Saves, scenarios and the other archives written
// through the archive stream store their body as one compressed block: a
// sliding-window LZ coder (8,192-byte window, matches of 3 to 512 bytes) whose
// literals are coded by their frequency rank in the input and whose matches
// are coded by distance and length, all with one self-delimiting integer code,
// as a bit stream behind a 268-byte header that carries the rank table.
//
// Block layout (all header words little-endian):
//   0    uint32     magic 0x1a43574c (bytes 4C 57 43 1A)
//   4    uint32     unpacked length
//   8    uint32     packed length (bytes of the bit stream)
//   12   256 bytes  rank table: entry r is the byte value of rank r (0 = most frequent)
//   268  packed     bit stream, most significant bit of each byte first
//
// Both directions take their memory from the caller's heap (the archive heap
// during a save or load), and the caller returns the result to that heap with
// ReleaseCompressorOutput. Every call works on its own tables, so calls on
// different threads do not disturb each other.

#include <cstddef>
#include <cstdint>

// The allocator the compressor takes its tables and its results from. The
// archive heap of the game memory manager satisfies it through its allocate
// and free operations.
class IBlockHeap {
public:
    virtual ~IBlockHeap() = default;
    // A block of at least nSize bytes, aligned for any scalar type, or null
    // when the heap cannot supply it.
    virtual void* Allocate(std::size_t nSize) = 0;
    // Returns a block of this heap; null is ignored.
    virtual void Free(void* pBlock) = 0;
};

// Told at every slide of the compressor's window (first after 7,680 input
// bytes, then every 8,192) and once after a successful compression, so a
// waiting screen can show that a long save is progressing.
class ICompressProgress {
public:
    virtual ~ICompressProgress() = default;
    virtual void OnCompressProgress(std::uint32_t nMessageCode) = 0;
};

inline constexpr std::uint32_t kSaveBlockMagic = 0x1a43574c;
inline constexpr std::uint32_t kSaveBlockHeaderSize = 268;

// Results of the compressor's entry points.
inline constexpr int kSaveDataOk = 0;
// Compression: the packed stream would be at least as long as the input; no
// block is made (the caller stores the data as it is).
inline constexpr int kSaveDataIncompressible = 1;
// The heap could not supply a table or an output block.
inline constexpr int kSaveDataNoMemory = 2;
// Decompression: the block does not start with the magic, so the data is not
// compressed (the caller reads it as plain data).
inline constexpr int kSaveDataNotCompressed = 3;
// A required pointer is null, a length is 0, or the block length disagrees
// with the packed length in its header.
inline constexpr int kSaveDataBadArgument = 6;
// Decompression: the bit stream is damaged (it ends early, copies from before
// the start of the data, or would produce more or less than the unpacked
// length). Nothing is returned.
inline constexpr int kSaveDataCorrupt = 7;

// Compresses nLength bytes into a new block from pHeap: *ppBlock receives the
// block (header and packed bytes), *pBlockLength its length (packed length +
// 268). pProgress may be null; nProgressCode is handed to it.
int CompressSaveData(const std::uint8_t* pInput, std::int32_t nLength, std::uint8_t** ppBlock,
                     std::uint32_t* pBlockLength, ICompressProgress* pProgress, std::uint32_t nProgressCode,
                     IBlockHeap* pHeap);

// Decodes a block made by CompressSaveData into a new buffer from pHeap:
// *ppData receives the unpacked bytes and *pDataLength their count. The two
// reserved arguments are not used.
int DecompressSaveData(const std::uint8_t* pBlock, std::uint32_t nBlockLength, std::uint8_t** ppData,
                       std::uint32_t* pDataLength, const void* pReserved, std::int32_t nReserved,
                       IBlockHeap* pHeap);

// Returns a result of either entry point to its heap; null is ignored. Always 0.
int ReleaseCompressorOutput(void* pBlock, IBlockHeap* pHeap);
