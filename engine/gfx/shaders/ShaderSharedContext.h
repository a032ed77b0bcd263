#pragma once
// The one shared shader context of the process. It owns the six parameter
// blocks whose rows every standard shader program reads (transform,
// material, lighting, camera, the indexed general block and the light
// buffers) together with the data their array and matrix rows point at,
// the scene-wide state a view sets once (view parameters, light and fog
// settings), a default camera, and the shader that is bound now with that
// shader's own blocks. Before a draw the bound shader asks the context to
// commit: every row that is both dirty and read by the bound programs goes
// to the device's display list as constant commands.
//
// Block slots: 0 transform, 1 material, 2 lighting, 3 camera, 4 general,
// 5 light buffers (the context's own), 6 the current shader's option block,
// 7-10 its four parameter blocks.
//
// Acquire and Release change the count under the engine's reference lock;
// creation and publication happen under one process lock, so two threads
// never make two contexts. Everything else runs on the recording thread.

#include "engine/gfx/device/ShaderParameterBlocks.h"
#include "engine/gfx/shaders/CameraRecord.h"
#include "engine/gfx/shaders/MaterialTextureList.h"
#include "engine/gfx/shaders/ViewParameters.h"
#include "engine/platform/context/Resource.h"

#include <cstddef>
#include <cstdint>

namespace vexa {

class CGraphicsDevice;
class CShader;
class IMemoryAllocator;
class PinnedProgramBinding;
class ShaderComputeTarget;
struct ShaderStageProgram;

inline constexpr std::uint32_t kSharedBlockTransform = 0;
inline constexpr std::uint32_t kSharedBlockMaterial = 1;
inline constexpr std::uint32_t kSharedBlockLighting = 2;
inline constexpr std::uint32_t kSharedBlockCamera = 3;
inline constexpr std::uint32_t kSharedBlockGeneral = 4;
inline constexpr std::uint32_t kSharedBlockLightBuffers = 5;
inline constexpr std::uint32_t kSharedBlockCount = 6;
inline constexpr std::uint32_t kShaderBlockOption = 6;
inline constexpr std::uint32_t kShaderBlockFirstParameter = 7;
inline constexpr std::uint32_t kContextBlockSlotCount = 11;

// Rows of the context's blocks, by block.
enum TransformRow : std::int32_t { kRow_mL2W, kRow_mW2P, kRow_mW2S, kRow_mP2S, kRow_mL2WPrev };
enum MaterialRow : std::int32_t {
    kRow_cDiff,
    kRow_cAmb,
    kRow_cSpec,
    kRow_cEmis,
    kRow_vDiffSrc,
    kRow_vMatSrc,
    kRow_bSpec
};
enum LightingRow : std::int32_t {
    kRow_ambLit,
    kRow_fog,
    kRow_cFog,
    kRow_litDir,
    kRow_litPos,
    kRow_litCol,
    kRow_litAmb,
    kRow_litAtt,
    kRow_litCos,
    kRow_litOcc
};
enum CameraRow : std::int32_t { kRow_vEye, kRow_vCamD };
enum GeneralRow : std::int32_t {
    kRow_mL2P,
    kRow_mL2WT,
    kRow_bSkin,
    kRow_nBLoop,
    kRow_wmask,
    kRow_nStageNum,
    kRow_texIdx,
    kRow_texBlend,
    kRow_vSpMap,
    kRow_vSAMap,
    kRow_bSM,
    kRow_bMatIdx,
    kRow_bNN,
    kRow_vCtrl,
    kRow_txTrs01,
    kRow_txTrs23,
    kRow_txTrs45,
    kRow_txTrs67,
    kRow_vDithAlp,
    kRow_nDirLit,
    kRow_nPtLit,
    kRow_nSpotLit,
    kRow_nHemiLit,
    kRow_nSSLoop,
    kRow_jitter,
    kRow_Scat,
    kRow_sdplane,
    kRow_scSM,
    kRow_scSM2,
    kRow_vLPlane,
    kRow_vTimer,
    kRow_vS2VZ,
    kRow_vSMDF,
    kRow_vSMOf,
    kRow_vCbW2S,
    kRow_mWV,
    kRow_vATest,
    kRow_vS2LZ,
    kRow_fLSize,
    kRow_scSMD,
    kRow_scSM2D,
    kRow_nSFilter,
    kRow_fogParam1For3PL,
    kRow_fogParam2For3PL,
    kGeneralRowCount
};
enum LightBufferRow : std::int32_t { kRow_DirLit, kRow_PointLit, kRow_SpotLit, kRow_HemiLit, kRow_MainLit };

// Value state of the lighting arrays: never uploaded from the block, the
// light packing writes them straight into the display list.
inline constexpr std::uint16_t kParameterDataDirect = 5;

// The descriptor chains of the six blocks, in block order.
const ShaderParameterNameTable& SharedBlockDescriptors(std::uint32_t nBlock);

// Sizes of the blocks in place (the general block with its row-list prefix).
inline constexpr std::size_t kTransformRows = 5, kMaterialRows = 7, kLightingRows = 10, kCameraRows = 2,
                             kLightBufferRows = 5;
constexpr std::size_t PlainBlockBytes(std::size_t nRows)
{
    return sizeof(ShaderParameterBlock) + nRows * sizeof(ShaderParameterEntry);
}

// The data the context's array and matrix rows point at.
struct SharedContextDataArea {
    float m_amL2WT[16];
    float m_amL2W[1536 * 4];
    float m_amL2P[16];
    float m_amW2P[16];
    float m_amW2S[4 * 16];
    float m_amP2S[4 * 16];
    float m_amWV[16];
    float m_avMaterialColourScale[4];
    float m_avStoredDiffuse[4];
    float m_avStoredAmbient[4];
    float m_avTexIdx[2 * 4];
    float m_avTexBlend[21 * 4];
    float m_avScat[4 * 4];
    float m_avWmask[2 * 4];
};

class ShaderSharedContext final : public CLockedResource {
public:
    // The context with one more reference, made on first use from the
    // allocator given (else the engine context's); none when there is no
    // allocator or it refuses the memory, and then nothing is published.
    static ShaderSharedContext* Acquire(CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator);
    // The published context, or none.
    static ShaderSharedContext* Current();

