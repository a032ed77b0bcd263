#pragma once
// A force: a ruler's faction, named after its ruler. The world keeps 52
// (ids 0..51); force 0 is the none record and 46..51 are the special forces
// the rules treat apart. A force holds its relations and alliances towards
// every force, five officer groups, a rank, experience points and the state
// of its current hostility.

#include "engine/platform/memory/PtrList.h"
#include "game/data/archive/FieldSerializers.h"
#include "game/data/archive/GameDate.h"
#include "game/data/records/RecordBase.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

class CForceAreaIterator;
class CForceArmyUnitIterator;
class CForceCityIterator;
class CForceDistrictIterator;
class CForceFootholdIterator;
class CForcePersonIterator;
template <class TIterator> class CRelationRange;

class CCityData;
class CDistrictData;
class CDoctrineData;
class CFacilityData;
class CHexData;
class CKingdomData;
class CStateData;
class CFootholdData;
class CPersonData;
class CRankData;
class CRegionData;

// The person standing in for force 0's ruler.
inline constexpr int kForceZeroRulerId = 5014;

class CForceData : public CBasicRecord {
public:
    // The begin and end of the walk over what this record owns (see
    // RelationIterators.h).
    void BeginAreas(CForceAreaIterator& iterator) const;
    void EndAreas(CForceAreaIterator& iterator) const;
    void BeginArmyUnits(CForceArmyUnitIterator& iterator) const;
    void EndArmyUnits(CForceArmyUnitIterator& iterator) const;
    void BeginCities(CForceCityIterator& iterator) const;
    void EndCities(CForceCityIterator& iterator) const;
    void BeginFootholds(CForceFootholdIterator& iterator) const;
    void EndFootholds(CForceFootholdIterator& iterator) const;
    void BeginDistricts(CForceDistrictIterator& iterator) const;
    void EndDistricts(CForceDistrictIterator& iterator) const;
    void BeginPersons(CForcePersonIterator& iterator, int nFilterValue = 0) const;
    void EndPersons(CForcePersonIterator& iterator, int nFilterValue = 0) const;
    CRelationRange<CForceCityIterator> GetCityRange() const;
    CRelationRange<CForcePersonIterator> GetPersonRange(int nFilterValue = 0) const;

    static constexpr int kForceCount = 52;
    static constexpr int kGroupCount = kForceGroupCount;
    static constexpr int kGroupSlots = 7;
    static constexpr int kGemCountEntries = 31;
    static constexpr int kForceListLength = 5;
    static constexpr int kDefaultColourIndex = 60;
    static constexpr int kResetPolicyTier = 11;
    static constexpr int kMaxExperience = 9999999;
    static constexpr int kMaxAlliance = 24;
    static constexpr int kMaxRelation = 200;
    // The data message put behind a ruler's name to name the force.
    static constexpr std::int32_t kForceSuffixMessage = 847;

    CForceData();
    ~CForceData() override;
    CForceData(const CForceData&) = delete;
    CForceData& operator=(const CForceData&) = delete;

    DataTypeCode GetDataType() const override { return DataTypeCode::Force; }
    // A force is real once it has a ruler; force 0 never is.
    bool IsValid() const override { return GetId() != 0 && m_nRuler != 0; }
    // Every archive: ruler, relations, rank/kingdom/colour/byte C/value D,
    // strategist, a word 1, officer groups, alliances, gem counts, policy
    // tier, byte G, word H, strategist counter (328 bytes). Saves go on with
    // flags, date, hostility target and byte F, hostility value, experience,
    // value I, words K, word J and from version 19 on the target and friend
    // lists (353 bytes, 363 from version 19).
    bool SerializeState(ArchiveStream& stream) override;
    // The fixed value alone (2 bytes).
    bool SerializeFixed(ArchiveStream& stream) override;

    // Position in the force pool (0..51); a working force kept outside the
    // pool reports its own id.
    virtual int GetId() const;

