#pragma once
// The fixture of the tests that play or list events: a fresh world from
// the world builder, play-through setting 37 off (put back after), the
// global event catalogue (destroyed after), and a loader of a written
// event script into it.

#include "game/events/EventCatalog.h"
#include "game/services/environment/Environment.h"
#include "tests/support/EventScriptWriter.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace worldbuild {

class CEventCatalogTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_nSetting = GetEnvironment().GetOption37();
        GetEnvironment().GetSettings().SetOption(37, 0);
        CreateEventCatalog();
        ASSERT_NE(GetEventCatalog(), nullptr);
    }
    void TearDown() override
    {
        DestroyEventCatalog();
        GetEnvironment().GetSettings().SetOption(37, m_nSetting);
        CWorldBuilderTest::TearDown();
    }

    // Loads the written script into the catalogue (call with
    // ASSERT_NO_FATAL_FAILURE).
    static void Load(const eventwrite::CEventScriptWriter& script)
    {
        const std::vector<std::uint8_t> bytes = script.Build();
        auto pScript = LoadEventScript(bytes.data(), bytes.size());
        ASSERT_NE(pScript, nullptr);
        GetEventCatalog()->SetScript(std::move(pScript));
    }

private:
    std::int32_t m_nSetting = 0;
};

} // namespace worldbuild
