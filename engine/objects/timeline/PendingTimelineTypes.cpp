// The 29 object types of the dope-sheet tracks and the sequence engine, in registration order.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/objects/ObjectTypeRegistrars.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the sequence engine builds the sequence manager and its variables and the dope-sheet tracks of
// every element kind. Until then each type answers its name, key and bases and refuses to make instances.
class CPendingTimelineObjectTypeInfo : public CListedObjectTypeInfo {
public:
    using CListedObjectTypeInfo::CListedObjectTypeInfo;
};

} // namespace

// The dope-sheet type infos: one class per element kind of a dope sheet,
// C + the element's name + DopeSheetObjectTypeInfo, and three for the
// records inside one (a sound sheet's active handles, a render-parts sheet's
// parts set, a toggle sheet's state set).
namespace impl_vexa {

#define GORV_DOPE_SHEET_TYPE_INFO(Class)                                                                     \
    class Class final : public CPendingTimelineObjectTypeInfo {                                              \
    public:                                                                                                  \
        using CPendingTimelineObjectTypeInfo::CPendingTimelineObjectTypeInfo;                                \
    };
GORV_DOPE_SHEET_TYPE_INFO(CEffectDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CSoundDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CSoundDopeSheetActiveHandlesObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CMotionSoundInvalidatorDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CRenderPartsDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CPartsSetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CCameraDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CModelDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CLightDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CPointLightDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CSpotLightDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CBulletDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CProgramDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CToggleStateSetDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CStateSetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CApplyAnimationDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CSimpleWindDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CPointWindDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CSpotWindDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CAreaWindDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CEnqPropertiesDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CUpdateAutomatonContextDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CAutomatonEntryPointDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CEmptyPlaceableDopeSheetObjectTypeInfo)
GORV_DOPE_SHEET_TYPE_INFO(CExForceDopeSheetObjectTypeInfo)
#undef GORV_DOPE_SHEET_TYPE_INFO

} // namespace impl_vexa

