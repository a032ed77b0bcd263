#pragma once
// A second implementation of the save coder, for the tests only: its match
// finder keeps the window in a Patricia trie (Okumura's sliding-dictionary
// tree, which updates every ancestor of a new leaf), and its decoder reads
// one bit at a time. Slow, but a different road to the same blocks: the
// differential tests hold the game's coder to its blocks, its bytes and its
// result codes.

#include "game/services/save/SaveCompressor.h"

#include <cstdint>

namespace savecoderref {

// Same arguments and results as CompressSaveData.
int ReferenceCompress(const std::uint8_t* pInput, std::int32_t nLength, std::uint8_t** ppBlock,
                      std::uint32_t* pBlockLength, ICompressProgress* pProgress, std::uint32_t nProgressCode,
                      IBlockHeap* pHeap);

// Same arguments and results as DecompressSaveData.
int ReferenceDecompress(const std::uint8_t* pBlock, std::uint32_t nBlockLength, std::uint8_t** ppData,
                        std::uint32_t* pDataLength, const void* pReserved, std::int32_t nReserved,
                        IBlockHeap* pHeap);

} // namespace savecoderref
