#pragma once
// The fixture of the rule tests: a fresh world from the world builder for
// each test, taken down after it. A test fixture that sets up more derives
// from it and starts with ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp()),
// and ends its TearDown with CWorldBuilderTest::TearDown().

#include "tests/support/WorldBuilder.h"

#include <gtest/gtest.h>

namespace worldbuild {

class CWorldBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_world.Start()); }
    void TearDown() override { m_world.Stop(); }

    CGorvData& Root() const { return m_world.Root(); }
    CHexData& Hex(int nHexId) const { return m_world.Hex(nHexId); }

    CWorldBuilder m_world;
};

} // namespace worldbuild
