#pragma once
// A script for the host-function benchmarks: an image of the tests' image
// writer loaded into a program with its globals and a started thread on the
// caller's user context, host functions bound by name, and one function of
// the script called by name per step. Everything is freed with the object.

#include "tests/support/ScriptImageWriter.h"

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/script/HostCallFrame.h"
#include "engine/script/Script.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class CBenchScript {
public:
    using Binding = std::pair<const char*, pelk::script::ScriptHostCallback>;

    CBenchScript()
    {
        m_allocator.Init(64u << 20, 4);
        m_pBuiltins = pelk::script::CreateBuiltinTable(&m_allocator);
    }
    ~CBenchScript()
    {
        if (m_pHandle) pelk::script::ScriptHostCall::Destroy(m_pHandle);
        if (m_pGlobals) pelk::script::ScriptGlobals::Destroy(m_pGlobals);
        if (m_pProgram) pelk::script::ScriptProgram::Destroy(m_pProgram);
        pelk::script::DestroyBuiltinTable(m_pBuiltins);
    }
    CBenchScript(const CBenchScript&) = delete;
    CBenchScript& operator=(const CBenchScript&) = delete;

    // Loads the image (once), starts its thread on the context, binds the
    // host functions and looks up the function each Call runs.
    void Start(const testsupport::CScriptImageBuilder& builder, pelk::script::ScriptUserContext& context,
               std::initializer_list<Binding> bindings, const char* pszFunction)
    {
        using namespace pelk::script;
        m_image = builder.Build();
        m_pProgram = ScriptProgram::Create(&m_allocator, m_pBuiltins, 4, 8, true);
        pelk::MemoryImageReader reader(m_image.data(), m_image.size());
        m_pProgram->Load(reader);
        m_pGlobals = ScriptGlobals::Create(&m_allocator, *m_pProgram, 4, 32, true);
        m_pHandle = ScriptHostCall::Create(&m_allocator, m_pBuiltins, ScriptStackCapacities{}, true);
        m_pHandle->Start(m_pProgram, m_pGlobals);
        m_pHandle->GetThread().SetUserContext(&context);
        for (const Binding& entry : bindings) {
            ScriptHostBinding binding;
            binding.name = entry.first;
            binding.callback = entry.second;
            m_pHandle->GetThread().BindHostFunction(binding);
        }
        m_target = m_pProgram->FindGlobal(pszFunction, pelk::HashStringCombine32(pszFunction));
    }

    // Runs the function once and pops its results (at most 4); false when
    // the call fails.
    bool Call()
    {
        using namespace pelk::script;
        ScriptThread& thread = m_pHandle->GetThread();
        if (!thread.PrepareCall(m_target, 0) || !thread.Run()) return false;
        ScriptValue results[4];
        const std::uint16_t nResults = thread.GetResultCount();
        return nResults <= 4 && thread.PopResults({results, nResults});
    }

private:
    vexa::CMallocMemoryAllocator m_allocator;
    pelk::script::ScriptBuiltinTable* m_pBuiltins = nullptr;
    std::vector<std::uint8_t> m_image;
    pelk::script::ScriptProgram* m_pProgram = nullptr;
    pelk::script::ScriptGlobals* m_pGlobals = nullptr;
    pelk::script::ScriptHostCall* m_pHandle = nullptr;
    pelk::script::ScriptGlobalLookup m_target{};
};
