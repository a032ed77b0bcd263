#pragma once
// Setting up a standard shader over a fixture archive: the archive read
// from writer bytes, the storage a shader's creator gives the set-up (sized
// for the archive), a shader class whose Initialize answers as told, and
// one call that runs SetUpShader with all of it.
//
//   gfxtest::ShaderSetUpStorage storage;
//   gfxtest::CTestShader shader;
//   gfxtest::ShaderSetUpRequest request;  // device, allocator, archive, ...
//   ASSERT_TRUE(gfxtest::SetUpFixtureShader(shader, request, &storage));

#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderParameterBlocks.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "tests/engine/gfx/device/CommandStreamBuilder.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace gfxtest {

// The archive in bytes, with one reference; in tail mode (its programs can
// be created) when a tail allocator is given. None when the bytes are
// refused.
vexa::ShaderArchive* LoadFixtureArchive(const std::vector<std::uint8_t>& bytes,
                                        vexa::IMemoryAllocator* pAllocator,
                                        vexa::IMemoryAllocator* pTailAllocator = nullptr);

// One program slot per program of each stage, the option block's memory
// and room for two parameter sets.
struct ShaderSetUpStorage {
    struct alignas(16) Chunk {
        std::uint8_t m_abBytes[16];
    };
    std::vector<vexa::ShaderStageProgram*> m_programs[vexa::kProgramStageCount];
    std::vector<Chunk> m_optionBlock;
    std::vector<std::uint8_t> m_parameterSets;

    // Sizes every part for the archive (none: no programs and no sets) and
    // the option rows (none: no option block).
    void SizeFor(const vexa::ShaderArchive* pArchive, const vexa::ShaderParameterNameTable* pOptionRows);
    // The stage's slots; none when the archive has no program of it.
    vexa::ShaderStageProgram** Programs(std::uint32_t nStage)
    {
        return m_programs[nStage].empty() ? nullptr : m_programs[nStage].data();
    }
};

// A standard shader whose Initialize answers m_bInitializeResult and that
// counts its Initialize and EnumerateParameters runs.
class CTestShader : public vexa::CStandardShader {
public:
    bool Initialize() override
    {
        ++m_nInitializeCalls;
        return m_bInitializeResult;
    }
    void EnumerateParameters(vexa::ShaderBindingTable* pTables) override
    {
        ++m_nEnumerateCalls;
        CStandardShader::EnumerateParameters(pTables);
    }

    bool m_bInitializeResult = true;
    int m_nInitializeCalls = 0;
    int m_nEnumerateCalls = 0;
};

struct ShaderSetUpRequest {
    vexa::CGraphicsDevice* m_pDevice = nullptr;
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    vexa::ShaderArchive* m_pArchive = nullptr;
    const vexa::ShaderParameterNameTable* m_pOptionRows = nullptr;
    std::vector<vexa::ShaderParameterBlock*> m_blocks;
    // None: the set-up takes the one shared context.
    vexa::ShaderSharedContext* m_pContext = nullptr;
};

// The words of a texture bound at a pixel-stage slot (none: the slot
// unbound), as the texture step records them: the texture's sampler key
// and its active view.
Stream& BindPixelTexture(Stream& s, std::uint32_t nSlot, const vexa::TextureDescription* pTexture);

// A material texture list that puts texture i of the set in slot i with
// slot value i, for the first nSlots textures.
vexa::MaterialTextureList InOrderTextureList(std::uint16_t nSlots);

// The display-list protocol of one material draw: Bind; per variant
// SelectVariant, CommitParameters, the draw (when given), ResetVariant;
// EndVariants; Unbind. False when Bind or a selection fails.
bool RunDrawProtocol(vexa::CShader& shader, const std::function<void()>& draw = nullptr);

// Unbinds every stage and waits until the render thread has replayed that,
// so that no executor names a shader's programs when it goes.
void UnbindStagesAndReplay(vexa::ShaderSharedContext* pContext, vexa::CDisplayListSegments* pSegments);

// Sizes the storage for the request and runs SetUpShader with it.
bool SetUpFixtureShader(vexa::CShader& shader, const ShaderSetUpRequest& request,
                        ShaderSetUpStorage* pStorage);

} // namespace gfxtest