    // Makes the shader current, taking its option block and its four
    // parameter blocks into slots 6-10 (each new one invalidated so that it
    // uploads whole); none clears them. The current shader again: nothing.
    void SetCurrentShader(CShader* pShader);
    CShader* GetCurrentShader() const { return m_pCurrentShader; }

    // Stores a block in a slot; a different, non-null block is invalidated.
    void SetBlock(std::uint32_t nIndex, ShaderParameterBlock* pBlock);
    ShaderParameterBlock* GetBlock(std::uint32_t nIndex) const
    {
        return nIndex < kContextBlockSlotCount ? m_apBlocks[nIndex] : nullptr;
    }
    ListedShaderParameterBlock* GetGeneralBlock() { return &m_general.m_listed; }

    // Uploads every row that is dirty and read by the bound programs, of
    // the six blocks and of the current shader's blocks, and clears the
    // dirty masks.
    void CommitConstants();
    // Recomputes mL2P and mL2WT from the first palette matrix when the
    // general block reads them and their inputs changed.
    void UpdateObjectMatrices();

    // The three commits effect shaders choose among per view, each over the
    // blocks in the order transform, material, lighting, camera, general,
    // then the current shader's option block and its four parameter blocks
    // (each when present); every block's dirty mask is cleared afterwards.
    // For a compute target: the dirty rows read by the bound programs are
    // marked committed for the target, then the pending scattering
    // constants of fog modes 4 and 7 are computed.
    void CommitConstantsForTarget(ShaderComputeTarget* pTarget);
    // The dirty rows as pixel-stage constant writes (command 63 per row).
    void CommitPixelConstants();
    // The derived object matrices first (when the general block reads mL2P
    // or mL2WT and the transform rows changed), then the dirty rows as
    // vertex-stage constant writes (command 62 per row).
    void CommitVertexConstants();

    // Blend coefficients of texture slots 1 to slot count - 1 (at most 7)
    // into texBlend, three float4 a slot, from the slots' two blend modes; a
    // mode past the known ones blends with zero coefficients.
    void SetTextureBlendTable(const MaterialTextureList& list);
    // The (first, second) blend modes last stored for slot nSlot (1-7).
    std::uint16_t GetBlendMode(std::uint32_t nSlot, std::uint32_t nWhich) const
    {
        return nSlot < 8 && nWhich < 2 ? m_anBlendModePairs[nSlot][nWhich] : 0;
    }

