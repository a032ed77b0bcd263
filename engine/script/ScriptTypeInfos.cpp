#include "engine/script/ScriptTypeInfos.h"

#include "engine/script/GraphFileTypeInfos.h"
#include "engine/script/CodeObjects.h"
#include "engine/script/HostFunctionTable.h"
#include "engine/script/TemplateObjectTypeInfos.h"

// Each named type is its own class over its category type info, fixing its
// name; its registrar owns its one static instance.
#define GORV_SCRIPT_NAMED_TYPE(Class, name, hash, base)                                                      \
    class Class final : public ::pelk::CNullTypeInfo<hash, base, 0, 0> {                                     \
    public:                                                                                                  \
        Class() : ::pelk::CNullTypeInfo<hash, base, 0, 0>(name) {}                                           \
    };

namespace pelk::script::en_typeinfo::dbg {
GORV_SCRIPT_NAMED_TYPE(CTraceId, "pelk::dbg::enum::TraceId", 0x531b86b6u, 0x4be86013u)
} // namespace pelk::script::en_typeinfo::dbg

namespace pelk::script::en_typeinfo::base {
GORV_SCRIPT_NAMED_TYPE(CParameterType, "pelk::base::enum::ParameterTypeId", 0xa7fae434u, 0x4be86013u)
GORV_SCRIPT_NAMED_TYPE(CScriptParameterType, "pelk::base::enum::ScriptParameterTypeId", 0x3b2b64dfu,
                       0x4be86013u)
GORV_SCRIPT_NAMED_TYPE(CHandleType, "pelk::base::enum::HandleTypeId", 0x9907e46fu, 0x4be86013u)
} // namespace pelk::script::en_typeinfo::base

namespace pelk::script::en_typeinfo::math {
GORV_SCRIPT_NAMED_TYPE(CRoundType, "pelk::math::enum::RoundTypeId", 0xfd0a0ce6u, 0x4be86013u)
GORV_SCRIPT_NAMED_TYPE(CTrigonometryType, "pelk::math::enum::TrigonometryTypeId", 0x9b7e350du, 0x4be86013u)
GORV_SCRIPT_NAMED_TYPE(CDotType, "pelk::math::enum::DotTypeId", 0xbc0112cbu, 0x4be86013u)
GORV_SCRIPT_NAMED_TYPE(CScalarBasicOperationType, "pelk::math::enum::ScalarBasicOperationTypeId", 0x23c5e123u,
                       0x4be86013u)
GORV_SCRIPT_NAMED_TYPE(CBasicOperationType, "pelk::math::enum::BasicOperationTypeId", 0x71e68757u,
                       0x4be86013u)
GORV_SCRIPT_NAMED_TYPE(CScaleOperationType, "pelk::math::enum::ScaleOperationTypeId", 0x4038e8fbu,
                       0x4be86013u)
GORV_SCRIPT_NAMED_TYPE(CFCurveExtrapolation, "pelk::math::enum::FCurveExtrapolationId", 0x0a75eabfu,
                       0x4be86013u)
GORV_SCRIPT_NAMED_TYPE(CFCurveSegmentKind, "pelk::math::enum::FCurveSegmentKindId", 0xd0cc6b90u, 0x4be86013u)
GORV_SCRIPT_NAMED_TYPE(CFCurveTemplate, "pelk::math::enum::FCurveTemplateId", 0x47b09627u, 0x4be86013u)
} // namespace pelk::script::en_typeinfo::math

namespace pelk::impl_vexa::script::en_typeinfo::ui {
GORV_SCRIPT_NAMED_TYPE(CIsPushPadKey, "pelk::ui::enum::IsPushPadKey", 0x29293805u, 0x4be86013u)
GORV_SCRIPT_NAMED_TYPE(CIsPushPadKeyOneShot, "pelk::ui::enum::IsPushPadKeyOneShot", 0xef7d3da5u, 0x4be86013u)
GORV_SCRIPT_NAMED_TYPE(CKeyboardKeyType, "pelk::ui::enum::KeyboardKeyType", 0x389b9da3u, 0x4be86013u)
} // namespace pelk::impl_vexa::script::en_typeinfo::ui

namespace pelk::impl_vexa::script::en_typeinfo::shader {
GORV_SCRIPT_NAMED_TYPE(CTextureUsage, "pelk::shader::enum::TextureUsage", 0x6ee0f60cu, 0x4be86013u)
} // namespace pelk::impl_vexa::script::en_typeinfo::shader

namespace pelk::impl_vexa::script::en_typeinfo::placeable {
GORV_SCRIPT_NAMED_TYPE(CEffectAttachmentId, "pelk::placeable::enum::EffectAttachmentId", 0xe45674cfu,
                       0x4be86013u)
GORV_SCRIPT_NAMED_TYPE(CAnimationTextureCycle, "pelk::placeable::enum::AnimationTextureCycle", 0x42ecea2du,
                       0x4be86013u)
} // namespace pelk::impl_vexa::script::en_typeinfo::placeable

