#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/lists/ListCallbacks.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace listfakes {

// Stand-ins of the screens' list, dialog and control types, with the
// operations the callables reach by name beside them.
struct SControl {
    int m_nValue = 0;
    int GetValue() const { return m_nValue; }
};
struct SList {
    std::vector<std::string> m_log;
};
void SortKingdomListByColumn(SList& list, int nColumn) { list.m_log.push_back("kingdoms by " + std::to_string(nColumn)); }
void SortPersonListByColumn(SList& list, int nColumn) { list.m_log.push_back("persons by " + std::to_string(nColumn)); }

struct SRoot {
    std::vector<std::pair<int, const void*>> m_signals;
};
struct SDialog {
    int m_nSortRequested = 0;
    int m_nSortColumn = -1;
    std::vector<std::string> m_log;
    SRoot m_root;
    void SetSortRequested(int nValue) { m_nSortRequested = nValue; }
    void SetSortColumn(int nColumn) { m_nSortColumn = nColumn; }
    SRoot& GetRootControl() { return m_root; }
    void BuildRows() { m_log.push_back("build"); }
};
void ResortKingdomRows(SDialog& dialog) { dialog.m_log.push_back("kingdom rows by " + std::to_string(dialog.m_nSortColumn)); }
void ResortPersonRows(SDialog& dialog) { dialog.m_log.push_back("person rows by " + std::to_string(dialog.m_nSortColumn)); }
void EmitControlSignal(SRoot& root, int nSignal, const void* pArgument) { root.m_signals.emplace_back(nSignal, pArgument); }

} // namespace listfakes

namespace {

using listfakes::SControl;

TEST(ListCallbacks, ColumnButtonsSortByThePressedControl)
{
    listfakes::SList list;
    MakeKingdomListColumnButton(list)(SControl{3});
    MakePersonListColumnButton(list)(SControl{7});
    EXPECT_EQ(list.m_log, (std::vector<std::string>{"kingdoms by 3", "persons by 7"}));

    listfakes::SDialog dialog;
    MakeKingdomSelectColumnButton(dialog)(SControl{2});
    EXPECT_EQ(dialog.m_nSortRequested, 1);
    MakePersonSelectColumnButton(dialog)(SControl{5});
    MakeSelectDialogBuilder()(dialog);
    EXPECT_EQ(dialog.m_log, (std::vector<std::string>{"kingdom rows by 2", "person rows by 5", "build"}));
    ASSERT_EQ(dialog.m_root.m_signals.size(), 2u);
    EXPECT_EQ(dialog.m_root.m_signals[0], (std::pair<int, const void*>{1300, &dialog}));
}

TEST(ListCallbacks, ChooserTakesOneOfFour)
{
    struct Case {
        int a;
        int b;
        int result;
    };
    const Case cases[] = {{1, 1, 10}, {2, 0, 20}, {0, 5, 30}, {0, 0, 40}};
    for (const Case& c : cases) EXPECT_EQ(ChooseByTwoConditions(c.a, c.b, 10, 20, 30, 40), c.result) << c.a << c.b;
    static_assert(ChooseByTwoConditions(0, 5, 1, 2, 3, 4) == 3, "a = 0, b = 5 gives the fifth argument");
}

class CListCallbacksWorldTest : public worldbuild::CWorldBuilderTest {};

TEST_F(CListCallbacksWorldTest, FaceOfAnInvalidPersonIsTheNoneFace)
{
    CPersonData& person = m_world.Officer(10, 10, 3, 0);
    person.SetFaceNumber(321);
    EXPECT_EQ(GetPersonFaceOrNone(&person), 321);
    EXPECT_EQ(GetPersonFaceOrNone(nullptr), list_callbacks::kNoFace);
    CPersonData* const pNone = Root().GetPersonAt(0);
    pNone->SetFaceNumber(5);
    EXPECT_EQ(GetPersonFaceOrNone(pNone), list_callbacks::kNoFace);
}

} // namespace
