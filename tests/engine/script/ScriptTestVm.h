#pragma once
// A small script machine for the tests: an allocator, the built-in table,
// and programs, globals and threads made from images of the image writer,
// all freed with the fixture.

#include "tests/support/ScriptImageWriter.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/script/Script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <vector>

namespace scripttest {

using namespace pelk::script;
using testsupport::CScriptImageBuilder;
using testsupport::ScriptSlot;
namespace op = testsupport::op;

struct Instance {
    ScriptProgram* program = nullptr;
    ScriptGlobals* globals = nullptr;
    ScriptHostCall* handle = nullptr;
    ScriptThread& Thread() const { return handle->GetThread(); }
};

class ScriptTestVm {
public:
    ScriptTestVm()
    {
        EXPECT_TRUE(m_allocator.Init(256u << 20, 4));
        m_pBuiltins = CreateBuiltinTable(&m_allocator);
    }
    ~ScriptTestVm()
    {
        for (ScriptHostCall* p : m_handles)
            ScriptHostCall::Destroy(p);
        for (ScriptGlobals* p : m_globals)
            ScriptGlobals::Destroy(p);
        for (ScriptProgram* p : m_programs)
            ScriptProgram::Destroy(p);
        DestroyBuiltinTable(m_pBuiltins);
    }

    vexa::IMemoryAllocator* Allocator() { return &m_allocator; }
    const ScriptBuiltinTable* Builtins() const { return m_pBuiltins; }

    // Loads the image into a new program; null when the load fails.
    ScriptProgram* Load(const std::vector<std::uint8_t>& image, bool bSeparate = true,
                        std::uint16_t nModuleCapacity = 4, std::uint16_t nRemapCapacity = 8)
    {
        const std::vector<std::uint8_t>& kept = m_images.emplace_back(image);
        ScriptProgram* const pProgram =
            ScriptProgram::Create(&m_allocator, m_pBuiltins, nModuleCapacity, nRemapCapacity, bSeparate);
        if (!pProgram)
            return nullptr;
        m_programs.push_back(pProgram);
        pelk::MemoryImageReader reader(kept.data(), kept.size());
        return pProgram->Load(reader) ? pProgram : nullptr;
    }

    ScriptHostCall* NewThread(const ScriptStackCapacities& caps = {}, bool bSeparate = true)
    {
        ScriptHostCall* const pHandle = ScriptHostCall::Create(&m_allocator, m_pBuiltins, caps, bSeparate);
        if (pHandle)
            m_handles.push_back(pHandle);
        return pHandle;
    }

    ScriptGlobals* NewGlobals(const ScriptProgram& program, std::uint16_t nExtra = 32, bool bSeparate = true,
                              std::uint16_t nFunctions = 8)
    {
        ScriptGlobals* const p = ScriptGlobals::Create(&m_allocator, program, nFunctions, nExtra, bSeparate);
        if (p)
            m_globals.push_back(p);
        return p;
    }
    ScriptGlobals* Copy(const ScriptGlobals& source, std::uint16_t nExtra)
    {
        ScriptGlobals* const p = ScriptGlobals::CreateCopy(source, &m_allocator, nExtra);
        if (p)
            m_globals.push_back(p);
        return p;
    }

    // Loads, makes globals and a started thread.
    Instance Start(const CScriptImageBuilder& builder, const ScriptStackCapacities& caps = {}, bool bSeparate = true,
                   std::uint16_t nExtra = 32)
    {
        Instance instance;
        instance.program = Load(builder.Build());
        if (!instance.program) {
            ADD_FAILURE() << "image failed to load";
            return instance;
        }
        instance.globals = NewGlobals(*instance.program, nExtra, bSeparate);
        instance.handle = NewThread(caps, bSeparate);
        EXPECT_TRUE(instance.globals && instance.handle && instance.handle->Start(instance.program, instance.globals));
        return instance;
    }

private:
    vexa::CMallocMemoryAllocator m_allocator;
    ScriptBuiltinTable* m_pBuiltins = nullptr;
    std::list<std::vector<std::uint8_t>> m_images;
    std::vector<ScriptProgram*> m_programs;
    std::vector<ScriptGlobals*> m_globals;
    std::vector<ScriptHostCall*> m_handles;
};

// Readers of a thread's state for the checks.
inline const GrowableArray<StackSlot>& Values(const Instance& i) { return i.Thread().GetRegisters().values; }
inline std::int32_t IntAt(const Instance& i, std::uint32_t n) { return static_cast<std::int32_t>(Values(i)[n].payload); }
inline VariableSlot Global(const Instance& i, std::uint16_t slot) { return i.globals->GetSlots()[slot]; }

} // namespace scripttest
