#pragma once
// The fixture of the movement tests: the world builder's world with the
// army-unit work lists prepared, their next-hex batches inline, and taken
// down again after each test (the pending list lives in the world's list
// pools).

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/rules/battle/ArmyUnitWorkLists.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace movementtest {

class CMovementTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        ASSERT_TRUE(m_allocator.Init(16u << 20, 4));
        ASSERT_EQ(GetArmyUnitWorkLists().Prepare(&m_allocator), 1);
        GetArmyUnitWorkLists().SetSynchronous(true);
    }
    void TearDown() override
    {
        GetArmyUnitWorkLists().Shutdown();
        CWorldBuilderTest::TearDown();
    }

    vexa::CMallocMemoryAllocator m_allocator;
};

} // namespace movementtest