    // Clears the force (see the stored fields); the date goes to day 0, the
    // policy tier to 11 and the foothold lists are emptied. The colour index
    // goes back to 60 only with bFull.
    void Reset(bool bFull);
    // Clears an eliminated force: relations and alliances with every force
    // of the pool, both ways, and everything but the colour index, the fixed
    // value and the foothold lists.
    void ClearForElimination();

    bool IsPlayerForce() const;
    bool IsOfKingdom6() const;

    // --- Relations, coalition and force queries (the rules for forces,
    // game/rules/forces/ForceRelations.cpp) ---
    // Flag values of the coalition.
    static constexpr int kFlagCoalitionMember = 2;
    static constexpr int kFlagActedAgainstTarget = 4;
    bool IsCoalitionMember() const { return (m_nFlags & kFlagCoalitionMember) != 0; }
    // Whether this force counts the other as a friend: itself; not a
    // coalition partner (IsWorldPairPartner); allied; or both coalition
    // members (whether or not the coalition still runs).
    bool IsFriendlyTo(const CForceData& other) const;
    // Exactly the negation of IsFriendlyTo.
    bool IsAllowedTarget(const CForceData& other) const;
    // One of the two is the coalition target force and the other a member
    // (the coalition's months are not looked at).
    bool IsWorldPairPartner(const CForceData& other) const;
    // 1 coalition target, 2 its leader, 3 a member, else 0 (tested in that
    // order).
    int GetPairRole() const;
    // Whether a foothold reachable from one of this force's cities belongs
    // to the other; false when either is force 0.
    bool BordersForce(const CForceData& other) const;
    // Ends the alliance both ways, clears the enmity records that name the
    // other, and settles the hexes the two forces' army units stand on.
    void EndAllianceWith(CForceData& other, bool bRefresh);
    // Adds the amount to both relation values (each kept in 0..200); the
    // other's new value towards this force. An id above 51 is ignored on
    // either side, yet the value is still computed. (Home: the data lists.)
    int AddRelation(CForceData& other, int nAmount);
    // Kingdom record (id above 100: kingdom 0).
    CKingdomData* GetKingdom() const;
    // Writes at most two bytes of the kingdom's (or else the force's) name
    // and a terminator into the 3-byte buffer, never half of a double-byte
    // character.
    void GetKingdomInitial(char (&buffer)[3]) const;
    // Soldiers of the footholds, and of the army units with bWithArmyUnits;
    // wounded soldiers too with bWithWounded. 0 for a force not valid.
    std::uint32_t SumSoldiers(bool bWithArmyUnits, bool bWithWounded) const;
    // Clear the list and append the force's valid cities (pool order), or
    // the states all of whose cities (at least one) belong to it; the count.
    int CollectCities(qlib::ptr_list<CCityData*>& cities) const;
    int CollectOwnedStates(qlib::ptr_list<CStateData*>& states) const;
    // Clears the list and adds the persons the force may approach for its
    // service (mode 0); the count (game/rules/forces/PendingRecruitablePersons.cpp).
    int CollectRecruitablePersons(qlib::ptr_list<CPersonData*>& list, int nMode) const;
    // The automatic post assignment (game/rules/persons/PostAssignment.cpp).
    // Clears the list and adds, in the force's person order, its persons who
    // stand in a city or gate and are neither its ruler nor a captive.
    void CollectOrderablePersons(qlib::ptr_list<CPersonData*>& list) const;
    // Hands the posts the force's rank allows to the listed persons: only
    // persons without a post (bOnlyUnposted) or only persons who hold one.
    // Every person whose post changed is appended to the out list.
    void AutoAssignPosts(const qlib::ptr_list<CPersonData*>& persons, bool bOnlyUnposted,
                         qlib::ptr_list<CPersonData*>& changed) const;

    // --- Ruler, names ---
    // Person id of the ruler (0 = none).
    int GetRulerWord() const { return m_nRuler; }
    void SetRuler(int nPersonId);
    // The ruler's person id; force 0 answers the id of its stand-in person.
    int GetRulerId() const;
    // The ruler's record; person 0 for an id above 6000, null for an id no
    // person carries.
    CPersonData* GetRuler() const;
    // The ruler's home foothold.
    CFootholdData* GetRulerFoothold() const;
    // The ruler's full name followed by the force suffix text, in a
    // temporary text buffer; empty for a force that is not valid.
    std::string_view GetName() const;
    // The reading of the ruler's full name; empty for a force that is not
    // valid.
    std::string_view GetNameReading() const;

