// The world comparison of the test support: the round trips of loading and
// saving rely on it to notice a changed field and to say where it is.

#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/WorldCompare.h"

namespace {

using worldtest::CWorldTest;

TEST_F(CWorldTest, WorldSnapshotsOfAnUnchangedWorldAreEqual)
{
    const testsupport::SWorldSnapshot first = testsupport::TakeWorldSnapshot(Root());
    EXPECT_EQ(testsupport::DescribeWorldDifferences(first, testsupport::TakeWorldSnapshot(Root())), "");
}

TEST_F(CWorldTest, WorldSnapshotsNameTheRecordAndListThatChanged)
{
    Root().BuildFootholdList();
    const testsupport::SWorldSnapshot before = testsupport::TakeWorldSnapshot(Root());
    Root().GetHex(4711)->SetForceId(3);
    Root().AddFoothold(Root().GetCity(2));
    const std::string differences =
        testsupport::DescribeWorldDifferences(before, testsupport::TakeWorldSnapshot(Root()));
    EXPECT_NE(differences.find("(type 9) record 4711"), std::string::npos) << differences;
    EXPECT_NE(differences.find("list footholds: 62 members != 63"), std::string::npos) << differences;
}

} // namespace