    CGraphicsDevice* GetDevice() const { return m_pDevice; }
    IMemoryAllocator* GetAllocator() const { return m_pAllocator; }
    SharedContextDataArea& Data() { return m_data; }
    const S_CAMERA& GetDefaultCamera() const { return m_defaultCamera; }
    ViewParameterBlock* GetViewParameters() const { return m_pViewParameters; }
    void SetViewParameters(ViewParameterBlock* pView) { m_pViewParameters = pView; }
    std::uint32_t GetPackedLightCounts() const { return m_nPackedLightCounts; }
    std::uint32_t GetDefaultSoftShadowLoopCount() const { return m_nDefaultSoftShadowLoops; }
    std::uint32_t GetFogMode() const { return m_nFogMode; }
    std::uint32_t GetFogFormulaVariant() const { return m_nFogFormulaVariant; }
    bool IsScatterPending() const { return m_bScatterPending; }
    void SetScatterPending(bool bPending) { m_bScatterPending = bPending; }
    void SetFogMode(std::uint32_t nMode) { m_nFogMode = nMode; }

    // ---- View parameters and lights ----
    // Makes the block the current view parameters and the occlusion source
    // (or clears the occlusion source), then applies it.
    void SetViewParameterBlock(ViewParameterBlock* pView);
    void SetViewParameterBlockNoOcclusion(ViewParameterBlock* pView);
    // Lights, ambient colour, camera (vEye, vCamD, mW2P, mWV) and fog of the
    // current view into the shared rows. A camera with far equal to near is
    // refused with a logged error and leaves the camera rows as they were.
    void ApplyViewParameterBlock();
    // The view's array of a kind into its light-buffer row, the range of
    // lights [first, first + count) marked changed, the count constant set.
    void BindDirectionalLights(std::uint32_t nFirst, std::uint32_t nCount);
    void BindPointLights(std::uint32_t nFirst, std::uint32_t nCount);
    void BindSpotLights(std::uint32_t nFirst, std::uint32_t nCount);
    void BindHemisphereLights(std::uint32_t nFirst, std::uint32_t nCount);
    // Lights appended after the view's own of that kind.
    void SetExtraDirectionalLights(std::uint32_t nCount, const DirectionalLightRecord* pLights);
    void SetExtraPointLights(std::uint32_t nCount, const PointLightRecord* pLights);
    void SetExtraSpotLights(std::uint32_t nCount, const SpotLightRecord* pLights);
    // The light kind whose count constant is one less (0 none, 1
    // directional, 2 point, 3 spot; 4 counts as 0).
    void SetExcludedLightKind(std::uint32_t nKind);
    // mWV = the transpose of the matrix.
    void SetViewMatrix(const SMatrix44& matrix);
    ViewParameterBlock* GetOcclusionSource() const { return m_pOcclusionSource; }
    const void* GetExtraLights(std::uint32_t nKind) const
    {
        return nKind < kLightKindCount ? m_apExtraLights[nKind] : nullptr;
    }
    std::uint32_t GetExcludedLightKind() const { return m_nExcludedLightKind; }
    void SetPackedLightCounts(std::uint32_t nPacked) { m_nPackedLightCounts = nPacked; }

    // ---- Fog, scattering, shadow mode and fade plane ----
    // fog, cFog (and the three-point constants or the Scat rows where the
    // mode asks) from the record and the context's fog mode and formula
    // variant.
    void SetFogParameters(const FogRecord& record);
    // bSM, and for a soft-shadow mode nSSLoop and the jitter step, from the
    // shadow mode.
    void CommitModeConstants();
    // sdplane from the fade distances, mW2P and the first mW2S.
    void UpdateDistanceFadePlane();
    const FogRecord& GetFogRecord() const { return m_fogRecord; }
    void SetFogFormulaVariant(std::uint32_t nVariant) { m_nFogFormulaVariant = nVariant; }
    void SetFogEnabled(bool bEnabled) { m_bFogEnabled = bEnabled; }
    void SetAmbientForScatter(bool bAmbient) { m_bAmbientForScatter = bAmbient; }
    std::uint32_t GetShadowMode() const { return m_nShadowMode; }
    void SetShadowMode(std::uint32_t nMode) { m_nShadowMode = nMode; }
    void SetFadeDistances(float fStart, float fEnd)
    {
        m_fFadeStart = fStart;
        m_fFadeEnd = fEnd;
    }