    // --- Plain fields ---
    int GetFlags() const { return m_nFlags; }
    void SetFlags(int nFlags);
    // Relation and alliance towards force n (0..51); 0 for another n.
    int GetRelation(int nForceId) const;
    void SetRelation(int nForceId, int nValue);
    int GetAlliance(int nForceId) const;
    void SetAlliance(int nForceId, int nValue);
    int GetRankId() const { return m_nRankId; }
    void SetRankId(int nRankId);
    // Rank record of the rank id (above 10: rank 0).
    CRankData* GetRank() const;
    int GetKingdomId() const { return m_nKingdomId; }
    void SetKingdomId(int nKingdomId);
    int GetColourIndex() const { return m_nColourIndex; }
    void SetColourIndex(int nIndex);
    int GetByteC() const { return m_nByteC; }
    void SetByteC(int nValue);
    int GetValueD() const { return m_nValueD; }
    void SetValueD(int nValue);
    // Byte F: months left of the enmity record (0: none); while it is above
    // 0 the force accepts no foothold proposal (IsProposalBlocked blocks every
    // foothold proposal in which this force is the proposer).
    int GetEnmityMonths() const { return m_nEnmityMonths; }
    void SetEnmityMonths(int nValue) { m_nEnmityMonths = static_cast<std::uint8_t>(nValue); }
    const GameDate& GetDate() const { return m_date; }
    void SetDate(const GameDate& date) { m_date = date; }
    // Person id of the force's strategist, its designated person; setting
    // it restarts the strategist counter.
    int GetStrategist() const { return m_nStrategist; }
    // How often the strategist's forecasts of commands are right, 0..100:
    // 60 + (A - 70 above 70) + (A - 90 above 90), A his third ability with
    // its personality bonus; 0 for a force or strategist that is not valid
    // (game/rules/orders/CommandForecast.cpp).
    int GetStrategistRate() const;
    void SetStrategist(int nPersonId);
    int GetStrategistCounter() const { return m_nStrategistCounter; }
    void SetStrategistCounter(int nValue);
    // The AI's restart flag: a tree that sets it asks for another run of
    // the agent's decision in the same turn step. Working state, not stored.
    bool GetRestartFlag() const { return m_bRestartFlag; }
    void SetRestartFlag(bool bOn) { m_bRestartFlag = bOn; }
    // The force's purpose (signed 8-bit), written by the force tree's
    // purpose node and tested by its conditions. Working state, not stored.
    int GetPurpose() const { return m_nPurpose; }
    void SetPurpose(int nPurpose) { m_nPurpose = static_cast<std::int8_t>(nPurpose); }
    // Flag bit 1 read as the mutual protection flag: two forces that both
    // carry it neither target nor count as hostile to each other.
    bool HasProtectFlag() const { return (m_nFlags & kFlagCoalitionMember) != 0; }
    // The water formation the force's army units take by default (a
    // working value of the AI, not stored).
    int GetWaterFormationId() const { return m_nWaterFormationId; }
    void SetWaterFormationId(int nFormationId) { m_nWaterFormationId = static_cast<std::uint8_t>(nFormationId); }
    // The fixed value: the family a free force slot is kept for.
    int GetFixedValue() const { return m_nFixedValue; }
    int GetFamilyId() const { return m_nFixedValue; }
    void SetFamilyId(int nFamilyId);
    // Count of gem n (0..30); 0 for another n.
    int GetGemCount(int nGemId) const;
    void SetGemCount(int nGemId, int nCount);
    int GetPolicyTier() const { return m_nPolicyTier; }
    void SetPolicyTier(int nTier);
    int GetHostilityTargetForce() const { return m_nHostilityForce; }
    int GetHostilityTargetFoothold() const { return m_nHostilityFoothold; }
    void SetHostilityTarget(int nForceId, int nFootholdId);
    int GetHostilityValue() const { return m_nHostilityValue; }
    void SetHostilityValue(int nValue);
    // Target and friend force n (0..4) of the computer player.
    int GetTargetForce(int n) const;
    void SetTargetForce(int n, int nForceId);
    int GetFriendForce(int n) const;
    void SetFriendForce(int n, int nForceId);
    qlib::ptr_list<CFootholdData*>& GetFootholdList(int n);

