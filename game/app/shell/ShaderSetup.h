#pragma once
// The application's own shader routines: start values of the unit-scale and
// multi-ambient-specular shaders, the effect shaders' texture slots and
// release, user constant blocks, the renderer's shared resource, creation of
// a shader through a decorator prototype, and the two global default
// objects. Each runs on the thread that builds or draws the shader; none
// takes a lock.

#include "engine/gfx/shaders/PendingShaderDecorators.h"

#include <cstdint>

namespace pelk {
class CFrameworkContext;
class IRenderer;
} // namespace pelk

namespace vexa {
class CGraphicsDevice;
}

// Slots k and k + 1 (k the shader's constant base index) become (1, 1, 1, 1)
// where they are not valid with that value already, and only those are
// marked dirty. False when the slots lie outside the table.
bool ResetScaleConstants(vexa::CDecoratedShader& shader);
// Base initialisation, constant base 21, unit scale.
bool InitUnitScaleShader(vexa::CDecoratedShader& shader);

// Reads the "MultiAmbientSpecularMap" feature of the shader's program:
// "Count" gives the map count and the group count (count + 3) / 4, "Branch"
// the branch flag. A missing feature or parameter leaves its fields as they
// are.
void ReadMultiAmbientSpecularFeature(vexa::CMultiAmbientSpecularShader& shader);
// Base initialisation, constant base 21, the feature's values, and the
// feature constant block bound to constant slot base + 2 of the program.
bool InitMultiAmbientSpecularShader(vexa::CMultiAmbientSpecularShader& shader);

// Texture slot n (0 to 8) of an effect shader's table: view, owner (the table
// holds one reference), float value (the dirty byte set when its bits
// change). Slot 0 keeps its highest mip index and reciprocal width, updated
// when its view changes (0 without a view). False, nothing changed, for a
// slot outside the table.
bool SetTextureSlotWithOwner(vexa::CVEXAPhysicallyBasedEffectShader& shader, std::uint32_t nSlot,
                             const vexa::STextureView* pView, vexa::CResource* pOwner, float fValue);
bool SetTextureSlotWithOwnerB(vexa::CVEXAPhysicallyBasedEffectShaderB& shader, std::uint32_t nSlot,
                              const vexa::STextureView* pView, vexa::CResource* pOwner, float fValue);

// The effect shaders' release: texture bindings, table slots, held objects
// and the base release.
void ReleaseEffectShaderResources(vexa::CVEXAPhysicallyBasedEffectShader& shader);
void ReleaseEffectShader2Resources(vexa::CVEXAPhysicallyBasedEffectShaderB& shader);

// A zeroed 16-byte user constant block from the context's allocator (tag
// 12393), when it can be had, then the standard material set-up.
void AttachUserConstantBlock(pelk::CFrameworkContext* pContext, vexa::CDecoratedShader& shader);
// Declares "bSatFade", attaches a block whose first word is 0 and whose
// second is the index of "vSatFade" (-1 without it), then the standard
// material set-up.
void AttachSaturationFadeBlock(pelk::CFrameworkContext* pContext, vexa::CDecoratedShader& shader);
// The standard render-state set-up, then the renderer's shared resource kept
// with one reference (the shader's previous one dropped).
void AttachRendererSharedResource(pelk::IRenderer* pRenderer, vexa::CDecoratedShader& shader);

// Creates a shader of the decorator prototype's class; without an allocator
// the engine context's is used. None when there is no prototype or
// allocator, or the decorator makes none.
vexa::CShader* CreateDecoratedShader(vexa::CShader* pPrototype, vexa::CGraphicsDevice* pDevice,
                                     vexa::IMemoryAllocator* pAllocator, vexa::CShader* pShader);

// The two global default objects of the engine context: the new one (when
// given) initialised and given a reference, the previous one's dropped.
void SetGlobalDefaultObjectA(vexa::CShader* pObject);
void SetGlobalDefaultObjectB(vexa::CShader* pObject);
vexa::CShader* GetGlobalDefaultObjectA();
vexa::CShader* GetGlobalDefaultObjectB();
