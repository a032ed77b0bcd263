#include "engine/gfx/material/MaterialFeatureResource.h"

namespace vexa {

MaterialFeatureResourceObject& GetMaterialFeatureResourceObject()
{
    static MaterialFeatureResourceObject s_object;
    return s_object;
}

} // namespace vexa
