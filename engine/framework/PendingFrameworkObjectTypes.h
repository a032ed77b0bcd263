#pragma once
// pending: the stand-in for the one framework type not built yet, the 2D
// map parameter object (Map::2D): it answers its identity and refuses to
// make instances; the real type replaces its row in the framework's
// registrar table.

#include "engine/framework/ListedTypeInfos.h"

#include <span>

namespace pelk {

std::span<const TypeRegistrar> GetPendingFrameworkTypeRegistrars();

} // namespace pelk