    // The force's level value of a policy effect row, counted over the
    // policies of its ruler, designated person and officers; 0 for a force
    // that is not valid (game/rules/forces).
    int GetPolicyEffectValue(int nRow) const;
    // The per-cent bonus the force's policies give a formation: 100 for a
    // force that is not valid or is a special force (46..51) and for a
    // formation without a policy row (14..18, ids outside 1..20); otherwise
    // 100 + the policy value by count of the formation's row
    // (game/rules/forces).
    int GetFormationPolicyBonus(int nFormationId) const;
    // Whether the force may build the facility on the hex: the terrain
    // fits, nothing stands there, the owner is the force or one it may act
    // against, the area has a free facility slot, a kind-4 facility only in
    // an area of the force, and no neighbour's spacing blocks it
    // (game/rules/map/FacilityBuilding.cpp).
    bool CanBuildFacilityAt(const CHexData* pHex, const CFacilityData* pFacility) const;

    // The force's enmity points for an act of the actor force against a
    // location (a foothold or a hex, or null) of kind 5, 6, 11, 27 or 255,
    // with its damage and whether the act was direct (a capture or an
    // attack by the actor itself); whether anything was recorded
    // (game/rules/forces/ForceEnmity.h).
    bool AddEnmity(const IGameData* pLocation, int nActorForceId, int nActKind, int nDamage, bool bDirect);

    // --- Elimination and the end of the game
    // (game/rules/forces/ForceElimination.cpp) ---
    // Eliminates this force; the eliminating force may be null (force 0).
    // 0 after an elimination, 1 when the game was already over or the
    // end-of-game test ended it; bSilent suppresses the log record and is
    // passed to the hand-over of the districts. An elimination of this
    // force already under way (the release of its last persons reviews
    // their districts) is not started again: the nested call answers 0.
    int Eliminate(CForceData* pEliminator, bool bSilent);
    // The end-of-game test: the player's last force falls (the game-over
    // flag is set), or no other ordinary force is left (the closing music
    // and message 10606); 1 when the game ends.
    int CheckGameEnd();
    // The coalition consequences of this force's elimination, as its leader
    // and as its target.
    void SettleCoalitionLeaderLoss(CForceData* pEliminator);
    void SettleCoalitionTargetLoss(CForceData* pEliminator);
    // The historical milestones of the scenario flags, for the player's
    // force eliminating a force of a listed ruler.
    void RecordEliminationMilestones(CForceData* pEliminator);
    // The coalition succeeded through this member force: its log and
    // messages, the scenario's coalition flag, the relation gains among the
    // members and the end of the coalition. 1, or 0 for a force or a
    // coalition that is not valid.
    int CompleteCoalition();

    // --- Enmity records settled by a capture
    // (game/rules/battle/FootholdCapture.cpp) ---
    // With a foothold: every force whose record aims at it settles (1 this
    // force fulfilled it, 3 it asked for it itself, 4 a third force took
    // it). Without one: this force's own record, when its months ran out,
    // as expired (2).
    void SettleEnmityRecords(const CFootholdData* pFoothold);
    // Settles one record (outcome 1..4; 0 does nothing): news, log, the
    // relation of the holder towards the asking force, the record cleared.
    void SettleEnmityRecord(const CFootholdData* pFoothold, int nOutcome);
    // Clears the out list and adds each region (pool order) none of whose
    // states is missing from the given states; the count.
    int CollectOwnedRegions(const qlib::ptr_list<CStateData*>& states, qlib::ptr_list<CRegionData*>& regions) const;

