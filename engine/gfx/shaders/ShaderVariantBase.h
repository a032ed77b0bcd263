#pragma once
// The base of the standard-shader variants that pair with a shadow-map
// object (the shadow-casting and depth-writing material shaders among
// them). The shader holds a counted reference to an object of a shadow-map
// family; when bound, the shared context takes the parameter block of the
// family's current object in place of the held object's, while the shader
// itself keeps the held object's block. Working word 1 follows the current
// object's target format class. Archives from version "2000" on are
// accepted.

#include "engine/gfx/shaders/StandardShader.h"
#include "engine/gfx/shaders/PendingShadowMapObject.h"

#include <cstdint>

namespace vexa {

class CShaderVariantBase : public CStandardShader {
public:
    CShaderVariantBase();

    // Family's current object: none fails. Binds with that object's block
    // taking the held object's place for the context, then applies program
    // entry 0; a failure there clears the context's option block.
    bool Bind() override;
    // Archives above version "1000".
    bool Initialize() override;
    // Word 0 both zero or both non-zero, word 1 equal, and word 2 equal
    // when word 0 is non-zero.
    bool ParameterSetMatches(const std::uint8_t* pSet, const std::uint8_t* pWorking) override;
    // The shader, then one reference of the held object.
    void DeleteThis() override;
    // Working word 0 follows the device's alpha-test switch and target 0's
    // render-target flag; a set flag is cleared (command 11) before the
    // variants are drawn. Then the standard count.
    std::uint32_t GetVariantCount() override;
    // Working word 2 follows the sampling mode of the first material
    // texture; the parameter set is refreshed on a working change, the
    // texture slots committed only for a set whose word 0 is non-zero, the
    // selected entry re-applied when programs are to be rebuilt, and the
    // shared constants committed. No light constants are packed.
    void CommitParameters() override;
    bool QueryCapabilityC() override;

    ShadowMapObject* GetHeldObject() const { return m_pHeldObject; }
    // Stores a working-block word, raising the working-changed bit only on
    // a change.
    void SetWorkingWord(std::uint32_t nWord, std::uint32_t nValue);

private:
    friend void SetShaderFeatureChain(CShaderVariantBase& shader, ShadowMapObject* pObject);
    friend void SetShaderShadowObject(CShaderVariantBase& shader, ShadowMapObject* pObject);
    // Detaches the shader from the context when it is current, binding no
    // program on any stage.
    void DetachFromContext();

    ShadowMapObject* m_pHeldObject = nullptr;
};

// Makes the object the held object with one more reference. Meant once on
// a fresh shader; an object held before is released rather than leaked.
void SetShaderFeatureChain(CShaderVariantBase& shader, ShadowMapObject* pObject);
// Replaces the held object (none allowed), taking its parameter block in
// the place of the previous object's. The shader keeps one reference of the
// object it holds.
void SetShaderShadowObject(CShaderVariantBase& shader, ShadowMapObject* pObject);
// True when the archive's version word is above that of "1000".
bool IsResourceVersionAbove1000(std::uint32_t nVersionWord);
// The variant base's match of a parameter set against the working block
// (three words): word 0 both zero or both non-zero, word 1 equal, word 2
// equal when word 0 is non-zero. False without either block.
bool DescTripleEquals(const std::uint8_t* pSet, const std::uint8_t* pWorking);
// Builds a variant base in the memory (sizeof(CShaderVariantBase) bytes):
// the base shader, state bit 0x2, no held object. None without memory.
CShaderVariantBase* ConstructShaderVariantBase(void* pMemory);

} // namespace vexa