    // ---- Skinning and material colour sources ----
    // nBLoop, bSkin (bits 1, 0 and 2 of the count) and wmask (1.0 in the
    // first nInfluences of eight lanes) for a bone influence count; the
    // same count again changes nothing.
    void SetSkinningMode(std::uint32_t nInfluences);
    // The material rows for material-source bits (see SetMaterialSource):
    // the source vectors and the reset colours when the bits change, then
    // the colours the bits give (pColours: diffuse, ambient, specular,
    // emissive; none: no colour is given).
    void ApplyMaterialSource(std::uint32_t nBits, const float (*pColours)[4]);
    // cDiff (cAmb) = the colour times the material colour scale, when the
    // colour differs from the one stored last.
    void SetMaterialDiffuse(const float (&afColour)[4]);
    void SetMaterialAmbient(const float (&afColour)[4]);
    std::uint32_t GetMaterialSourceBits() const { return m_nMaterialSourceBits; }

    // ---- Stage programs (archive stage order: vertex, pixel, hull, domain,
    // geometry, compute) ----
    // Binds a program (none allowed) on a stage: resolves the shared
    // blocks' and the current shader's blocks' rows into its parameter
    // slots when it differs from the current one or the stage is forced
    // (its force byte, or a device record that differs from the current
    // program), then records the stage's command (13-18) when the device's
    // record of the stage differs. Under a pinned binding that covers the
    // stage the slots are already laid out and only the program changes.
    void SetVertexProgram(ShaderStageProgram* pProgram);
    void SetPixelProgram(ShaderStageProgram* pProgram);
    void SetHullProgram(ShaderStageProgram* pProgram);
    void SetDomainProgram(ShaderStageProgram* pProgram);
    void SetGeometryProgram(ShaderStageProgram* pProgram);
    void SetComputeProgram(ShaderStageProgram* pProgram);
    // The compute binder of a compute target: the same resolution, but
    // nothing is recorded and the device's record is left alone.
    void SetComputeProgramForTarget(ShaderComputeTarget* pTarget, ShaderStageProgram* pProgram);
    // Binds none on all six stages.
    void UnbindStagePrograms();
    // A program object about to be destroyed: a stage whose current program
    // it is has none, and its next bind is resolved and recorded in full
    // (a new program may come at the same address).
    void ForgetStageProgram(const ShaderStageProgram* pProgram);
    // Takes a pinned binding (none: drops the current one). A new binding
    // must fit the current shader: its key equal to the shader's
    // system-constant mask and each stage count that is not negative equal
    // to the shader's slot count of that stage; otherwise false and the
    // previous binding stays. A taken binding is laid out over every block
    // at once.
    bool SetPinnedProgramBinding(PinnedProgramBinding* pBinding);
    PinnedProgramBinding* GetPinnedProgramBinding() const { return m_pPinnedBinding; }
    // The program slots of the shared blocks of a stage for a shader: all
    // rows the stage reads of the transform, material, lighting and camera
    // blocks, and the general rows the shader's mask enables.
    std::uint32_t CountSharedParameters(std::uint32_t nStage, const CShader& shader) const;
    // Lays the shared blocks' rows out into a new program of that stage
    // from slot 0 on; false when the program's slots do not hold them.
    bool BindSharedParameters(std::uint32_t nStage, ShaderStageProgram* pProgram, const CShader& shader);