    // --- Surrender, districts and independence (game/rules/forces:
    // ForceSurrender.cpp, NewDistrict.cpp, Independence.cpp) ---
    // This force surrenders to the receiving force with everything it has;
    // 1.
    int SurrenderTo(CForceData* pReceiver);
    // A new district of this force headed by the person, with the
    // footholds; number -1 takes the smallest free one. Null when no
    // district record is free.
    CDistrictData* CreateDistrict(CPersonData* pHead, const qlib::ptr_list<CFootholdData*>& footholds, bool bMovePersons,
                                  int nNumber);
    // A discontented district head or governor may break away (the
    // excluded person, a dead ruler, may be null); the independence's
    // result when one happened, else 0.
    int TryIndependence(CPersonData* pExcluded);
    // The rebel founds a force at his home foothold; 1 after an
    // independence, 0 when he founds none.
    int RunIndependence(CPersonData* pRebel, CPersonData* pExcluded);

    // --- The coalition against this force (game/rules/forces/Coalition.cpp) ---
    // Whether the coalition of the members against this force forms now:
    // at least three members, the player's force among them or the target
    // unless it is out of the game, and the seeded forming roll.
    bool CanCoalitionForm(const qlib::ptr_list<CForceData*>& members) const;
    // The player is asked whether his force joins the coalition against
    // this force; true for yes (false whenever he cannot be asked).
    bool AskPlayerToJoinCoalition() const;

    // --- Rank and kingdom (game/rules/forces/ForceRank.cpp) ---
    // Moves the force to rank 0..10; the kingdom id 1..100 names the
    // kingdom founded at rank 1 (any other lets the force choose). Raises
    // the loyalty of the officers who are not the ruler's kin, the public
    // order of its areas and its experience, and logs the news. 1 after the
    // change, 0 when nothing changed (a kingdom-6 force never changes).
    int ChangeRank(int nRank, int nKingdomId);
    // Sets the kingdom to one the force may found and nobody holds: the
    // player picks; a computer force by its ruler's family, then by chance.
    // True when one was chosen.
    bool ChooseKingdom();
    // The periodic promotion of a computer force by its cities, owned
    // states and share of the land; true when it rose one rank.
    bool TryRankUp();

    // --- Officer seats and the values that depend on them
    // (game/rules/forces/OfficerSeats.cpp) ---
    // The designated person is the strategist word, the designation delay
    // the strategist counter, the seat value the member delay word beside
    // each seat, and the ruler change counter word H.
    static constexpr int kRulerChangeCounter = 10;
    int GetRulerChangeCounter() const { return m_nWordH; }
    void SetRulerChangeCounter(int nValue);
    // The policy-14 tier: 13 when the force's value of policy effect 14 is
    // 10 or more, 11 below 5, otherwise 12.
    void UpdatePolicy14Tier();
    // Every valid foothold and army unit of the force has its force-limited
    // value (morale) lowered to the force limit.
    void ClampFootholdValues();
    // Each city of the force has its stocks lowered to their caps.
    void ClampCityStocks();
    // Ends the designation (person and delay 0) and refreshes the values.
    void DismissDesignatedPerson();
    // Empties the seven seats of group 0..4 with their values; group 1
    // then refreshes the foothold values and the tier, group 3 the stocks.
    void ClearOfficerGroup(int nGroup);
    // The designated person is only undesignated; anybody else loses every
    // seat that holds him, with the group's refresh after each.
    void RemoveFromOfficerGroups(const CPersonData* pPerson);
    // A new ruler: the counter restarts, the designation ends, every group
    // is emptied and the values refreshed; the player hears of it; groups
    // lose their points when the doctrine changes.
    void ResetForNewRuler(const CPersonData* pNewRuler, const CPersonData* pOldRuler);
    // The default tenure of a newly seated member or strategist.
    static constexpr int kDefaultTenure = 10;
    // Replaces the members of group 0..4 by the persons of the list, in
    // order. Members who stay keep their tenure, newcomers start at 10,
    // the slots left over are emptied with their tenure. Nothing changes
    // when the list is longer than the group's value, or when one of its
    // valid persons belongs to another force, holds a policy that is not
    // valid or names another group, or is listed twice (invalid entries are
    // skipped). A listed strategist loses that post. Group 1 then refreshes
    // the foothold values and the tier, group 3 the city stocks.
    void AssignOfficerGroup(int nGroup, const qlib::ptr_list<CPersonData*>& persons);
    // Names a person of this force the strategist with tenure 10: he leaves
    // the seat of the group his policy names (its tenure word stays), and
    // the values that depend on the seats are refreshed. Nothing for an
    // invalid force or person, a person of another force or the present
    // strategist.
    void SetStrategist(const CPersonData* pPerson);
    // Months of alliance (stored 0..24) and friendship (0..200) with the
    // other force, written on both sides (each only for ids 0..51).
    void SetAllianceValue(int nOtherForceId, int nMonths);
    void SetFriendshipValue(int nOtherForceId, int nValue);

