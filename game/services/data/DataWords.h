#pragma once
// Words of the game's data files read straight from their bytes, in either
// byte order (host/ByteOrder.h). Callers check that the bytes exist before
// they read.

#include "host/ByteOrder.h"

namespace datafiles {

using host::LoadU16Le;
using host::LoadU32Be;
using host::LoadU32Le;

} // namespace datafiles
