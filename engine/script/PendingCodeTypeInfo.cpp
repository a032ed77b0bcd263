#include "engine/script/PendingCodeTypeInfo.h"

#include "engine/framework/ListedTypeInfos.h"

namespace pelk::script {
namespace {

// pending: the code objects load a compiled script program, bind its host
// functions and run it as a behaviour; until then creation is refused.
constexpr ListedType kCodeType = {"Code", 0xe0d88e3fu, {0x059adff2u, 0xb79204f9u, 0u}, 2, 0x059adff2u, 0};

} // namespace

IObjectTypeInfo* GetCodeTypeInfo()
{
    static CListedObjectTypeInfo s_info(kCodeType);
    return &s_info;
}

} // namespace pelk::script