    // --- Officer groups ---
    // Group 0..4, slot 0..6 (anything else is ignored); the id is stored
    // clamped to 0..6000.
    void SetGroupPerson(int nGroup, int nSlot, int nPersonId);
    int GetGroupPerson(int nGroup, int nSlot) const;
    // The member value beside each member word: his delay word, while it is
    // not 0 the member's policy does not count for the force. Same index
    // rules as the members.
    int GetGroupMemberDelay(int nGroup, int nSlot) const;
    void SetGroupMemberDelay(int nGroup, int nSlot, int nValue);
    void SetGroupPoints(int nGroup, int nPoints);
    int GetGroupPoints(int nGroup) const;
    // Member ids of the group in 1..6000; 0 for a group above 4.
    int CountGroupMembers(int nGroup) const;
    // The ruler's doctrine's bonus for the group plus its points; 0 when the
    // doctrine is not valid.
    int GetGroupValue(int nGroup) const;
    int GetGroupPolicyRating(int nGroup) const;
    int SumGroupPolicyRatings() const;

    // The mark "■" between colour escapes, then the ruler's full name, in a
    // temporary text buffer; empty when the ruler is not valid.
    std::string_view GetColourLabel() const;

    // --- Territory ---
    int CountCities() const;
    int CountDistricts() const;
    // The rules' stock limit of the force.
    std::uint32_t GetForceLimit() const;
    int CountPersons() const;
    CDistrictData* GetMainDistrict() const;

    // --- Proposals (ProposalTerms.cpp) ---
    // Whether this force accepts a proposal of a kind (4..9) that the
    // proposing force sends through the envoy, with the offer's amounts,
    // item and persons, the proposal's value n and its foothold.
    bool EvaluateProposalAcceptance(const CPersonData* pEnvoy, const CForceData* pProposer, int nKind,
                                    int nAmountA, int nAmountB, int nItemId, int nValue, int nPerson1,
                                    int nPerson2, int nPerson3, const CFootholdData* pFoothold) const;
    // Whether a foothold proposal of the proposing force is blocked for
    // this force before any price is weighed.
    bool IsProposalBlocked(const CForceData* pProposer, const CFootholdData* pFoothold) const;

