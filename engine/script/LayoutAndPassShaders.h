#pragma once
// The layout shader of the 2D layout system and the light and reflection
// render-pass shaders, the classes that the "ScreenLayout", "LightPass" and
// "ReflectionPass" render states create. A constructor turns zero-filled
// memory into a shader of its class: the shader base state, the class and
// the own fields whose start value the class's later initialisation does
// not give. Nothing is allocated, counted or bound by a constructor; the
// copy blocks are bound to their parameter-block entries by the pass
// shaders' reset routines, and textures are attached later still.

#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/ShaderParameterBlocks.h"
#include "engine/gfx/shaders/ShaderDecorator.h"
#include "engine/gfx/shaders/StandardShader.h"
#include "engine/platform/math/EngineMath.h"

#include <cstdint>

namespace vexa {

class CGraphicsDevice;
class RenderTargetSurface;

static_assert(sizeof(SMatrix44) == 64);

// Storage for the value of one option-block row: the data-block header
// (bytes per copy 64, a word left 0, the index of the current copy, the
// number of copies 4), then the copies (4x4 float matrices). Bound to a row
// (data kind 3), the row's value is the current copy.
struct ParameterCopyBlock {
    static constexpr std::uint32_t kCopies = 4;

    ParameterDataBlockHeader m_header{64, 0, 0, kCopies};
    float m_afCopies[kCopies][16] = {};
};
static_assert(sizeof(ParameterDataBlockHeader) == 16);

namespace scl {

class CLayoutShader : public CStandardShader {
public:
    // Target size and screen size (0, 0); every other field zero.
    CLayoutShader();

    // The base check, then the working values: no textures (their
    // references dropped), mode -1, rectangle (0, 0, 256, 256), the layout
    // parameter data zeroed and bound to parameter-block entry 8, copy flag
    // 1, UV-rectangle flag 0, scale 1, UV rectangle 0. Target and screen
    // size are kept.
    bool Initialize() override;
    // The base check, then words 0, 1 and 2 of key and options equal.
    bool ParameterSetMatches(const std::uint8_t* pKey, const std::uint8_t* pOptions) override;
    // Drops both texture references, then the base.
    void DeleteThis() override;
    // False in mode 1 without both textures and in mode 4 without the source
    // texture; otherwise the base.
    bool Bind() override;
    // In mode 1: parameter 9 = scale / screen width, 10 = scale / screen
    // height, 21 = the UV rectangle; then the base. A screen dimension of 0
    // leaves its parameter unwritten rather than make it infinite.
    void CommitParameters() override;
    // 1 in modes 0, 3, 4 and 5, 2 in mode 1 (copy and switch), else 0.
    std::uint32_t GetVariantCount() override;
    // The base's.
    void EndVariants() override;
    // Each mode draws with its own programs: the standard selection gets
    // variant mode + nVariant (mode 0: 0; mode 1: 1 and 2; modes 3, 4, 5:
    // 3, 4, 5). Before it, at the device:
    // - mode 1, variant 0: with the copy flag, the target-size rectangle of
    //   colour target 0 is copied into the first texture; then the second
    //   texture becomes the only colour target (the first pass draws the
    //   first texture into it);
    // - mode 1, variant 1: colour target 0 of the set below, the caller's
    //   own, becomes the only colour target again (the second pass draws
    //   the second texture there);
    // - modes 4 and 5, variant 0: the rectangle of colour target 0 is
    //   copied into the same rectangle of the source texture, which the
    //   program reads (mode 5 without a source texture copies nothing).
    // False, with nothing left pushed, for any other variant, for a mode
    // with no variants, when a texture, a target or the device is missing,
    // or when a copy, the switch or the standard selection fails.
    bool SelectVariant(std::int32_t nVariant) override;
    // The base, then in mode 1 the target set that SelectVariant pushed is
    // popped with its targets resolved (RecordResolveRenderTargets (1)),
    // only when a variant was selected.
    void ResetVariant() override;

    // The modes the layout system draws in.
    static constexpr std::int32_t kModePlain = 0;
    static constexpr std::int32_t kModeCopyAndSwitch = 1;
    static constexpr std::int32_t kModeSourceTexture = 4;
    static constexpr std::int32_t kModeOptionalSourceTexture = 5;

    static constexpr std::uint32_t kLayoutParameterEntry = 8;
    static constexpr std::uint32_t kLayoutParameterBytes = 40;

