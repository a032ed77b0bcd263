// What the world data reads of the AI node library.

#include "game/ai/nodes/AiNodeServices.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/PersonData.h"
#include "tests/game/data/WorldTestSupport.h"

#include <gtest/gtest.h>

namespace {

class CAiNodeServicesTest : public worldtest::CWorldTest {};

TEST_F(CAiNodeServicesTest, PersonAtTheItemsHolderWord)
{
    CPersonData& person = *Root().GetPersonAt(10);
    person.SetPersonId(2001);
    person.SetStatus(2);
    Root().BuildPersonIdTable();
    CItemData& item = *Root().GetItem(4);
    item.SetHolderFields(2001, CItemData::kHeldByPerson);
    EXPECT_EQ(GetPersonAtWord48(item), &person);
    item.SetHolderFields(0, CItemData::kHeldByPerson);
    EXPECT_EQ(GetPersonAtWord48(item), Root().FindPerson(0));
}

} // namespace
