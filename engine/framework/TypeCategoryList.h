#pragma once
// The 106 category types of the type tree, in registration order:
//   X(path, key, base 0, base 1, concrete types registered after it)
// The key and the bases are the fixed numbers the data files and the type
// tests use; where a path holds a renamed component the key is not the name
// hash of the printed path, so the keys are never computed. A base of 0 is
// no base. The last column counts the concrete types of every kind that are
// registered right after the category and before the next one.

#define GORV_TYPE_CATEGORIES(X)                                                                    \
    X("TypeInfo", 0xeaa73d68u, 0u, 0u, 0)                                                          \
    X("TypeInfo::Resource", 0x286ad296u, 0xeaa73d68u, 0u, 0)                                       \
    X("TypeInfo::Object", 0x6eddb107u, 0xeaa73d68u, 0u, 0)                                         \
    X("TypeInfo::TaskNode", 0x8bafd56fu, 0xeaa73d68u, 0u, 0)                                       \
    X("TypeInfo::RenderNode", 0x25cb51c0u, 0xeaa73d68u, 0u, 0)                                     \
    X("TypeInfo::Resource::Debug", 0x1ff06083u, 0x286ad296u, 0u, 0)                                \
    X("TypeInfo::Object::Debug", 0xdc57d634u, 0x6eddb107u, 0u, 0)                                  \
    X("TypeInfo::TaskNode::Debug", 0x8335635cu, 0x8bafd56fu, 0u, 0)                                \
    X("TypeInfo::RenderNode::Debug", 0x5225186du, 0x25cb51c0u, 0u, 0)                              \
    X("TypeInfo::Object::Render", 0xcdaa4e3du, 0x6eddb107u, 0u, 0)                                 \
    X("TypeInfo::Object::Render::View", 0x0996edc2u, 0xcdaa4e3du, 0u, 0)                           \
    X("TypeInfo::Object::Param", 0x0a0f16bau, 0x6eddb107u, 0u, 2)                                  \
    X("TypeInfo::Object::Map", 0xdca937cbu, 0x6eddb107u, 0u, 1)                                    \
    X("TypeInfo::TaskNode::System", 0xcca6f77eu, 0x8bafd56fu, 0u, 3)                               \
    X("TypeInfo::Resource::System", 0x6961f4a5u, 0x286ad296u, 0u, 4)                               \
    X("TypeInfo::Resource::General", 0xa4cc7a4eu, 0x286ad296u, 0u, 2)                              \
    X("TypeInfo::Resource::VEXA::OIDBindTable", 0xf02f31abu, 0x61f67564u, 0u, 2)                   \
    X("TypeInfo::Resource::VEXA::OIDBindTableEx", 0x5655463eu, 0x61f67564u, 0u, 2)                 \
    X("TypeInfo::Resource::VEXA::TextureBindTable", 0x506db77au, 0x61f67564u, 0u, 3)               \
    X("TypeInfo::Resource::VEXA::PartsModelGroupBindTable", 0xecaffe9fu, 0x61f67564u, 0u, 2)       \
    X("TypeInfo::Resource::VEXA::MaterialGroupBindTable", 0x87b8551du, 0x61f67564u, 0u, 2)         \
    X("TypeInfo::Resource::VEXA", 0x61f67564u, 0x286ad296u, 0u, 16)                                \
    X("TypeInfo::Resource::VEXA::Sound", 0x44c3fc95u, 0x61f67564u, 0u, 4)                          \
    X("TypeInfo::Resource::VEXA::Sound2", 0xd8e6b4c7u, 0x61f67564u, 0u, 17)                        \
    X("TypeInfo::Object::System", 0x60040ad6u, 0x6eddb107u, 0u, 3)                                 \
    X("TypeInfo::Object::Container", 0x6bfb9506u, 0x6eddb107u, 0u, 0)                              \
    X("TypeInfo::Object::Container::List", 0x3a683488u, 0x6bfb9506u, 0u, 3)                        \
    X("TypeInfo::Object::Render::State", 0x772ed4ecu, 0xcdaa4e3du, 0u, 9)                          \
    X("TypeInfo::Object::Render::State::3D", 0x313b08dbu, 0x772ed4ecu, 0u, 2)                      \
    X("TypeInfo::Object::Render::State::3D::Shader", 0xadc31eb6u, 0x313b08dbu, 0u, 31)             \
    X("TypeInfo::Object::Render::State::2D", 0xca62491au, 0x772ed4ecu, 0u, 19)                     \
    X("TypeInfo::Object::3D", 0x0e63fcf8u, 0x6eddb107u, 0u, 2)                                     \
    X("TypeInfo::Object::3D::Placeable", 0x3390f7d7u, 0x0e63fcf8u, 0u, 0)                          \
    X("TypeInfo::Object::3D::Placeable::Chain", 0x6ff0b438u, 0x3390f7d7u, 0u, 11)                  \
    X("TypeInfo::Object::Sprite", 0xda910fecu, 0x6eddb107u, 0u, 0)                                 \
    X("TypeInfo::Object::ScreenLayout", 0xb8b34c9du, 0x6eddb107u, 0u, 0)                           \
    X("TypeInfo::Object::3D::Placeable::ScreenLayoutEditPaneBase", 0x7e4788feu, 0x3390f7d7u, 0u, 0) \
    X("TypeInfo::Object::3D::Placeable::StaticScreenLayoutBase", 0xbc112422u, 0x3390f7d7u, 0u, 11) \
    X("TypeInfo::Object::3D::Placeable::Model", 0xc5cdd5e0u, 0x3390f7d7u, 0u, 20)                  \
    X("TypeInfo::Object::3D::Placeable::Effect", 0x08a6f746u, 0x3390f7d7u, 0u, 1)                  \
    X("TypeInfo::Object::3D::Displayset", 0x1eac5978u, 0x0e63fcf8u, 0u, 19)                        \
    X("TypeInfo::Object::3D::DisplaysetFactory", 0x8c62228eu, 0x0e63fcf8u, 0u, 2)                  \
    X("TypeInfo::Object::3D::Placeable::Camera", 0xcf25c2b2u, 0x3390f7d7u, 0u, 5)                  \
    X("TypeInfo::Object::3D::Fog", 0x4fbbe39au, 0x0e63fcf8u, 0u, 4)                                \
    X("TypeInfo::Object::3D::Placeable::Light", 0x4c70ce4du, 0x3390f7d7u, 0u, 5)                   \
    X("TypeInfo::Object::3D::Placeable::Terrain", 0x94b20bacu, 0x3390f7d7u, 0u, 20)                \
    X("TypeInfo::Object::3D::Placeable::Nature", 0x35ae55f0u, 0x3390f7d7u, 0u, 19)                 \
    X("TypeInfo::Object::3D::Placeable::Wind", 0xa79d582fu, 0x3390f7d7u, 0u, 9)                    \
    X("TypeInfo::Object::3D::StageSettingParam", 0x30b51abdu, 0x0e63fcf8u, 0u, 17)                 \
    X("TypeInfo::Object::Navigation", 0x5862dd7bu, 0x6eddb107u, 0u, 8)                             \
    X("TypeInfo::Object::Navigation::CategoryName", 0xe5b19684u, 0x5862dd7bu, 0u, 0)               \
    X("TypeInfo::Object::3D::Placeable::Waypoint", 0x171a9056u, 0x3390f7d7u, 0u, 4)                \
    X("TypeInfo::Object::3D::RayTrace", 0x3c03f4d3u, 0x0e63fcf8u, 0u, 5)                           \
    X("TypeInfo::Object::Sequence", 0x796e0ee8u, 0x6eddb107u, 0u, 3)                               \
    X("TypeInfo::Object::3D::Placeable::Sequence", 0xf5cefbd6u, 0x3390f7d7u, 0u, 9)                \
    X("TypeInfo::Object::TivorUtil", 0xe042d870u, 0x6eddb107u, 0u, 15)                             \
    X("TypeInfo::Object::2D", 0x26c22699u, 0x6eddb107u, 0u, 0)                                     \
    X("TypeInfo::Object::UserInterface", 0x20de8139u, 0x6eddb107u, 0u, 1)                          \
    X("TypeInfo::Object::Video", 0xa21b170cu, 0x6eddb107u, 0u, 0)                                  \
    X("TypeInfo::Object::Video::Streamset", 0x866465ceu, 0xa21b170cu, 0u, 1)                       \
    X("TypeInfo::Object::Render::Texture", 0xb672faa2u, 0xcdaa4e3du, 0u, 0)                        \
    X("TypeInfo::Object::Render::Texture::RenderTarget", 0x5058fd9bu, 0xb672faa2u, 0u, 15)         \
    X("TypeInfo::Object::Sound", 0xed59f938u, 0x6eddb107u, 0u, 1)                                  \
    X("TypeInfo::Object::Sound::ProgName", 0x4ca889f3u, 0xed59f938u, 0u, 10)                       \
    X("TypeInfo::Object::Sound::FieldCondition", 0x3a5bf2b7u, 0xed59f938u, 0u, 0)                  \
    X("TypeInfo::Object::3D::Placeable::Sound", 0xa0e72786u, 0x3390f7d7u, 0u, 14)                  \
    X("TypeInfo::Object::Sound::OccluderGroup", 0x39d5c49eu, 0xed59f938u, 0u, 5)                   \
    X("TypeInfo::Object::MotionSound", 0xadcf42ceu, 0x6eddb107u, 0u, 0)                            \
    X("TypeInfo::Object::MotionSound::Generator", 0x72b46941u, 0xadcf42ceu, 0u, 9)                 \
    X("TypeInfo::Object::Behavior", 0xb79204f9u, 0x6eddb107u, 0u, 0)                               \
    X("TypeInfo::Object::AI", 0xf83a81afu, 0x6eddb107u, 0u, 0)                                     \
    X("TypeInfo::Object::AI::BehaviorTree", 0xd0d2419fu, 0xf83a81afu, 0u, 2)                       \
    X("TypeInfo::Object::Animation", 0x06e25663u, 0x6eddb107u, 0u, 1)                              \
    X("TypeInfo::Object::Animation::Data", 0xe102e299u, 0x06e25663u, 0u, 0)                        \
    X("TypeInfo::Object::Animation::Data::Model", 0xd7806262u, 0xe102e299u, 0u, 0)                 \
    X("TypeInfo::Object::Animation::Data::Shape", 0x2f1255dau, 0xe102e299u, 0u, 0)                 \
    X("TypeInfo::Object::Animation::Data::Camera", 0xea9062b4u, 0xe102e299u, 0u, 7)                \
    X("TypeInfo::Object::Animation::Util", 0x982545c1u, 0x06e25663u, 0u, 16)                       \
    X("TypeInfo::Object::Animation::RTRig", 0xaed6e751u, 0x06e25663u, 0u, 0)                       \
    X("TypeInfo::Object::Animation::RTRig::NativeFunction", 0x31c3a540u, 0xaed6e751u, 0u, 2)       \
    X("TypeInfo::Object::Physics", 0x4aaa9100u, 0x6eddb107u, 0u, 3)                                \
    X("TypeInfo::Object::Physics::Action", 0xbfe9252au, 0x4aaa9100u, 0u, 1)                        \
    X("TypeInfo::Object::Physics::EntityUnit", 0xc48ecc39u, 0x4aaa9100u, 0x3390f7d7u, 2)           \
    X("TypeInfo::Object::Physics::Constraint", 0x8a5f23e3u, 0x4aaa9100u, 0x3390f7d7u, 4)           \
    X("TypeInfo::TaskNode::Util", 0x4ae68451u, 0x8bafd56fu, 0u, 8)                                 \
    X("TypeInfo::TaskNode::View", 0x5f57bcb4u, 0x8bafd56fu, 0u, 1)                                 \
    X("TypeInfo::TaskNode::View::3D", 0xb9cf87a5u, 0x5f57bcb4u, 0u, 7)                             \
    X("TypeInfo::TaskNode::Physics", 0xa7c49b28u, 0x8bafd56fu, 0u, 4)                              \
    X("TypeInfo::TaskNode::AnimationPlayer", 0x1ca6caaau, 0x8bafd56fu, 0u, 1)                      \
    X("TypeInfo::TaskNode::Behavior", 0x789ef4e1u, 0x8bafd56fu, 0u, 1)                             \
    X("TypeInfo::TaskNode::Audio", 0x6747e239u, 0x8bafd56fu, 0u, 2)                                \
    X("TypeInfo::TaskNode::EffectPlayer", 0x89d9bb21u, 0x8bafd56fu, 0u, 0)                         \
    X("TypeInfo::RenderNode::RenderTarget", 0x09deee27u, 0x25cb51c0u, 0u, 4)                       \
    X("TypeInfo::RenderNode::3D", 0xc0783d31u, 0x25cb51c0u, 0u, 39)                                \
    X("TypeInfo::RenderNode::2D", 0xc476ae52u, 0x25cb51c0u, 0u, 3)                                 \
    X("TypeInfo::RenderNode::Video", 0x102c2d45u, 0x25cb51c0u, 0u, 1)                              \
    X("TypeInfo::RenderNode::Util", 0xf211d022u, 0x25cb51c0u, 0u, 6)                               \
    X("TypeInfo::RenderNode::PostEffect", 0xe15798b1u, 0x25cb51c0u, 0u, 5)                         \
    X("TypeInfo::RenderNode::RenderBlock", 0x28537d69u, 0x25cb51c0u, 0u, 3)                        \
    X("TypeInfo::Object::Script", 0x059adff2u, 0x6eddb107u, 0u, 1)                                 \
    X("TypeInfo::Object::Script::HostFunction", 0xf0a9bf72u, 0x059adff2u, 0u, 498)                 \
    X("TypeInfo::Object::Script::Enum", 0x4be86013u, 0x059adff2u, 0u, 19)                          \
    X("TypeInfo::Object::Script::Struct", 0xc4e04527u, 0x059adff2u, 0u, 5)                         \
    X("TypeInfo::Object::Script::Intrinsic", 0xfe2742edu, 0x059adff2u, 0u, 74)                     \
    X("TypeInfo::Object::Timeline", 0x39b33628u, 0x6eddb107u, 0u, 3)                               \
    X("TypeInfo::Object::DopeSheet", 0x8c78eb48u, 0x6eddb107u, 0u, 26)