namespace pelk::script::st_typeinfo::math {
GORV_SCRIPT_NAMED_TYPE(CIntegerArray, "pelk::math::composition::IntegerArray", 0x693d7b37u, 0xc4e04527u)
GORV_SCRIPT_NAMED_TYPE(CBooleanArray, "pelk::math::composition::BooleanArray", 0xe3db0da1u, 0xc4e04527u)
GORV_SCRIPT_NAMED_TYPE(CDecimalArray, "pelk::math::composition::DecimalArray", 0x5ef17c4au, 0xc4e04527u)
GORV_SCRIPT_NAMED_TYPE(CFCurveKeyStandardData, "pelk::math::composition::FCurveKeyStandardData", 0x4ab25a6fu,
                       0xc4e04527u)
GORV_SCRIPT_NAMED_TYPE(CFCurveStandard, "pelk::math::composition::FCurveStandard", 0x4d942c8cu, 0xc4e04527u)
} // namespace pelk::script::st_typeinfo::math

namespace pelk::script::in_typeinfo {
GORV_SCRIPT_NAMED_TYPE(CAssert, "zud::debug::assert", 0x103608f0u, 0xfe2742edu)
GORV_SCRIPT_NAMED_TYPE(CDumpCallstack, "zud::debug::dump_callstack", 0xfdfebab7u, 0xfe2742edu)
GORV_SCRIPT_NAMED_TYPE(CPrintInteger, "zud::debug::print_integer", 0x58bab6e2u, 0xfe2742edu)
GORV_SCRIPT_NAMED_TYPE(CPrintBoolean, "zud::debug::print_boolean", 0x21060e4cu, 0xfe2742edu)
GORV_SCRIPT_NAMED_TYPE(CPrintDecimal, "zud::debug::print_decimal", 0xfce83975u, 0xfe2742edu)
GORV_SCRIPT_NAMED_TYPE(CPrintString, "zud::debug::print_string", 0xe0808d73u, 0xfe2742edu)
} // namespace pelk::script::in_typeinfo

namespace pelk::impl_vexa::script::in_typeinfo {
GORV_SCRIPT_NAMED_TYPE(CUpdateObjectWithScript, "zud::from_pelkhost::UpdateObjectWithScript", 0x1236e8e6u,
                       0xfe2742edu)
GORV_SCRIPT_NAMED_TYPE(CUpdateWithScript, "zud::from_pelkhost::UpdateWithScript", 0x6af665a5u, 0xfe2742edu)
GORV_SCRIPT_NAMED_TYPE(CEvaluateScript, "zud::from_pelkhost::EvaluateScript", 0xc18063bbu, 0xfe2742edu)
GORV_SCRIPT_NAMED_TYPE(C2DRenderScript, "zud::from_pelkhost::Render2DScript", 0x7a7c734cu, 0xfe2742edu)
} // namespace pelk::impl_vexa::script::in_typeinfo

#undef GORV_SCRIPT_NAMED_TYPE

