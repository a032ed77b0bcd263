#pragma once
// The fixture of the event action tests: the handler fixture with a small
// world (forces 3, 4 and 5, the player's force 3; city 1 of force 3, cities
// 2 and 3 of force 4, gate 1), the global event catalogue (so that the
// suppression flag can be set), and dialogs that record each message shown
// with whether the catalogue's suppression flag was on at that moment.

#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/events/EventCatalog.h"
#include "tests/support/EventHandlerTest.h"
#include "tests/support/RuleRecorders.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace worldbuild {

// Message and officer dialogs recorded as (message id, suppressed).
class CSuppressionWatchDialogs final : public IRuleDialogs {
public:
    void OpenMessageDialog(std::int32_t nMessageId, const char*) override { Record(nMessageId); }
    void OpenOfficerMessageDialog(std::int32_t, std::int32_t nMessageId, const char*) override { Record(nMessageId); }
    const std::vector<std::pair<std::int32_t, bool>>& Shown() const { return m_shown; }
    // Whether any message was shown, and whether every one was silenced.
    bool AnyShown() const { return !m_shown.empty(); }
    bool AllSilenced() const
    {
        for (const auto& shown : m_shown)
            if (!shown.second) return false;
        return true;
    }
    bool NoneSilenced() const
    {
        for (const auto& shown : m_shown)
            if (shown.second) return false;
        return true;
    }
    void Clear() { m_shown.clear(); }

private:
    void Record(std::int32_t nMessageId) { m_shown.emplace_back(nMessageId, IsEventSuppressionOn()); }

    std::vector<std::pair<std::int32_t, bool>> m_shown;
    CHookInstallation<IRuleDialogs, &SetRuleDialogs> m_installation{this};
};

class CEventActionTest : public CEventHandlerTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CEventHandlerTest::SetUp());
        CreateEventCatalog();
        for (const int nForce : {3, 4, 5}) m_world.Force(nForce);
        m_world.SetPlayerForce(3);
        m_world.City(1, 3, HexIdAt(10, 10));
        m_world.City(2, 4, HexIdAt(20, 10));
        m_world.City(3, 4, HexIdAt(30, 10));
        m_world.Gate(1, HexIdAt(40, 10));
    }
    void TearDown() override
    {
        DestroyEventCatalog();
        CEventHandlerTest::TearDown();
    }

    int Ruler(int nForce) { return m_world.Force(nForce).RulerId(); }
    CForceData& Force(int nForce) const { return *Root().GetForce(nForce); }
    CCityData& City(int nCity) const { return *Root().GetCity(nCity); }
    CPersonData& Person(int nId) const { return *Root().FindPerson(nId); }
    // A person (record = id) of a district.
    CPersonData& AddPerson(int nId, int nStatus, int nDistrict) { return m_world.Person(nId, nId, nStatus, nDistrict); }

    void ListForces(const std::vector<int>& ids)
    {
        m_work.m_forces.ClearSharedList();
        for (const int nId : ids) m_work.m_forces.AppendToSharedList(Root().GetForce(nId));
    }
    void ListCities(const std::vector<int>& ids)
    {
        m_work.m_cities.ClearSharedList();
        for (const int nId : ids) m_work.m_cities.AppendToSharedList(Root().GetCity(nId));
    }
    void ListAreas(const std::vector<int>& ids)
    {
        m_work.m_areas.ClearSharedList();
        for (const int nId : ids) m_work.m_areas.AppendToSharedList(Root().GetArea(nId));
    }
    void ListPersons(const std::vector<int>& ids)
    {
        m_work.m_persons.ClearSharedList();
        for (const int nId : ids) m_work.m_persons.AppendToSharedList(&Person(nId));
    }

    CSuppressionWatchDialogs m_dialogs;
};

} // namespace worldbuild
