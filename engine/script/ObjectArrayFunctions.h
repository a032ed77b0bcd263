#pragma once
// The host functions through which scripts get hold of framework objects:
// object arrays (script arrays of element type 1, one object pointer per
// element, null allowed) made from objects created out of a resource,
// found by name, taken from the running task graph and the committed
// render object, empty, or as a view of a list container; the registration
// of an array's objects under names; questions about arrays and elements;
// and the moves of objects into and out of list containers ("List",
// "Array") and stacks ("Stack"), which are framework objects held in
// object arrays themselves.
//
// An object array records where objects are; the framework's holders (the
// object database, containers, stacks) keep them alive. Where a function
// places an object that no holder keeps for the script (found by name,
// popped off a stack), the run holds a reference until it ends. A view of
// a list container is refused by the accessors once the container's
// storage has moved or shrunk below the view.
//
// An object is usable when its pointer is not null and it has its
// instance. Every failed check gives the function's neutral result
// (handle 0, false, or nothing pushed).

#include "engine/script/HostCallFrame.h"

#include <cstdint>

namespace pelk::base {

using pelk::script::ScriptHostCall;

std::uint16_t ObjectArrayWithCreateAs(ScriptHostCall& call);
std::uint16_t ObjectArrayWithCreateAsNoName(ScriptHostCall& call);
std::uint16_t ObjectArrayWithFind(ScriptHostCall& call);
std::uint16_t SetObjectArrayWithFind(ScriptHostCall& call);
std::uint16_t ObjectArrayWithSystemAs(ScriptHostCall& call);
std::uint16_t ObjectArrayZero(ScriptHostCall& call);
std::uint16_t ObjectArrayWithListContainer(ScriptHostCall& call);
std::uint16_t AddObjectArrayToEngineAs(ScriptHostCall& call);
std::uint16_t IsObjectArrayExist(ScriptHostCall& call);
// Also the callback of GetVectorArraySize.
std::uint16_t GetObjectArraySize(ScriptHostCall& call);
std::uint16_t GetHandleTypeInfo(ScriptHostCall& call);
std::uint16_t AddObjectArrayToListContainer(ScriptHostCall& call);
std::uint16_t RemoveObjectArrayFromListContainer(ScriptHostCall& call);
// Registered with one integer result; pushes none.
std::uint16_t ClearListContainer(ScriptHostCall& call);
std::uint16_t PushObjectToStack(ScriptHostCall& call);
// Registered with a boolean result; pushes the handle of a one-element
// object array (0 when nothing came off).
std::uint16_t PopObjectFromStack(ScriptHostCall& call);
std::uint16_t ReplaceObjectInStack(ScriptHostCall& call);

} // namespace pelk::base