    // --- Experience ---
    // Value I is the development record (the best sum of developed levels
    // of one month's area work), word J the notable record (the most
    // officers counted with an ability of 90 or more); each new record
    // brings experience.
    std::uint32_t GetDevelopmentRecord() const { return m_nValueI; }
    void SetDevelopmentRecord(std::uint32_t nValue) { m_nValueI = nValue; }
    int GetNotableRecord() const { return m_nWordJ; }
    void SetNotableRecord(int nValue) { m_nWordJ = static_cast<std::uint16_t>(std::clamp(nValue, 0, 65535)); }
    std::uint32_t GetExperience() const { return m_nExperience; }
    // The store: experience + n kept in 0..9999999.
    void AddExperiencePoints(int nPoints);
    // The rule: nothing for a force that is not valid or a negative amount
    // (false); otherwise the points are stored and the answer is whether
    // the experience level rose (game/rules/forces/ForceExperience.cpp).
    bool AddExperience(int nPoints);
    int GetExperienceLevel() const;
    // The level's bonus plus 30 (0 when the level's entry is not valid).
    int GetLevelValue() const;
    // The policy capacity of the force: its experience level's value.
    int GetPolicyCapacity() const { return GetLevelValue(); }
    // A whole government proposed at once (game/rules/forces/GovernmentProposal.cpp):
    // the five lists (cleared first) get the persons to seat in officer
    // groups 0..4; the result is the person to designate, or null for none.
    CPersonData* ProposeGovernment(std::array<qlib::ptr_list<CPersonData*>, 5>& groups) const;
    // Another name of the same proposal, used by the government screen.
    CPersonData* SelectGroupCandidate(std::array<qlib::ptr_list<CPersonData*>, 5>& groups) const
    {
        return ProposeGovernment(groups);
    }
    void GetExperienceProgress(int& nLevel, int& nInLevel, int& nSpan) const;
    // The level's group capacity less the points handed out; can be negative.
    int GetFreeGroupCapacity() const;

private:
    // What a reset and an elimination both clear: every field but the
    // relations, the alliances, the colour index, the fixed value and the
    // foothold lists; the date goes to day 0 and the policy tier to 11.
    void ClearPlayState();

    std::uint16_t m_nRuler = 0;
    std::uint8_t m_nFlags = 0;
    std::array<std::uint8_t, kForceCount> m_relations{};
    std::uint8_t m_nRankId = 0;
    std::uint8_t m_nKingdomId = 0;
    std::uint8_t m_nColourIndex = kDefaultColourIndex;
    std::uint8_t m_nByteC = 0; // stored in every archive; no rule reads it yet
    bool m_bRestartFlag = false; // working state of the AI, not stored
    std::int8_t m_nPurpose = 0;  // working state of the AI, not stored
    std::uint8_t m_nWaterFormationId = 0; // working value of the AI, not stored
    std::int8_t m_nValueD = 0; // signed, stored in every archive; no rule reads it yet
    GameDate m_date{};
    std::uint16_t m_nStrategist = 0;
    std::array<SForceGroup, kGroupCount> m_groups{};
    std::array<std::uint8_t, kForceCount> m_alliances{};
    std::uint16_t m_nFixedValue = 0;
    std::array<std::uint16_t, kGemCountEntries> m_gemCounts{};
    std::uint8_t m_nPolicyTier = kResetPolicyTier;
    std::uint8_t m_nHostilityForce = 0;
    std::uint8_t m_nHostilityFoothold = 0;
    std::uint8_t m_nEnmityMonths = 0; // byte F
    std::uint16_t m_nHostilityValue = 0;
    std::uint32_t m_nExperience = 0;
    std::uint8_t m_nByteG = 0;  // stored in every archive; no rule reads it yet
    std::uint16_t m_nWordH = 0; // stored in every archive; no rule reads it yet
    std::uint16_t m_nStrategistCounter = 0;
    std::uint32_t m_nValueI = 0;             // saves only; no rule reads it yet
    std::uint16_t m_nWordJ = 0;              // saves only; no rule reads it yet
    std::array<std::uint16_t, 2> m_wordsK{}; // saves only; no rule reads them yet
    std::array<std::uint8_t, kForceListLength> m_targetForces{};
    std::array<std::uint8_t, kForceListLength> m_friendForces{};
    std::uint8_t m_nByteN = 0; // never stored; cleared with the play state
    std::array<qlib::ptr_list<CFootholdData*>, 3> m_footholdLists;
};

// A force kept outside the pool (the policy screens' working force), with
// the id it reports.
class CForceDataTmp : public CForceData {
public:
    explicit CForceDataTmp(int nId = 0) : m_nOwnId(nId) {}
    int GetId() const override { return m_nOwnId; }

private:
    std::int32_t m_nOwnId = 0;
};

// The force named by the 8-bit force id of a district (above 51: force 0).
CForceData* GetForceByIdByte(const CDistrictData& district);
// The person named by the force's ruler word (above 6000: person 0).
CPersonData* GetPersonByIdWord(const CForceData& force);
// The person named by the force's strategist word (above 6000: person 0).
CPersonData* GetLinkedPerson(const CForceData& force);
