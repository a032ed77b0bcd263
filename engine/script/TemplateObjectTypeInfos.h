#pragma once
// Templated object type infos that bind engine data to the type tree:
//
//   CTemplateV1AAnimationDataObjectTypeInfo     camera, model and shape
//       animation data from a V1A file resource ("V1A" types)
//   CTemplateMemoryAnimationDataObjectTypeInfo  the same from bytes handed
//       over in the creation parameters ("Memory" types)
//   CTemplate3DShaderRenderStateObjectTypeInfo  the 3D shader render states,
//       under the State/3D "Shader" category
//
// Each keeps the name and the description its registrar received on its
// first call (a labelled registrar); the description is "" throughout.
// Their identity and properties are complete here; building their instances
// belongs to the animation players and to the material render states.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TypeInfo.h"
#include "engine/framework/TypeRegistration.h"

#include <cstdint>
#include <span>
#include <string>

namespace pelk {

inline constexpr std::uint32_t kShaderRenderStateCategoryHash = 0xadc31eb6u;
inline constexpr std::uint32_t kAnimationDataModelCategoryHash = 0xd7806262u;
inline constexpr std::uint32_t kAnimationDataCameraCategoryHash = 0xea9062b4u;
inline constexpr std::uint32_t kAnimationDataShapeCategoryHash = 0x2f1255dau;

inline constexpr std::uint32_t kV1AFileResourceHashProperty = 0x1927f731u;
inline constexpr std::uint32_t kOptionFlagProperty = 0xea9e51a1u;
inline constexpr std::uint32_t kByteCodeProperty = 0x7ae38475u;
inline constexpr std::uint32_t kResourceTypeProperty = 0x072f0bc8u;
inline constexpr std::uint32_t kV1SFileResourceHashProperty = 0x193025dfu;
inline constexpr std::uint32_t kShaderRenderStateObjectHashProperty = 0xdb59aafcu;

// The declared properties of each family, in EnumerateProperties order.
std::span<const PropertyDescriptor> GetV1AAnimationDataProperties();
std::span<const PropertyDescriptor> GetMemoryAnimationDataProperties();
std::span<const PropertyDescriptor> GetShaderRenderStateProperties();
// Writes descriptors start, start + 1, ... until nCount were written or the
// list ends; the number written.
std::uint32_t EnumeratePropertyList(std::span<const PropertyDescriptor> list, PropertyDescriptor* pOut,
                                    std::uint32_t nCount, std::uint32_t nFirst);

// The common part of the three families: a labelled object type with one
// base and a property list.
template <std::uint32_t Hash, std::uint32_t Base> class CLabelledObjectTypeInfo : public IObjectTypeInfo {
public:
    CLabelledObjectTypeInfo(const char* pszName, const char* pszDescription)
        : m_pszName(pszName ? pszName : ""), m_pszDescription(pszDescription ? pszDescription : "")
    {
    }

    std::string& GetTypeName(std::string& out) override { return out = m_pszName; }
    std::uint32_t GetTypeHash() override { return Hash; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override { return nIndex == 0 ? Base : 0u; }
    std::string& GetTypeDescription(std::string& out) override { return out = m_pszDescription; }
    // pending: the animation players build the animation-data objects (V1A:
    // a motion reference on the V1A resource, waited for by the build step;
    // Memory: over a copy of the "ByteCode" bytes; model and shape data keep
    // the option flag) and the material render states create, build and
    // destroy the shader render states; until they exist creation fails
    // cleanly.
    bool CreateInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList*) override
    {
        return FailCreation(pContext, pRecord);
    }
    void DestroyInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord) override
    {
        RefuseObjectCreation(pContext, pRecord);
    }
    bool QueryTypeFlag() override { return true; }
    std::uint32_t EnumerateInstanceProperties(ParameterDescriptor*, std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    bool ExportParameters(void*, ObjectRecord*, std::uint32_t, CreationParameterList**) override
    {
        return false;
    }

protected:
    // A creation that cannot build its instance leaves the record without
    // one and gives its dependencies back.
    static bool FailCreation(CFrameworkContext* pContext, ObjectRecord* pRecord)
    {
        return RefuseObjectCreation(pContext, pRecord);
    }

private:
    const char* m_pszName;
    const char* m_pszDescription;
};

namespace impl_vexa {

// The animation-data classes of the animation players.
class CV1ACameraAnimationDataObject;
class CV1AModelAnimationDataObject;
class CV1AShapeAnimationDataObject;

template <class T, std::uint32_t Hash, std::uint32_t Base>
class CTemplateV1AAnimationDataObjectTypeInfo final : public CLabelledObjectTypeInfo<Hash, Base> {
public:
    using CLabelledObjectTypeInfo<Hash, Base>::CLabelledObjectTypeInfo;
    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount,
                                      std::uint32_t nFirst) override
    {
        return EnumeratePropertyList(GetV1AAnimationDataProperties(), pOut, nCount, nFirst);
    }
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t& nStage, bool&) override
    {
        return nStage >= 1;
    }
};

template <class T, std::uint32_t Hash, std::uint32_t Base>
class CTemplateMemoryAnimationDataObjectTypeInfo final : public CLabelledObjectTypeInfo<Hash, Base> {
public:
    using CLabelledObjectTypeInfo<Hash, Base>::CLabelledObjectTypeInfo;
    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount,
                                      std::uint32_t nFirst) override
    {
        return EnumeratePropertyList(GetMemoryAnimationDataProperties(), pOut, nCount, nFirst);
    }
    // Complete at creation.
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t&, bool&) override { return true; }
};

// A 3D shader render state: Initializer prepares the shader T's render
// state; both belong to the material render states.
template <class Initializer, class T, std::uint32_t Hash, std::uint32_t Reserved>
class CTemplate3DShaderRenderStateObjectTypeInfo final
    : public CLabelledObjectTypeInfo<Hash, kShaderRenderStateCategoryHash> {
public:
    using CLabelledObjectTypeInfo<Hash, kShaderRenderStateCategoryHash>::CLabelledObjectTypeInfo;
    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount,
                                      std::uint32_t nFirst) override
    {
        return EnumeratePropertyList(GetShaderRenderStateProperties(), pOut, nCount, nFirst);
    }
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t&, bool&) override { return true; }
};

} // namespace impl_vexa

// A labelled registrar: its static type info keeps the label of its first
// call and the empty description.
template <class TypeInfo>
bool RegisterLabelledType(CFrameworkContext* pContext, const char* pszLabel, void* /*pApplication*/)
{
    static TypeInfo s_info(pszLabel, "");
    return RegisterTypeInfo(pContext, s_info.GetTypeHash(), &s_info);
}

// The six animation-data types' registrars (model, camera, shape V1A, then
// the same three Memory), after the Animation/Data/"Camera" category and
// its FCurve type.
std::span<const TypeRegistrar> GetAnimationDataTypeRegistrars();
// The 49 shader render-state types' registrars.
std::span<const TypeRegistrar> GetShaderRenderStateTypeRegistrars();

} // namespace pelk
