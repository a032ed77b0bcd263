#include "engine/framework/PendingFrameworkObjectTypes.h"

#include <iterator>

namespace pelk {
namespace {

constexpr ListedType kObjectTypes[] = {
    {"2D", 0x13696d79u, {0xdca937cbu, 0u, 0u}, 1, 0xdca937cbu, 0},            // Map::2D
};
constexpr auto kObjectRegistrars =
    MakeListedRegistrars<kObjectTypes, std::size(kObjectTypes), CListedObjectTypeInfo>();

constexpr auto kRegistrars = JoinRegistrars(kObjectRegistrars);

} // namespace

std::span<const TypeRegistrar> GetPendingFrameworkTypeRegistrars()
{
    return kRegistrars;
}

} // namespace pelk