namespace pelk {
namespace {

template <class TypeInfo>
bool RegisterNamedType(CFrameworkContext* pContext, const char* /*pszLabel*/, void* /*pApplication*/)
{
    static TypeInfo s_info;
    return RegisterTypeInfo(pContext, s_info.GetTypeHash(), &s_info);
}

const ScriptNamedType kNamedTypes[] = {
    {"pelk::dbg::enum::TraceId", 0x531b86b6u, 0x4be86013u},
    {"pelk::base::enum::ParameterTypeId", 0xa7fae434u, 0x4be86013u},
    {"pelk::base::enum::ScriptParameterTypeId", 0x3b2b64dfu, 0x4be86013u},
    {"pelk::base::enum::HandleTypeId", 0x9907e46fu, 0x4be86013u},
    {"pelk::math::enum::RoundTypeId", 0xfd0a0ce6u, 0x4be86013u},
    {"pelk::math::enum::TrigonometryTypeId", 0x9b7e350du, 0x4be86013u},
    {"pelk::math::enum::DotTypeId", 0xbc0112cbu, 0x4be86013u},
    {"pelk::math::enum::ScalarBasicOperationTypeId", 0x23c5e123u, 0x4be86013u},
    {"pelk::math::enum::BasicOperationTypeId", 0x71e68757u, 0x4be86013u},
    {"pelk::math::enum::ScaleOperationTypeId", 0x4038e8fbu, 0x4be86013u},
    {"pelk::math::enum::FCurveExtrapolationId", 0x0a75eabfu, 0x4be86013u},
    {"pelk::math::enum::FCurveSegmentKindId", 0xd0cc6b90u, 0x4be86013u},
    {"pelk::math::enum::FCurveTemplateId", 0x47b09627u, 0x4be86013u},
    {"pelk::ui::enum::IsPushPadKey", 0x29293805u, 0x4be86013u},
    {"pelk::ui::enum::IsPushPadKeyOneShot", 0xef7d3da5u, 0x4be86013u},
    {"pelk::ui::enum::KeyboardKeyType", 0x389b9da3u, 0x4be86013u},
    {"pelk::shader::enum::TextureUsage", 0x6ee0f60cu, 0x4be86013u},
    {"pelk::placeable::enum::EffectAttachmentId", 0xe45674cfu, 0x4be86013u},
    {"pelk::placeable::enum::AnimationTextureCycle", 0x42ecea2du, 0x4be86013u},
    {"pelk::math::composition::IntegerArray", 0x693d7b37u, 0xc4e04527u},
    {"pelk::math::composition::BooleanArray", 0xe3db0da1u, 0xc4e04527u},
    {"pelk::math::composition::DecimalArray", 0x5ef17c4au, 0xc4e04527u},
    {"pelk::math::composition::FCurveKeyStandardData", 0x4ab25a6fu, 0xc4e04527u},
    {"pelk::math::composition::FCurveStandard", 0x4d942c8cu, 0xc4e04527u},
    {"zud::debug::assert", 0x103608f0u, 0xfe2742edu},
    {"zud::debug::dump_callstack", 0xfdfebab7u, 0xfe2742edu},
    {"zud::debug::print_integer", 0x58bab6e2u, 0xfe2742edu},
    {"zud::debug::print_boolean", 0x21060e4cu, 0xfe2742edu},
    {"zud::debug::print_decimal", 0xfce83975u, 0xfe2742edu},
    {"zud::debug::print_string", 0xe0808d73u, 0xfe2742edu},
    {"zud::from_pelkhost::UpdateObjectWithScript", 0x1236e8e6u, 0xfe2742edu},
    {"zud::from_pelkhost::UpdateWithScript", 0x6af665a5u, 0xfe2742edu},
    {"zud::from_pelkhost::EvaluateScript", 0xc18063bbu, 0xfe2742edu},
    {"zud::from_pelkhost::Render2DScript", 0x7a7c734cu, 0xfe2742edu},
};

constexpr std::uint32_t kResourceSystemCategoryHash = 0x6961f4a5u;
constexpr std::uint32_t kScriptCategoryHash = 0x059adff2u;

bool RegisterCodeType(CFrameworkContext* pContext, const char*, void*)
{
    IObjectTypeInfo* const pInfo = script::GetCodeTypeInfo();
    return RegisterTypeInfo(pContext, pInfo->GetTypeHash(), pInfo);
}

const TypeRegistrar kRegistrars[] = {
    // After "NameDatabaseFile" and "ObjectDatabaseFile" of the framework.
    {kResourceSystemCategoryHash, 2, &RegisterTaskGraphFileType, nullptr},
    {kResourceSystemCategoryHash, 3, &RegisterRenderGraphFileType, nullptr},
    {kScriptCategoryHash, 0, &RegisterCodeType, nullptr},
    {kScriptEnumCategoryHash, 0, &RegisterNamedType<pelk::script::en_typeinfo::dbg::CTraceId>, nullptr},
    {kScriptEnumCategoryHash, 1, &RegisterNamedType<pelk::script::en_typeinfo::base::CParameterType>,
     nullptr},
    {kScriptEnumCategoryHash, 2, &RegisterNamedType<pelk::script::en_typeinfo::base::CScriptParameterType>,
     nullptr},
    {kScriptEnumCategoryHash, 3, &RegisterNamedType<pelk::script::en_typeinfo::base::CHandleType>, nullptr},
    {kScriptEnumCategoryHash, 4, &RegisterNamedType<pelk::script::en_typeinfo::math::CRoundType>, nullptr},
    {kScriptEnumCategoryHash, 5, &RegisterNamedType<pelk::script::en_typeinfo::math::CTrigonometryType>,
     nullptr},
    {kScriptEnumCategoryHash, 6, &RegisterNamedType<pelk::script::en_typeinfo::math::CDotType>, nullptr},
    {kScriptEnumCategoryHash, 7,
     &RegisterNamedType<pelk::script::en_typeinfo::math::CScalarBasicOperationType>, nullptr},
    {kScriptEnumCategoryHash, 8, &RegisterNamedType<pelk::script::en_typeinfo::math::CBasicOperationType>,
     nullptr},
    {kScriptEnumCategoryHash, 9, &RegisterNamedType<pelk::script::en_typeinfo::math::CScaleOperationType>,
     nullptr},
    {kScriptEnumCategoryHash, 10, &RegisterNamedType<pelk::script::en_typeinfo::math::CFCurveExtrapolation>,
     nullptr},
    {kScriptEnumCategoryHash, 11, &RegisterNamedType<pelk::script::en_typeinfo::math::CFCurveSegmentKind>,
     nullptr},
    {kScriptEnumCategoryHash, 12, &RegisterNamedType<pelk::script::en_typeinfo::math::CFCurveTemplate>,
     nullptr},
    {kScriptEnumCategoryHash, 13, &RegisterNamedType<pelk::impl_vexa::script::en_typeinfo::ui::CIsPushPadKey>,
     nullptr},
    {kScriptEnumCategoryHash, 14,
     &RegisterNamedType<pelk::impl_vexa::script::en_typeinfo::ui::CIsPushPadKeyOneShot>, nullptr},
    {kScriptEnumCategoryHash, 15,
     &RegisterNamedType<pelk::impl_vexa::script::en_typeinfo::ui::CKeyboardKeyType>, nullptr},
    {kScriptEnumCategoryHash, 16,
     &RegisterNamedType<pelk::impl_vexa::script::en_typeinfo::shader::CTextureUsage>, nullptr},
    {kScriptEnumCategoryHash, 17,
     &RegisterNamedType<pelk::impl_vexa::script::en_typeinfo::placeable::CEffectAttachmentId>, nullptr},
    {kScriptEnumCategoryHash, 18,
     &RegisterNamedType<pelk::impl_vexa::script::en_typeinfo::placeable::CAnimationTextureCycle>, nullptr},
    {kScriptStructCategoryHash, 0, &RegisterNamedType<pelk::script::st_typeinfo::math::CIntegerArray>,
     nullptr},
    {kScriptStructCategoryHash, 1, &RegisterNamedType<pelk::script::st_typeinfo::math::CBooleanArray>,
     nullptr},
    {kScriptStructCategoryHash, 2, &RegisterNamedType<pelk::script::st_typeinfo::math::CDecimalArray>,
     nullptr},
    {kScriptStructCategoryHash, 3,
     &RegisterNamedType<pelk::script::st_typeinfo::math::CFCurveKeyStandardData>, nullptr},
    {kScriptStructCategoryHash, 4, &RegisterNamedType<pelk::script::st_typeinfo::math::CFCurveStandard>,
     nullptr},
    {kScriptIntrinsicCategoryHash, 0, &RegisterNamedType<pelk::script::in_typeinfo::CAssert>, nullptr},
    {kScriptIntrinsicCategoryHash, 1, &RegisterNamedType<pelk::script::in_typeinfo::CDumpCallstack>, nullptr},
    {kScriptIntrinsicCategoryHash, 2, &RegisterNamedType<pelk::script::in_typeinfo::CPrintInteger>, nullptr},
    {kScriptIntrinsicCategoryHash, 3, &RegisterNamedType<pelk::script::in_typeinfo::CPrintBoolean>, nullptr},
    {kScriptIntrinsicCategoryHash, 4, &RegisterNamedType<pelk::script::in_typeinfo::CPrintDecimal>, nullptr},
    {kScriptIntrinsicCategoryHash, 5, &RegisterNamedType<pelk::script::in_typeinfo::CPrintString>, nullptr},
    {kScriptIntrinsicCategoryHash, 6,
     &RegisterNamedType<pelk::impl_vexa::script::in_typeinfo::CUpdateObjectWithScript>, nullptr},
    {kScriptIntrinsicCategoryHash, 7,
     &RegisterNamedType<pelk::impl_vexa::script::in_typeinfo::CUpdateWithScript>, nullptr},
    {kScriptIntrinsicCategoryHash, 8,
     &RegisterNamedType<pelk::impl_vexa::script::in_typeinfo::CEvaluateScript>, nullptr},
    {kScriptIntrinsicCategoryHash, 9,
     &RegisterNamedType<pelk::impl_vexa::script::in_typeinfo::C2DRenderScript>, nullptr},
};

} // namespace

std::span<const ScriptNamedType> GetScriptNamedTypes()
{
    return kNamedTypes;
}

std::span<const TypeRegistrar> GetScriptTypeRegistrars()
{
    return kRegistrars;
}

bool InstallScriptTypeRegistrars()
{
    if (InstallTypeRegistrars(kRegistrars) && InstallTypeRegistrars(GetAnimationDataTypeRegistrars()) &&
        InstallTypeRegistrars(GetShaderRenderStateTypeRegistrars()) && InstallHostFunctionRegistrars())
        return true;
    RemoveScriptTypeRegistrars();
    return false;
}

void RemoveScriptTypeRegistrars()
{
    RemoveTypeRegistrars(kRegistrars);
    RemoveTypeRegistrars(GetAnimationDataTypeRegistrars());
    RemoveTypeRegistrars(GetShaderRenderStateTypeRegistrars());
    RemoveHostFunctionRegistrars();
}

} // namespace pelk
