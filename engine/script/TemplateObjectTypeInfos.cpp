#include "engine/script/TemplateObjectTypeInfos.h"

namespace pelk {
namespace {

const PropertyDescriptor kV1AProperties[] = {
    {0x05000001u, kV1AFileResourceHashProperty, "V1AFileResourceHash", ""},
    {0x05000001u, kOptionFlagProperty, "OptionFlag", ""},
};

// "ByteCode": bytes, the count given by the parameter.
const PropertyDescriptor kMemoryProperties[] = {
    {0x01000000u, kByteCodeProperty, "ByteCode", ""},
    {0x05000001u, kResourceTypeProperty, "ResourceType", ""},
    {0x05000001u, kOptionFlagProperty, "OptionFlag", ""},
};

const PropertyDescriptor kShaderRenderStateProperties[] = {
    {0x05000001u, kV1SFileResourceHashProperty, "V1SFileResourceHash", ""},
    {0x05000000u, kShaderRenderStateObjectHashProperty, "VEXA3DShaderRenderStateObjectHash", ""},
};

using namespace impl_vexa;

const TypeRegistrar kAnimationDataRegistrars[] = {
    {kAnimationDataCameraCategoryHash, 1,
     &RegisterLabelledType<CTemplateV1AAnimationDataObjectTypeInfo<CV1AModelAnimationDataObject, 0x34f2ec8bu,
                                                                   kAnimationDataModelCategoryHash>>,
     "V1A"},
    {kAnimationDataCameraCategoryHash, 2,
     &RegisterLabelledType<CTemplateV1AAnimationDataObjectTypeInfo<CV1ACameraAnimationDataObject, 0x3b6f1dabu,
                                                                   kAnimationDataCameraCategoryHash>>,
     "V1A"},
    {kAnimationDataCameraCategoryHash, 3,
     &RegisterLabelledType<CTemplateV1AAnimationDataObjectTypeInfo<CV1AShapeAnimationDataObject, 0x8c84e003u,
                                                                   kAnimationDataShapeCategoryHash>>,
     "V1A"},
    {kAnimationDataCameraCategoryHash, 4,
     &RegisterLabelledType<CTemplateMemoryAnimationDataObjectTypeInfo<
         CV1AModelAnimationDataObject, 0x83edb443u, kAnimationDataModelCategoryHash>>,
     "Memory"},
    {kAnimationDataCameraCategoryHash, 5,
     &RegisterLabelledType<CTemplateMemoryAnimationDataObjectTypeInfo<
         CV1ACameraAnimationDataObject, 0xcbcd4cf3u, kAnimationDataCameraCategoryHash>>,
     "Memory"},
    {kAnimationDataCameraCategoryHash, 6,
     &RegisterLabelledType<CTemplateMemoryAnimationDataObjectTypeInfo<
         CV1AShapeAnimationDataObject, 0xdb7fa7bbu, kAnimationDataShapeCategoryHash>>,
     "Memory"},
};

} // namespace

std::span<const PropertyDescriptor> GetV1AAnimationDataProperties()
{
    return kV1AProperties;
}

std::span<const PropertyDescriptor> GetMemoryAnimationDataProperties()
{
    return kMemoryProperties;
}

std::span<const PropertyDescriptor> GetShaderRenderStateProperties()
{
    return kShaderRenderStateProperties;
}

std::uint32_t EnumeratePropertyList(std::span<const PropertyDescriptor> list, PropertyDescriptor* pOut,
                                    std::uint32_t nCount, std::uint32_t nFirst)
{
    std::uint32_t nWritten = 0;
    while (nWritten < nCount && std::size_t{nFirst} + nWritten < list.size()) {
        pOut[nWritten] = list[nFirst + nWritten];
        ++nWritten;
    }
    return nWritten;
}

std::span<const TypeRegistrar> GetAnimationDataTypeRegistrars()
{
    return kAnimationDataRegistrars;
}

} // namespace pelk
