// The 15 object types of the animation players and inverse kinematics, in registration order.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/objects/ObjectTypeRegistrars.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the animation players build the players, the inverse-kinematics controllers and the face data.
// Until then each type answers its name, key and bases and refuses to make instances.
class CPendingAnimationObjectTypeInfo final : public CListedObjectTypeInfo {
public:
    using CListedObjectTypeInfo::CListedObjectTypeInfo;
};

// clang-format off
constexpr ListedType kTypes[] = {
    {"FaceData", 0xc9e0817cu, {0x06e25663u, 0u, 0u}, 1, 0x06e25663u, 0}, // Animation::FaceData
    {"Default", 0x38067e62u, {0x982545c1u, 0xd7806262u, 0u}, 2, 0x982545c1u, 0}, // Animation::Util::Default
    {"SpecifiedFramePlayer", 0x5af35603u, {0x982545c1u, 0xd7806262u, 0u}, 2, 0x982545c1u, 1}, // Animation::Util::SpecifiedFramePlayer
    {"SequentialPlayer", 0x11a85121u, {0x982545c1u, 0xd7806262u, 0u}, 2, 0x982545c1u, 2}, // Animation::Util::SequentialPlayer
    {"MultiplePlayer", 0x42339570u, {0x982545c1u, 0xd7806262u, 0u}, 2, 0x982545c1u, 3}, // Animation::Util::MultiplePlayer
    {"BlendPlayer", 0x7bdd07f3u, {0x982545c1u, 0xd7806262u, 0u}, 2, 0x982545c1u, 4}, // Animation::Util::BlendPlayer
    {"FootStamp", 0xe3d885d6u, {0x982545c1u, 0u, 0u}, 1, 0x982545c1u, 5}, // Animation::Util::FootStamp
    {"LinkTree", 0x8dec7869u, {0x982545c1u, 0u, 0u}, 1, 0x982545c1u, 6}, // Animation::Util::LinkTree
    {"GeneralFBIKController", 0x1d409063u, {0x982545c1u, 0u, 0u}, 1, 0x982545c1u, 7}, // Animation::Util::GeneralFBIKController
    {"FullbodyIK", 0xcaa058eeu, {0x982545c1u, 0xd7806262u, 0u}, 2, 0x982545c1u, 8}, // Animation::Util::FullbodyIK
    {"Face", 0x95f450a4u, {0x982545c1u, 0xd7806262u, 0u}, 2, 0x982545c1u, 9}, // Animation::Util::Face
    {"Script", 0x5b946a36u, {0x982545c1u, 0xd7806262u, 0u}, 2, 0x982545c1u, 10}, // Animation::Util::Script
    {"UniformlyAccelerated", 0xc1908e7bu, {0x982545c1u, 0xd7806262u, 0u}, 2, 0x982545c1u, 11}, // Animation::Util::UniformlyAccelerated
    {"AnimationParams", 0x788acccbu, {0x982545c1u, 0u, 0u}, 1, 0x982545c1u, 12}, // Animation::Util::AnimationParams
    {"Visualizer", 0xa914270fu, {0xaed6e751u, 0u, 0u}, 1, 0x31c3a540u, 1}, // Animation::RTRig::Visualizer
};
// clang-format on

constexpr auto kRegistrars =
    MakeListedRegistrars<kTypes, std::size(kTypes), CPendingAnimationObjectTypeInfo>();

} // namespace

std::span<const TypeRegistrar> GetAnimationTypeRegistrars()
{
    return kRegistrars;
}

} // namespace pelk