    TextureObject* m_pFirstTexture = nullptr;  // one reference
    TextureObject* m_pSecondTexture = nullptr; // one reference
    RenderTargetSurface* m_pSourceTexture = nullptr; // modes 4 and 5; not counted
    std::int32_t m_nMode = 0;
    std::int32_t m_anRect[4] = {0, 0, 0, 0}; // left, top, right, bottom
    std::uint32_t m_anTargetSize[2] = {0, 0};
    std::int32_t m_anScreenSize[2] = {0, 0};
    std::uint8_t m_abLayoutParameters[kLayoutParameterBytes] = {};
    std::uint8_t m_bCopy = 0;
    std::uint8_t m_bUVRect = 0;
    float m_fScale = 0.0f;
    float m_afUVRect[4] = {0, 0, 0, 0};
};

// Takes the textures of mode 1 and returns true: one reference added to
// each new texture and the old ones' dropped (in that order, so the same
// texture again stays alive), the target width from the first texture's
// width and the target height from the second texture's height (0 for a
// missing one), and the copy flag. The device is the caller's; the
// textures carry their own.
bool SetLayoutTextures(CLayoutShader& shader, CGraphicsDevice* pDevice, TextureObject* pFirst,
                       TextureObject* pSecond, std::uint8_t bCopy);
// Stores the screen size (width, height) that mode 1's scale parameters
// divide by.
void SetLayoutScreenSize(CLayoutShader& shader, const std::int32_t (&anSize)[2]);
// Puts the shader in mode 0, 1, 3, 4 or 5, and, when given, stores the
// rectangle {left, top, right, bottom} that modes 4 and 5 copy. False,
// nothing changed, for any other mode.
bool SetLayoutMode(CLayoutShader& shader, std::int32_t nMode, const std::int32_t* pRect = nullptr);
// The texture modes 4 and 5 copy into and read (not counted: its owner
// keeps it alive while the shader draws with it).
void SetLayoutSourceTexture(CLayoutShader& shader, RenderTargetSurface* pSource);

} // namespace scl
} // namespace vexa

namespace pelk::impl_vexa {

// Texture slots 128 to 136 of a pass shader, its two matrices and the copy
// blocks of parameter-block entries 0 to 2.
struct SPassShaderFields {
    static constexpr std::uint32_t kFirstTextureSlot = 128;
    static constexpr std::uint32_t kTextureSlots = 9;

    vexa::CResource* m_apTextureOwners[kTextureSlots] = {}; // one reference each
    const vexa::STextureView* m_apTextureViews[kTextureSlots] = {};
    std::uint32_t m_anSlotValues[kTextureSlots] = {};
    std::uint32_t m_anFurther[3] = {};
    vexa::SMatrix44 m_matrixA = {};
    vexa::ParameterCopyBlock m_copyBlock0;
    vexa::SMatrix44 m_matrixB = {};
    vexa::ParameterCopyBlock m_copyBlock1;
    vexa::ParameterCopyBlock m_copyBlock2;
};

class CLightPassShader : public vexa::CStandardShader {
public:
    // Three copy blocks with header (64, 0, 0, 4); every other field zero.
    CLightPassShader();
    // The base check, then ResetLightPassShader.
    bool Initialize() override;
    // ResetLightPassShader, then the base.
    void DeleteThis() override;
    // Texture slots 128 to 136 kept in its own fields (owner counted);
    // other slots as the base.
    void SetSystemResource(std::uint32_t nSlot, const vexa::STextureView* pView, vexa::CResource* pOwner) override;
    // Words 0, 1 and 3 of key and options equal (word 2 ignored).
    bool ParameterSetMatches(const std::uint8_t* pKey, const std::uint8_t* pOptions) override;
    // The base, then the slot values of texture slots 128 to 135.
    void EnumerateParameters(vexa::ShaderBindingTable* pTables) override;
    // The pass constants, then the base: in mode 2 matrices A and B into
    // entries 0 and 1; while the projection flag is set, the view angle
    // (entry 5) from the view's camera, which clears the flag.
    void CommitParameters() override;