namespace {

using namespace impl_vexa;

// clang-format off
constexpr ListedType kTypes[] = {
    {"SequenceManager", 0xe283dc1cu, {0x796e0ee8u, 0u, 0u}, 1, 0x796e0ee8u, 0}, // Sequence::SequenceManager
    {"SequenceEngineCallback", 0x81dff790u, {0x796e0ee8u, 0u, 0u}, 1, 0x796e0ee8u, 1}, // Sequence::SequenceEngineCallback
    {"SequenceVariable", 0xa3a332e5u, {0x796e0ee8u, 0u, 0u}, 1, 0x796e0ee8u, 2}, // Sequence::SequenceVariable
    {"SequenceEmptyPlaceable", 0x65d9dbe1u, {0xf5cefbd6u, 0u, 0u}, 1, 0xf5cefbd6u, 0}, // 3D::Placeable::Sequence::SequenceEmptyPlaceable
};
// clang-format on

constexpr auto kSequenceRegistrars =
    MakeListedRegistrars<kTypes, std::size(kTypes), CPendingTimelineObjectTypeInfo>();

// The dope sheets, each with its own class (in the order of the rows).
// clang-format off
constexpr ListedType kDopeSheetTypes[] = {
    {"Effect", 0xa99dfa37u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 0}, // DopeSheet::Effect
    {"Sound", 0xd8004a77u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 1}, // DopeSheet::Sound
    {"ActiveHandles", 0xd6e52252u, {0xd8004a77u, 0u, 0u}, 1, 0x8c78eb48u, 2}, // DopeSheet::Sound::ActiveHandles
    {"MotionSoundInvalidator", 0xed0038d4u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 3}, // DopeSheet::MotionSoundInvalidator
    {"RenderParts", 0xf4c31252u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 4}, // DopeSheet::RenderParts
    {"PartsSet", 0xa880e514u, {0xf4c31252u, 0u, 0u}, 1, 0x8c78eb48u, 5}, // DopeSheet::RenderParts::PartsSet
    {"Camera", 0xadc35ba3u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 6}, // DopeSheet::Camera
    {"Model", 0x0fe035d1u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 7}, // DopeSheet::Model
    {"Light", 0x31826cbeu, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 8}, // DopeSheet::Light
    {"PointLight", 0xfd823542u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 9}, // DopeSheet::PointLight
    {"SpotLight", 0x6c02a2dcu, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 10}, // DopeSheet::SpotLight
    {"Bullet", 0xd255a3e6u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 11}, // DopeSheet::Bullet
    {"Program", 0x9d2dd2ecu, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 12}, // DopeSheet::Program
    {"ToggleStateSet", 0x35aeaa83u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 13}, // DopeSheet::ToggleStateSet
    {"StateSet", 0xed596432u, {0x35aeaa83u, 0u, 0u}, 1, 0x8c78eb48u, 14}, // DopeSheet::ToggleStateSet::StateSet
    {"ApplyAnimation", 0xcafc88f2u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 15}, // DopeSheet::ApplyAnimation
    {"SimpleWind", 0x451f220eu, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 16}, // DopeSheet::SimpleWind
    {"PointWind", 0x07e6e7a0u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 17}, // DopeSheet::PointWind
    {"SpotWind", 0xc72f2cbeu, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 18}, // DopeSheet::SpotWind
    {"AreaWind", 0xeb68b193u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 19}, // DopeSheet::AreaWind
    {"EnqProperties", 0xa14905a3u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 20}, // DopeSheet::EnqProperties
    {"UpdateAutomatonContext", 0x1715f560u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 21}, // DopeSheet::UpdateAutomatonContext
    {"AutomatonEntryPoint", 0x7920a3f6u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 22}, // DopeSheet::AutomatonEntryPoint
    {"EmptyPlaceable", 0x618f4254u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 23}, // DopeSheet::EmptyPlaceable
    {"ExForce", 0xf4ff90e0u, {0x8c78eb48u, 0u, 0u}, 1, 0x8c78eb48u, 24}, // DopeSheet::ExForce
};
// clang-format on

constexpr auto kDopeSheetRegistrars = MakeListedRegistrarsEach<
    kDopeSheetTypes, CEffectDopeSheetObjectTypeInfo, CSoundDopeSheetObjectTypeInfo,
    CSoundDopeSheetActiveHandlesObjectTypeInfo, CMotionSoundInvalidatorDopeSheetObjectTypeInfo,
    CRenderPartsDopeSheetObjectTypeInfo, CPartsSetObjectTypeInfo, CCameraDopeSheetObjectTypeInfo,
    CModelDopeSheetObjectTypeInfo, CLightDopeSheetObjectTypeInfo, CPointLightDopeSheetObjectTypeInfo,
    CSpotLightDopeSheetObjectTypeInfo, CBulletDopeSheetObjectTypeInfo, CProgramDopeSheetObjectTypeInfo,
    CToggleStateSetDopeSheetObjectTypeInfo, CStateSetObjectTypeInfo, CApplyAnimationDopeSheetObjectTypeInfo,
    CSimpleWindDopeSheetObjectTypeInfo, CPointWindDopeSheetObjectTypeInfo, CSpotWindDopeSheetObjectTypeInfo,
    CAreaWindDopeSheetObjectTypeInfo, CEnqPropertiesDopeSheetObjectTypeInfo,
    CUpdateAutomatonContextDopeSheetObjectTypeInfo, CAutomatonEntryPointDopeSheetObjectTypeInfo,
    CEmptyPlaceableDopeSheetObjectTypeInfo, CExForceDopeSheetObjectTypeInfo>();
static_assert(kDopeSheetRegistrars.size() == std::size(kDopeSheetTypes));

constexpr auto kRegistrars = JoinRegistrars(kSequenceRegistrars, kDopeSheetRegistrars);

} // namespace

std::span<const TypeRegistrar> GetTimelineTypeRegistrars()
{
    return kRegistrars;
}

} // namespace pelk