    // Extra lights of the four kinds (directional, point, spot, hemisphere)
    // added to the view's.
    std::uint32_t m_anExtraLightCounts[kLightKindCount] = {};
    // Set per stage (vertex, pixel, hull, domain, geometry, compute) while
    // the stage binders must resolve its parameter slots again.
    bool m_abStageForceRebind[6] = {true, true, true, true, true, true};
    // The stage programs bound now, in the same stage order.
    ShaderStageProgram* m_apCurrentPrograms[6] = {};

protected:
    void Destroy() override;

private:
    ShaderSharedContext(CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator);
    ~ShaderSharedContext() override;
    bool InitBlocks();
    void StoreDefaults();
    void CommitPlainBlock(ShaderParameterBlock* pBlock);
    // The general rows the bound programs read: bound and in the current
    // shader's row list.
    std::uint64_t GeneralRowsRead() const;
    // Mode-specific scattering constants, at the next commit after a change.
    void ComputeScatterConstantsMode4();
    void ComputeScatterConstantsMode7();
    // The pending scattering constants of fog mode 4 or 7; the pending
    // byte stays set in the other modes.
    void ComputePendingScatterConstants();
    // The count constant of a light kind from the view's and extra counts.
    void SetLightCountConstant(std::uint32_t nKind);
    void BindLights(std::uint32_t nKind, std::uint32_t nFirst, std::uint32_t nCount);
    void SetExtraLights(std::uint32_t nKind, std::uint32_t nCount, const void* pLights);
    // Scat from the four float4 given, marked dirty whole.
    void WriteScatterRows(const float (&afRows)[16]);
    // The stage binders' steps: the binder of one stage, the force flag of
    // a stage, and the resolution of the blocks into a program's slots.
    void SetStageProgram(std::uint32_t nStage, ShaderStageProgram* pProgram);
    bool TakeStageForce(std::uint32_t nStage);
    void ResolveStage(std::uint32_t nStage, const ShaderStageProgram* pProgram, bool bForce, bool bSharedToo);
    PinnedProgramBinding* m_pPinnedBinding = nullptr; // one reference

    template <std::size_t N> struct alignas(16) PlainStorage {
        union {
            ShaderParameterBlock m_block;
            std::byte m_bytes[PlainBlockBytes(N)];
        };
        PlainStorage() {}
    };
    struct alignas(16) GeneralStorage {
        union {
            ListedShaderParameterBlock m_listed;
            std::byte
                m_bytes[offsetof(ListedShaderParameterBlock, m_block) + PlainBlockBytes(kGeneralRowCount)];
        };
        GeneralStorage() {}
    };

    CGraphicsDevice* m_pDevice = nullptr;
    IMemoryAllocator* m_pAllocator = nullptr;
    CShader* m_pCurrentShader = nullptr;
    ViewParameterBlock* m_pViewParameters = nullptr;
    ViewParameterBlock* m_pOcclusionSource = nullptr;
    ShaderParameterBlock* m_apBlocks[kContextBlockSlotCount] = {};
    std::uint32_t m_nExcludedLightKind = 0;
    std::uint32_t m_nShadowMode = 0;
    std::uint32_t m_nDefaultSoftShadowLoops = 32;
    std::uint32_t m_nShadowFilter = 0;
    float m_fFadeStart = 0.0f;
    float m_fFadeEnd = 0.0f;
    const void* m_apExtraLights[kLightKindCount] = {};
    bool m_bFogEnabled = true;
    bool m_bScatterPending = false;
    bool m_bAmbientForScatter = true;
    std::uint32_t m_nFogMode = 0;
    std::uint32_t m_nFogFormulaVariant = 1;
    std::uint32_t m_nMaterialSourceBits = 0;
    std::uint32_t m_nPackedLightCounts = 0;
    std::uint16_t m_anBlendModePairs[8][2] = {};
    FogRecord m_fogRecord{};
    S_CAMERA m_defaultCamera{};
    ViewParameterBlock m_defaultView{};
    PlainStorage<kTransformRows> m_transform;
    PlainStorage<kMaterialRows> m_material;
    PlainStorage<kLightingRows> m_lighting;
    PlainStorage<kCameraRows> m_camera;
    GeneralStorage m_general;
    PlainStorage<kLightBufferRows> m_lightBuffers;
    SharedContextDataArea m_data{};
};

// Widens the dirty range of a row with data attached to cover
// [nFirst, nFirst + nCount) and marks it dirty; a row without data is left
// alone.
void MarkConstantRowRange(ShaderParameterBlock* pBlock, std::int32_t nRow, std::uint32_t nFirst,
                          std::uint32_t nCount);
// The inverse of the upper 3x3 of a row-major 4x4 matrix into the upper 3x3
// of out, the rest of out the identity's; out untouched when the
// determinant is exactly 0. Returns out.
float* InvertMatrix3x3(float* pOut, const float* pIn);
// A view matrix looking along a direction: z = normalise(direction),
// x = normalise(cross(up, z)), y = cross(z, x), translation -dot(axis, eye).
// A zero vector normalises to zero.
SMatrix44 MakeLookToMatrix(const SVector4& eye, const SVector4& direction, const SVector4& up);

} // namespace vexa
