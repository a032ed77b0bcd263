// The 33 object types of the sound objects and the sound world, in registration order.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/objects/ObjectTypeRegistrars.h"

#include <array>
#include <iterator>

namespace pelk {
namespace {

// pending: the sound world builds listeners, streams, banks, emitters, switches, occluders and motion-sound
// generators over the sound library. Until then each type answers its name, key and bases and refuses to
// make instances.
class CPendingSoundObjectTypeInfo final : public CListedObjectTypeInfo {
public:
    using CListedObjectTypeInfo::CListedObjectTypeInfo;
};

// clang-format off
constexpr ListedType kTypes[] = {
    {"GlobalConfiguration", 0xc8dfca2bu, {0xed59f938u, 0u, 0u}, 1, 0xed59f938u, 0}, // Sound::GlobalConfiguration
    {"Group", 0xcc7f4e57u, {0xed59f938u, 0u, 0u}, 1, 0x4ca889f3u, 0}, // Sound::Group
    {"Listener", 0x954b9f64u, {0xed59f938u, 0u, 0u}, 1, 0x4ca889f3u, 1}, // Sound::Listener
    {"FileStream", 0x8b3e96bcu, {0xed59f938u, 0u, 0u}, 1, 0x4ca889f3u, 2}, // Sound::FileStream
    {"MemoryStream", 0x274d8c97u, {0xed59f938u, 0u, 0u}, 1, 0x4ca889f3u, 3}, // Sound::MemoryStream
    {"Bank", 0x5a22481cu, {0xed59f938u, 0u, 0u}, 1, 0x4ca889f3u, 4}, // Sound::Bank
    {"Port", 0x53513477u, {0xed59f938u, 0u, 0u}, 1, 0x4ca889f3u, 5}, // Sound::Port
    {"ReverbPreset", 0x9d2baa27u, {0xed59f938u, 0u, 0u}, 1, 0x4ca889f3u, 6}, // Sound::ReverbPreset
    {"ReverbSetting", 0x5d1b7ab6u, {0xed59f938u, 0u, 0u}, 1, 0x4ca889f3u, 7}, // Sound::ReverbSetting
    {"AmbientSetting", 0x93b32a00u, {0xed59f938u, 0u, 0u}, 1, 0x4ca889f3u, 8}, // Sound::AmbientSetting
    {"StreamLayerSetting", 0x563d7a99u, {0xed59f938u, 0u, 0u}, 1, 0x4ca889f3u, 9}, // Sound::StreamLayerSetting
    {"SoundEffect", 0xbf58eea6u, {0xa0e72786u, 0u, 0u}, 1, 0xa0e72786u, 0}, // 3D::Placeable::Sound::SoundEffect
    {"ActiveHandles", 0x92a9682bu, {0xbf58eea6u, 0u, 0u}, 1, 0xa0e72786u, 1}, // 3D::Placeable::Sound::SoundEffect::ActiveHandles
    {"FileStream", 0xc2cb5182u, {0xa0e72786u, 0u, 0u}, 1, 0xa0e72786u, 2}, // 3D::Placeable::Sound::FileStream
    {"MemoryStream", 0x5a1c8a47u, {0xa0e72786u, 0u, 0u}, 1, 0xa0e72786u, 3}, // 3D::Placeable::Sound::MemoryStream
    {"SoundEmitterPoint", 0xd2f1778au, {0x4d636d79u, 0u, 0u}, 1, 0xa0e72786u, 4}, // 3D::Placeable::Collision::Point::SoundEmitterPoint
    {"SoundEmitterLine", 0x7ea0ced0u, {0x4ae7cabdu, 0u, 0u}, 1, 0xa0e72786u, 5}, // 3D::Placeable::Collision::Line::SoundEmitterLine
    {"SoundEmitterBox", 0x9cfb4e6au, {0x3db9b85eu, 0u, 0u}, 1, 0xa0e72786u, 6}, // 3D::Placeable::Collision::Box::SoundEmitterBox
    {"SoundEmitterPrism", 0x48e5fb2au, {0x0fde5768u, 0u, 0u}, 1, 0xa0e72786u, 7}, // 3D::Placeable::Collision::Prism::SoundEmitterPrism
    {"SoundSwitchBox", 0xf30ac4d6u, {0x3db9b85eu, 0u, 0u}, 1, 0xa0e72786u, 8}, // 3D::Placeable::Collision::Box::SoundSwitchBox
    {"SoundSwitchPrism", 0xa1a0d66au, {0x0fde5768u, 0u, 0u}, 1, 0xa0e72786u, 9}, // 3D::Placeable::Collision::Prism::SoundSwitchPrism
    {"SoundStreamEmitterPoint", 0x2feb1aaau, {0x4d636d79u, 0u, 0u}, 1, 0xa0e72786u, 10}, // 3D::Placeable::Collision::Point::SoundStreamEmitterPoint
    {"SoundStreamEmitterLine", 0x075f04b0u, {0x4ae7cabdu, 0u, 0u}, 1, 0xa0e72786u, 11}, // 3D::Placeable::Collision::Line::SoundStreamEmitterLine
    {"SoundStreamEmitterBox", 0x9398414au, {0x3db9b85eu, 0u, 0u}, 1, 0xa0e72786u, 12}, // 3D::Placeable::Collision::Box::SoundStreamEmitterBox
    {"SoundStreamEmitterPrism", 0x93b7d58au, {0x0fde5768u, 0u, 0u}, 1, 0xa0e72786u, 13}, // 3D::Placeable::Collision::Prism::SoundStreamEmitterPrism
    {"SoundOccluderBox", 0xa0df749bu, {0x3db9b85eu, 0u, 0u}, 1, 0x39d5c49eu, 0}, // 3D::Placeable::Collision::Box::SoundOccluderBox
    {"SoundOccluderPrism", 0x171eae6fu, {0x0fde5768u, 0u, 0u}, 1, 0x39d5c49eu, 1}, // 3D::Placeable::Collision::Prism::SoundOccluderPrism
    {"SoundPortalBox", 0x94ec3f8eu, {0x3db9b85eu, 0u, 0u}, 1, 0x39d5c49eu, 2}, // 3D::Placeable::Collision::Box::SoundPortalBox
    {"SoundGateBox", 0x7c80aa6du, {0x3db9b85eu, 0u, 0u}, 1, 0x39d5c49eu, 3}, // 3D::Placeable::Collision::Box::SoundGateBox
    {"SoundGatePrism", 0x6a5a4cc1u, {0x0fde5768u, 0u, 0u}, 1, 0x39d5c49eu, 4}, // 3D::Placeable::Collision::Prism::SoundGatePrism
    {"FootstepGenerator", 0x38b68188u, {0x72b46941u, 0u, 0u}, 1, 0x72b46941u, 0}, // MotionSound::Generator::FootstepGenerator
    {"SwingGenerator", 0x09754dd6u, {0x72b46941u, 0u, 0u}, 1, 0x72b46941u, 1}, // MotionSound::Generator::SwingGenerator
    {"ShakeGenerator", 0x5a49c4ceu, {0x72b46941u, 0u, 0u}, 1, 0x72b46941u, 2}, // MotionSound::Generator::ShakeGenerator
};
// clang-format on

constexpr auto kRegistrars = MakeListedRegistrars<kTypes, std::size(kTypes), CPendingSoundObjectTypeInfo>();

} // namespace

std::span<const TypeRegistrar> GetSoundTypeRegistrars()
{
    return kRegistrars;
}

} // namespace pelk
