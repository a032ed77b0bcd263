#pragma once
// pending: the type info of script code objects (Script::Code) comes with
// the code objects themselves; until then a stand-in answers its identity
// (bases Script and Behavior) and refuses to make instances.

#include "engine/framework/TypeInfo.h"

namespace pelk::script {

IObjectTypeInfo* GetCodeTypeInfo();

} // namespace pelk::script
