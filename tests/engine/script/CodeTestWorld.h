#pragma once
// A framework context for Code objects in tests: allocators A (objects) and
// B (work), the script environment, a type registry holding the test host
// functions, an object name tree with one scene database that names
// objects, and Code objects made from images of the image writer through
// the framework's object creation.

#include "ScriptTestVm.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/script/CodeObjects.h"
#include "engine/script/HostFunctionTypeInfo.h"
#include "engine/script/ScriptInvoke.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <optional>
#include <vector>

namespace scripttest {

using pelk::script::CodeObject;
using pelk::script::GetCodeObject;
using pelk::script::InitScriptFunctionRef;
using pelk::script::InvokeScriptFunction;
using V = pelk::script::ScriptCallValue;

// What a Code object is made from.
struct CodeRecipe {
    std::vector<std::uint8_t> byteCode;
    std::optional<std::vector<std::uint8_t>> debugInfo;
    std::optional<std::vector<std::uint8_t>> evaluator;
    std::vector<std::uint32_t> referredCodes;
    std::vector<std::uint32_t> referredHosts;
    std::vector<std::uint32_t> referredObjects;

    static CodeRecipe Of(std::vector<std::uint8_t> code,
                       std::optional<std::vector<std::uint8_t>> debug = std::nullopt)
    {
        CodeRecipe recipe;
        recipe.byteCode = std::move(code);
        recipe.debugInfo = std::move(debug);
        return recipe;
    }
};

class CodeTestWorld {
public:
    // The host-function type infos to register (they must outlive the world).
    explicit CodeTestWorld(std::vector<std::pair<std::uint32_t, pelk::ITypeInfo*>> hostTypes = {})
        : m_context(nullptr)
    {
        EXPECT_TRUE(m_objects.Init(256u << 20, 4));
        EXPECT_TRUE(m_work.Init(256u << 20, 4));
        m_context.SetAllocators(&m_objects, &m_work, nullptr, nullptr);
        m_pBuiltins = CreateBuiltinTable(&m_objects);
        pelk::script::SetScriptEnvironment(m_pBuiltins);
        EXPECT_TRUE(pelk::BeginTypeRegistration(&m_context, 64));
        for (const auto& [nHash, pInfo] : hostTypes)
            EXPECT_TRUE(pelk::RegisterTypeInfo(&m_context, nHash, pInfo));
        EXPECT_TRUE(pelk::EndTypeRegistration(&m_context));
        EXPECT_TRUE(pelk::CreateObjectNameTree(&m_context, nullptr, &m_objects, 64));
        m_database.m_pDatabaseFile = &m_file;
    }
    ~CodeTestWorld()
    {
        while (m_database.m_pFirstSlot)
            pelk::DestroyObjectSlotLocked(m_database.m_pFirstSlot, nullptr, &m_context);
        for (pelk::ObjectRecord* p : m_owned)
            pelk::ReleaseObjectReference(p, nullptr, &m_context);
        pelk::script::SetScriptEnvironment(nullptr);
        pelk::DestroyObjectNameTree(&m_context);
        pelk::ReleaseTypeRegistry(&m_context);
        DestroyBuiltinTable(m_pBuiltins);
    }

    pelk::CFrameworkContext* Context() { return &m_context; }
    vexa::CMallocMemoryAllocator& Work() { return m_work; }
    vexa::CMallocMemoryAllocator& Objects() { return m_objects; }

    // A Code object with one strong reference held by the world; null when
    // the creation failed.
    pelk::ObjectRecord* MakeCode(const CodeRecipe& recipe)
    {
        std::vector<pelk::CreationParameter> entries;
        const auto add = [&](std::uint32_t nHash, std::uint32_t nType, const void* pData, std::size_t nCount) {
            pelk::CreationParameter p;
            p.m_nFlags = pelk::MakeValueFlags(nType, static_cast<std::uint32_t>(nCount));
            p.m_nNameHash = nHash;
            p.m_pValue = pData;
            entries.push_back(p);
        };
        const CodeRecipe& kept = m_recipes.emplace_back(recipe);
        if (!kept.byteCode.empty())
            add(pelk::script::kByteCodeHash, pelk::kValueUInt8, kept.byteCode.data(), kept.byteCode.size());
        if (kept.debugInfo)
            add(pelk::script::kDebugInfoHash, pelk::kValueUInt8, kept.debugInfo->data(), kept.debugInfo->size());
        if (kept.evaluator)
            add(pelk::script::kEvaluatorParametersHash, pelk::kValueUInt8, kept.evaluator->data(),
                kept.evaluator->size());
        if (!kept.referredCodes.empty())
            add(pelk::script::kReferredScriptCodeHash, pelk::kValueUInt32, kept.referredCodes.data(),
                kept.referredCodes.size());
        if (!kept.referredHosts.empty())
            add(pelk::script::kReferredHostFunctionHash, pelk::kValueUInt32, kept.referredHosts.data(),
                kept.referredHosts.size());
        if (!kept.referredObjects.empty())
            add(pelk::script::kReferredObjectHashArrayHash, pelk::kValueUInt32, kept.referredObjects.data(),
                kept.referredObjects.size());
        const pelk::CreationParameterList list{static_cast<std::uint32_t>(entries.size()), entries.data()};
        pelk::ObjectRecord* const pRecord =
            pelk::CreateFrameworkObject(&m_context, nullptr, pelk::script::GetCodeTypeInfo(), list, nullptr);
        if (pRecord)
            m_owned.push_back(pRecord);
        return pRecord;
    }

    // Names the object in the world's scene database; the slot holds one
    // reference of its own.
    void Name(pelk::ObjectRecord* pRecord, std::uint32_t nHash)
    {
        pelk::AddObjectReference(pRecord);
        ASSERT_NE(pelk::CreateObjectSlot(&m_database, nullptr, &m_context, pRecord, nullptr, nHash), nullptr);
    }

private:
    vexa::CMallocMemoryAllocator m_objects;
    vexa::CMallocMemoryAllocator m_work;
    pelk::CFrameworkContext m_context;
    ScriptBuiltinTable* m_pBuiltins = nullptr;
    pelk::ResourceSlot m_file;
    pelk::SceneDatabaseState m_database;
    std::list<CodeRecipe> m_recipes;
    std::vector<pelk::ObjectRecord*> m_owned;
};

} // namespace scripttest
