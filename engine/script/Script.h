#pragma once
// engine/script: the virtual machine that runs the engine's compiled
// bytecode scripts.
//
//   ScriptValue.h    the three forms of a value, variable addresses, the
//                    conversions between them and ScriptVariableRef
//   ScriptProgram.h  compiled program images: loading, symbols, imports,
//                    the module list and linking; the resource side table
//   ScriptGlobals.h  variable storage of an instance, the function table,
//                    the 15 built-in host functions, binding records
//   ScriptThread.h   threads with their seven stacks, calls from the host,
//                    the interpreter's entry (Run) and the host-call context
//   ScriptMemory.h   allocation (tag 30) and the machine's growable arrays
//   ScriptTypeInfos.h     the script's named types in the type tree and the
//                         registrars this layer installs
//   GraphFileTypeInfos.h  the task-graph and render-graph file resource types
//   HostFunctionTable.h   the host functions scripts call (rows in
//                         HostFunctionList.h), their type infos and registrars
//
// The machine reports every failure by its result; it never logs. A failing
// instruction halts its thread.

#include "engine/script/ScriptGlobals.h"
#include "engine/script/ScriptProgram.h"
#include "engine/script/ScriptThread.h"
#include "engine/script/ScriptValue.h"
