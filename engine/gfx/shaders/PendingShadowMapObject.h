#pragma once
// pending: the shadow-map objects of one light (their kinds with targets,
// caster fitting, views, jitter texture and light-plane rows). Until then
// an object is what the shader variant base reads of it: a count of
// references with the allocator it came from, its constant block, its
// target format class, its light size, and the process-wide cell of its
// family that names the family's current object.

#include "engine/platform/math/EngineMath.h"

#include <cstdint>

namespace vexa {

class IMemoryAllocator;
class ShaderSharedContext;
struct ShaderParameterBlock;

class ShadowMapObject {
public:
    ShadowMapObject() = default;
    virtual ~ShadowMapObject() = default;
    ShadowMapObject(const ShadowMapObject&) = delete;
    ShadowMapObject& operator=(const ShadowMapObject&) = delete;

    void AddRef() { ++m_nRefCount; }
    // Drops one reference; the last one runs DeleteThis.
    void Release()
    {
        if (m_nRefCount > 0 && --m_nRefCount == 0) DeleteThis();
    }
    std::uint32_t GetRefCount() const { return m_nRefCount; }
    // Destroys the object and gives its memory back to its allocator (none:
    // the memory is its creator's).
    virtual void DeleteThis();

    std::uint32_t m_nRefCount = 1;
    IMemoryAllocator* m_pAllocator = nullptr;
    ShaderParameterBlock* m_pConstantBlock = nullptr;
    std::uint32_t m_nTargetFormatClass = 0;
    float m_fLightSize = 1.0f;
    // The cell holding the current object of the family; none: no family.
    ShadowMapObject** m_ppFamilyCurrent = nullptr;
};

// The light size as the shaders read it: light size x 0.003.
float GetLightSizeConstant(const ShadowMapObject& object);

// Writes count (at most 4) world-to-shadow matrices into mW2S of the
// context's transform block, each matching mP2S as inverse(mW2P) x mW2S,
// and marks both rows dirty over count elements. A singular mW2P leaves
// mP2S as it was.
void WriteShadowMatrices(ShaderSharedContext& context, const SMatrix44* pMatrices, std::uint32_t nCount);

} // namespace vexa