    SPassShaderFields m_pass;
    std::int32_t m_nMode = 0;       // 2: the commit copies matrices A and B
    std::uint8_t m_bProjection = 0; // projection constants still to write
};

class CReflectionPassShader : public vexa::CStandardShader {
public:
    // Four copy blocks with header (64, 0, 0, 4); every other field zero.
    CReflectionPassShader();
    // The base check, then ResetReflectionPassShader.
    bool Initialize() override;
    // ResetReflectionPassShader, then the base.
    void DeleteThis() override;
    // Slots 24 and 130 bound directly in the shader's texture bindings; the
    // other slots from 128 to 136 kept in its own fields as the light pass
    // shader keeps them.
    void SetSystemResource(std::uint32_t nSlot, const vexa::STextureView* pView, vexa::CResource* pOwner) override;
    // Words 0 and 1 of key and options equal (words 2 and 3 ignored).
    bool ParameterSetMatches(const std::uint8_t* pKey, const std::uint8_t* pOptions) override;
    // As the light pass shader's.
    void EnumerateParameters(vexa::ShaderBindingTable* pTables) override;
    // The pass constants, then the base: in mode 2 matrices A and B into
    // entries 0 and 1; in mode 1 the view angle (entry 5) at every commit.
    void CommitParameters() override;

    SPassShaderFields m_pass;
    vexa::ParameterCopyBlock m_copyBlock6; // bound to entry 6, not 3
    std::int32_t m_nMode = 0;
    std::uint8_t m_nFlags = 0;
    // The values the parameter commit reads.
    float m_afPassValues[16] = {};
};

// The pass modes.
inline constexpr std::int32_t kPassModeViewAngle = 1; // reflection: view angle at every commit
inline constexpr std::int32_t kPassModeMatrices = 2;  // matrices A and B uploaded

// Parameter-block entries the pass constants go to.
inline constexpr std::int32_t kPassEntryMatrixA = 0;
inline constexpr std::int32_t kPassEntryMatrixB = 1;
inline constexpr std::int32_t kPassEntryViewAngle = 5;

// Texture owners released and cleared with their views, slot values and
// further words; matrices A and B the identity; the copy blocks bound to
// entries 0, 1 and 2; working option words 0 and 1 set to 0 (state flag 0x20
// when one changed); mode 0 and projection flag 1.
void ResetLightPassShader(CLightPassShader& shader);
// The same over the reflection pass shader's fields with its fourth copy
// block bound to entry 6; then its default parameter values, each written
// only where it differs (the entry then dirty): entry 7 (0.01, 0, 0.5), 8
// (0, 0), 9 (1, 1, 1), 10 (0, 5000), 11 (10, 10, 32000, 32000); its pass
// values cleared, mode and flag byte 0.
void ResetReflectionPassShader(CReflectionPassShader& shader);

} // namespace pelk::impl_vexa

// The pass shaders' own option rows (the layout shader's are the layout
// system's to give).
template <> struct vexa::ShaderClassOwnRows<pelk::impl_vexa::CLightPassShader> {
    static const vexa::ShaderParameterNameTable* Get();
};
template <> struct vexa::ShaderClassOwnRows<pelk::impl_vexa::CReflectionPassShader> {
    static const vexa::ShaderParameterNameTable* Get();
};

// The creators of the three classes' render-state objects ("ScreenLayout",
// "LightPass", "ReflectionPass"): CreateShaderThroughDecorator<T>, plain or
// decorated by the prototype archive's material features.
extern template vexa::CShader* vexa::CreateShaderThroughDecorator<vexa::scl::CLayoutShader>(
    vexa::CGraphicsDevice*, vexa::CShader*, std::uint32_t, vexa::ShaderParameterBlock* const*,
    vexa::IMemoryAllocator*, std::uint32_t, std::uint32_t, vexa::ShaderSharedContext*);
extern template vexa::CShader* vexa::CreateShaderThroughDecorator<pelk::impl_vexa::CLightPassShader>(
    vexa::CGraphicsDevice*, vexa::CShader*, std::uint32_t, vexa::ShaderParameterBlock* const*,
    vexa::IMemoryAllocator*, std::uint32_t, std::uint32_t, vexa::ShaderSharedContext*);
extern template vexa::CShader* vexa::CreateShaderThroughDecorator<pelk::impl_vexa::CReflectionPassShader>(
    vexa::CGraphicsDevice*, vexa::CShader*, std::uint32_t, vexa::ShaderParameterBlock* const*,
    vexa::IMemoryAllocator*, std::uint32_t, std::uint32_t, vexa::ShaderSharedContext*);
