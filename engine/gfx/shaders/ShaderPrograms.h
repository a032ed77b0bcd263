#pragma once
// Program objects of the shader core. A program object is one stage program
// of a shader's archive as the shader uses it: a counted reference to the
// archive's program (the program description, which holds the device's
// shader) and the program's parameter bindings, one register record per
// parameter slot. A shader lays its slots out block after block: the shared
// context's transform, material, lighting and camera blocks, the general
// rows its archive reads, then its own option block and parameter blocks;
// the stage binders later resolve each block's rows from the slot where
// the block starts.
//
// The handle the stage binders compare and record is the description's
// address; none is 0.
//
// A pinned program binding is a counted register map laid out in advance
// for one shader layout: its key is the system-constant mask of the
// shaders it fits and each stage's slot count (negative: any).
//
// Recording thread only.

#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/platform/context/Resource.h"

#include <cstdint>

namespace vexa {

class CShader;

class IMemoryAllocator;

struct ShaderStageProgram {
    ArchiveProgram* m_pDescription = nullptr; // one reference
    // Capacity: the entry count; identity: the handle.
    ProgramRegisterTable m_bindings;
};

// The handle of a program: its description's address, 0 for none.
inline std::uint64_t ProgramHandle(const ShaderStageProgram* pProgram)
{
    return pProgram ? reinterpret_cast<std::uintptr_t>(pProgram->m_pDescription) : 0;
}

// A program object of nEntryCount parameter slots from the allocator,
// holding its own reference to the description; none when there is no
// description or allocator, or the allocation fails.
ShaderStageProgram* CreateProgramObject(std::uint32_t nEntryCount, ArchiveProgram* pDescription,
                                        IMemoryAllocator* pAllocator);
// Creates program nIndex of stage nStage (archive order) into the shader's
// empty slot (a filled slot is left as it is): a program object with the
// stage's total parameter count, then the shared context's blocks bound
// into it, then the option block and each present parameter block at
// running offsets. A program whose bindings fail stays in its slot. False
// when the archive cannot give the program, the slot is missing, the
// allocation fails or a binding fails.
bool CreateStageProgramObject(CShader& shader, std::uint32_t nStage, std::uint32_t nIndex);
// Drops the description's reference and returns the memory.
void DestroyProgramObject(ShaderStageProgram* pProgram, IMemoryAllocator* pAllocator);
// Fills the program's slots from nOffset on with the registers, in the
// program description, of the block's rows that stage nStage (archive
// order) reads and nRowMask enables (all for ~0); slots between the filled
// ones and nOffset read as not bound, slots past the new ones are dropped.
// False, nothing changed, when the rows run past the program's slot count.
bool BindProgramParameterRows(ShaderStageProgram* pProgram, std::uint32_t nStage,
                              const ShaderParameterBlock& block, std::uint32_t nOffset,
                              std::uint64_t nRowMask);
// The general block's rows that a shader with that system-constant mask
// reads: at most the first 52 of the mask, within the block.
std::uint64_t ListedRowsOfMask(const ShaderParameterBlock& block, std::uint64_t nMask);
// Rows of nMask that stage nStage reads.
std::uint32_t CountStageRows(const ShaderParameterBlock& block, std::uint32_t nStage, std::uint64_t nMask);

class PinnedProgramBinding : public CResource {
public:
    std::uint64_t m_nKey = 0;
    // Slot counts in archive stage order; the map's records follow them.
    StageRegisterMap m_map;

    // The stage's count, -1 for any.
    std::int32_t StageCount(std::uint32_t nStage) const
    {
        return nStage < kParameterStageCount ? static_cast<std::int16_t>(m_map.m_anCounts[nStage]) : -1;
    }
    // Destroy (the last release) is the creator's class's.
};

} // namespace vexa
