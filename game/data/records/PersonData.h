#pragma once
// A person of the world: a ruler, an officer serving a force, an
// unaffiliated or captive person, or one of the special persons the game
// keeps. The root keeps 1451 person records; other records name a person by
// the person id (0..6000) carried in the record's first field, which the
// root resolves through its person id table.

#include "engine/platform/memory/PtrList.h"
#include "game/data/records/RecordBase.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class CAreaData;
class CArmyUnitData;
class CCityData;
class CCmdAction;
class CDistrictData;
class CDoctrineData;
class CFootholdData;
class CForceData;
class CHexData;
class CItemData;
class CTacticsData;
class CPersonalityData;

// Where a location code points, as GetLocation splits it.
enum class ELocationType : std::int32_t {
    City = 5,
    Gate = 6,
    Area = 10,
    ArmyUnit = 27,
    None = 255,
};

// Person statuses.
namespace person_status {
inline constexpr int kEmpty = 0;
inline constexpr int kRuler = 1;
inline constexpr int kDistrictHead = 2;
inline constexpr int kGovernor = 3;
inline constexpr int kOfficer = 4;
inline constexpr int kLastServing = 4; // 1..4 serve a force
inline constexpr int kUnaffiliated = 5;
inline constexpr int kCaptive = 6;
inline constexpr int kNotAppeared = 7;
inline constexpr int kAppearedWithoutForce = 8;
inline constexpr int kOutOfPlay = 9;
} // namespace person_status

class CPersonData : public IGameData {
public:
    static constexpr int kLikedSlots = 8;
    static constexpr int kPersonalitySlots = 9;
    static constexpr int kTacticsSlots = 10;
    static constexpr int kRuleCounters = 10;
    static constexpr int kMaxPersonalityCounter = 720;
    // Persons with these ids are valid whatever their status.
    static constexpr int kFirstSpecialId = 5001;
    static constexpr int kLastSpecialId = 5100;
    // Persons made during play carry a free-text name.
    static constexpr int kFirstCustomNameId = 3001;
    static constexpr int kLastCustomNameId = 3150;

    CPersonData();

    DataTypeCode GetDataType() const override { return DataTypeCode::Person; }
    // Not record 0, and a special person or one with a status.
    bool IsValid() const override;
    void Clear() override {}
    // The stored layout: rows shared by every archive, then (saves only) the
    // running state; see PersonData.cpp.
    bool SerializeState(ArchiveStream& stream) override;
    bool SerializeFixed(ArchiveStream& stream) override;
    // Repairs a loaded person: caps the abilities, releases a serving person
    // whose force is gone, and moves him to the district of his home
    // foothold when it belongs to his force.
    void AfterLoad() override;

    // Every field 0 (texts zero-filled, the free-text name emptied) except
    // byte D, which becomes 100.
    void Reset();
    // A person leaving the world keeps his identity, names, face, birth and
    // character values; his ties, slots, counters and marks are cleared.
    void ClearState();

    // Position in the person pool (0..1450); not the person id.
    int GetId() const;
    int GetPersonId() const { return m_nPersonId; }
    void SetPersonId(int nPersonId);

    // Location.
    int GetLocationCode() const { return m_nLocation; }
    // Splits the location code into a type and an index within that type.
    void GetLocation(ELocationType& type, int& nIndex) const;
    ELocationType GetLocationType() const;
    bool IsInFoothold() const;
    // Stores the code of a place: type 5 a city 0..51, type 6 a gate 1..10,
    // type 27 an army unit 1..500, any other type an area 1..500; a place
    // out of range stores 0.
    void SetLocation(int nType, int nIndex);
    // Stores a location code as it stands (a code kept by a rule), at most
    // the last area's code; a negative code stores 0.
    void SetLocationCode(int nCode);
    // The name of where the person stands (the name of city 0 when nowhere).
    std::string_view GetLocationName() const;
    int GetHomeFootholdId() const { return m_nHomeFoothold; }
    void GetHomeFootholdLocation(ELocationType& type, int& nIndex) const;
    // Type 5 stores a city below 52 (else 0), type 6 a gate 1..10 as its
    // foothold id (else 0); other types leave the field unchanged.
    void SetHomeFoothold(int nType, int nIndex);
    // The home foothold by its foothold id: a gate's id 52..61 as its gate,
    // any other id as a city (ids above 51 store 0).
    void SetHomeFootholdId(int nFootholdId);

    // Affiliation.
    int GetDistrictId() const { return m_nDistrictId; }
    // Stores the district clamped to 0..51; a district of the player's force
    // has the person-count achievement checked again. The flag is unused.
    void SetDistrictId(int nDistrictId, int nFlag = 0);
    CDistrictData* GetDistrict() const;
    // The force of the person's district; force 0 when the district is not
    // in use.
    CForceData* GetForce() const;
    int GetForceId() const;
    // The colour of the force the person serves through his district; the
    // default colour when the person, the district or the force (other than
    // a special one) is not valid (game/rules/forces/ForceRelations.h).
    std::uint32_t GetForceColor(int nVariant) const;
    // The ruler of the person's force; person 0 when the force is not valid
    // or its ruler id is beyond the ids.
    CPersonData* GetRuler() const;
    bool IsOfForce51() const;
    bool IsOfForces46To50() const;
    // The person is the designated person (strategist) of his valid force.
    bool IsForceKeyPerson() const;
    // The army unit the person stands in (unit 0 elsewhere); with
    // bOnlyIfLeader, unit 0 unless he leads it.
    CArmyUnitData* GetArmyUnit(bool bOnlyIfLeader) const;
    int GetArmyUnitId(bool bOnlyIfLeader) const;
    // The first valid order of the world whose members include the person.
    CCmdAction* GetCmdAction() const;
    // The command ratings of this person as the agent (0 failure, 1
    // success, 2 great success; the area rating 0 or 1), seeded so that a
    // preview and the final roll agree (game/rules/orders/CommandRatings.cpp).
    int RateCommandAgainstForce(const CForceData* pFirst, const CForceData* pSecond) const;
    int RateCommandAgainstAreaCity(const CAreaData* pArea) const;
    int RateCommandAgainstArea(const CAreaData* pArea) const;
    int RateCommandAgainstPerson(const CPersonData* pTarget) const;
    int RateCommandAgainstFoothold(const CFootholdData* pCity) const;
    // The person is on a disappear order.
    bool IsOnOrderKind16() const;
    bool IsAwayFromHome() const;
    // The hex where the person is: his order's current hex, else that of his
    // location; null when he is nowhere.
    CHexData* GetHex() const;

    // Status.
    int GetStatus() const { return m_nStatus; }
    void SetStatus(int nStatus);
    bool HasStatus(int nStatus) const { return m_nStatus == nStatus; }
    bool IsServing() const;
    // The person iterators' filter: 0 serving, 1 captive, 2 unaffiliated, 3
    // appeared without a force, 4 everyone, others no one.
    bool MatchesStatusFilter(int nMode) const;

    // Names. The fixed fields are read only through these bounded views.
    std::string_view GetFamilyName() const { return FieldText(m_szFamilyName); }
    std::string_view GetGivenName() const { return FieldText(m_szGivenName); }
    std::string_view GetThirdName() const { return FieldText(m_szThirdName); }
    std::string_view GetFamilyNameReading() const { return FieldText(m_szFamilyReading); }
    std::string_view GetGivenNameReading() const { return FieldText(m_szGivenReading); }
    std::string_view GetThirdNameReading() const { return FieldText(m_szThirdReading); }
    // Family and given name joined, in a temporary text buffer.
    const char* GetFullName() const;
    const char* GetFullNameReading() const;
    // The family name followed by the third name, or by the given name when
    // the third is empty, in a temporary text buffer.
    const char* GetNameWithThirdName() const;
    // The setters copy at most the field's width without splitting a
    // double-byte character and zero-fill the rest.
    void SetShortNameA(std::string_view text) { SetFieldText(m_szFamilyName, text); }
    void SetShortNameB(std::string_view text) { SetFieldText(m_szGivenName, text); }
    void SetShortNameC(std::string_view text) { SetFieldText(m_szThirdName, text); }
    void SetLongNameA(std::string_view text) { SetFieldText(m_szFamilyReading, text); }
    void SetLongNameB(std::string_view text) { SetFieldText(m_szGivenReading, text); }
    void SetLongNameC(std::string_view text) { SetFieldText(m_szThirdReading, text); }
    // The free-text name of a person made during play (ids 3001..3150);
    // empty for everyone else, whose setter does nothing.
    std::string_view GetCustomName() const;
    void SetCustomName(std::string_view text);

    // Relations: liked persons (relation list A) and disliked persons
    // (relation list B).
    int GetLikedPerson(int nSlot) const;
    int GetDislikedPerson(int nSlot) const;
    void SetLikedPerson(int nSlot, int nPersonId);
    void SetDislikedPerson(int nSlot, int nPersonId);
    // Clears the list and appends each valid person of the slots in order;
    // returns the list size.
    int GetRelationListA(qlib::ptr_list<CPersonData*>& list) const;
    int GetRelationListB(qlib::ptr_list<CPersonData*>& list) const;
    bool IsInRelationListA(const CPersonData* pOther) const;
    bool IsInRelationListB(const CPersonData* pOther) const;
    // Drops every slot naming the other person (and every id outside
    // 1..6000) and packs the rest from the first slot on.
    void RemoveLikedPerson(const CPersonData* pOther);
    void RemoveDislikedPerson(const CPersonData* pOther);
    int GetPartner() const { return m_nPartner; }
    void SetPartner(int nPersonId);
    int GetKinGroup() const { return m_nKinGroup; }
    void SetKinGroup(int nPersonId);
    int GetFirstLinkedPerson() const { return m_nFirstLinkedPerson; }
    int GetSecondLinkedPerson() const { return m_nSecondLinkedPerson; }
    void SetLinkedPersons(int nFirst, int nSecond);
    int GetCompatibility() const { return m_nCompatibility; }
    void SetCompatibility(int nValue);
    int GetBirthYear() const { return m_nBirthYear; }
    // The year the person's life is due to end (the lifespan year).
    int GetLifespanEndYear() const { return m_nLifespanYear; }
    void SetLifespanEndYear(int nYear) { m_nLifespanYear = static_cast<std::uint16_t>(nYear); }
    // The origin word: the family (blood line), named by the person id of
    // its founder; 0 for none.
    int GetFamilyId() const { return m_nFamilyId; }
    void SetFamilyId(int nFamilyId);
    // Byte C: the rank inside the family, smaller is senior.
    int GetFamilyRank() const { return m_nByteC; }
    void SetFamilyRank(int nRank);
    // The first byte of bytes J: the person's class (character type 0..16).
    int GetPersonClass() const { return m_bytesJ[0]; }
    void SetPersonClass(int nClass);
    void SetBirthYear(int nYear);
    // The year fields around the birth year: the year the person appears
    // (the field before it) and the year his life ends (the one after).
    int GetAppearanceYear() const { return m_nAppearanceYear; }
    void SetAppearanceYear(int nYear) { m_nAppearanceYear = static_cast<std::uint16_t>(nYear); }
    // Byte B, the lifespan flag: 1 selects the variant lifespan rules (five
    // more years before illness, a slower rise of the old-age risk).
    int GetLifespanFlag() const { return m_nLifespanFlag; }
    void SetLifespanFlag(int nFlag) { m_nLifespanFlag = static_cast<std::uint8_t>(nFlag); }
    int GetLifespanYear() const { return m_nLifespanYear; }
    void SetLifespanYear(int nYear) { m_nLifespanYear = static_cast<std::uint16_t>(nYear); }

    // Personalities.
    int GetPersonalityId(int nSlot) const;
    // How many of the nine personality slots hold an id.
    int CountPersonalities() const;
    // Slot 0..8; the id clamped to 0..200. A changed id clears the slot's
    // enable bit and counter.
    void SetPersonality(int nSlot, int nId);
    bool HasPersonality(int nId) const;
    int GetPersonalities(qlib::ptr_list<CPersonalityData*>& list) const;
    bool IsPersonalityEnabled(int nSlot) const;
    void SetPersonalityEnabled(int nSlot, bool bOn);
    int GetPersonalityCounter(int nSlot) const;
    // Slot 0..8, value clamped to 0..720; other slots change nothing.
    void SetPersonalityCounter(int nSlot, int nValue);

    // Post, doctrine and policy.
    int GetPostId() const { return m_nPostId; }
    void SetPostId(int nPostId);
    int GetDoctrineIdByte() const { return m_nDoctrineId; }
    void SetDoctrineId(int nDoctrineId);
    // The doctrine of the person named by this record's person id (above 6:
    // doctrine 0), and its pool position (0 when not valid).
    CDoctrineData* GetDoctrine() const;
    int GetDoctrineId() const;
    int GetPolicyId() const { return m_nPolicyId; }
    void SetPolicyId(int nPolicyId);
    // The policy bonus is also the person's policy skill: how many levels
    // his policy adds to his force's policy rows.
    int GetPolicyBonus() const { return m_nPolicyBonus; }
    void SetPolicyBonus(int nValue);
    // How well the person's policy serves; nearRuler is set to 1 when his
    // doctrine lies within two steps of his ruler's. With bRaw, the policy's
    // own rating only.
    int GetPolicyRating(int& nNearRuler, bool bRaw) const;

    // Abilities.
    int GetAbility(int n) const;
    void SetAbility(int n, int nValue);
    // Values E (one byte per ability) and the five ability words: set to
    // fixed values when a custom person is built; no rule reads them yet.
    // Another n reads 0 and changes nothing.
    int GetAbilityValueE(int n) const;
    void SetAbilityValueE(int n, int nValue);
    int GetAbilityWord(int n) const;
    void SetAbilityWord(int n, int nValue);
    // Byte I: the generic voice group (1..13) of a created person.
    int GetVoiceType() const { return m_nVoiceType; }
    void SetVoiceType(int nValue) { m_nVoiceType = static_cast<std::uint8_t>(nValue); }
    int GetIllness() const { return m_nIllness; }
    void SetIllness(int nValue);
    // Ability n (0..4) after illness, items and post or rank: 1..120 (the
    // fifth 1..100); 0 for another n.
    int GetEffectiveAbility(int n) const;
    int GetEffectiveAbilityTotal() const;
    int GetMaxEffectiveAbility() const;
    int GetTotalAbility(bool bRaw) const;
    // Over the person's items of effect kind nKind: the largest effect value,
    // or with bSum their sum; 0 when there is none.
    int GetItemEffectValue(int nKind, bool bSum) const;
    // Current year - birth year + 1, at least 0.
    int GetAge() const;
    // factor x the person's personality effect value of a kind; 0 for a
    // person not valid (game/rules/armies).
    int ScalePersonalityEffect(int nKind, int nFactor) const;
    // The command limit of the person's post, or of his force's rank for a
    // ruler, with his personality's term.
    int GetCommandLimit() const;

    // Other stored values.
    int GetFaceNumber() const { return m_nFaceNumber; }
    void SetFaceNumber(int nValue);
    // The profile byte after the face number, copied with the face when a
    // person is made from a template.
    int GetProfileByteA() const { return m_nByteA; }
    void SetProfileByteA(int nValue) { m_nByteA = static_cast<std::uint8_t>(nValue); }
    int GetGender() const { return m_nGender; }
    // 0 or 1; any other value stores 0.
    void SetGender(int nGender);
    int GetAttachment() const { return m_nAttachment; }
    void SetAttachment(int nValue);
    int GetByteD() const { return m_nByteD; }
    // Byte D is the person's stamina (strength) 0..100: lowered by duels,
    // regained every turn up to what his wounds allow.
    int GetStamina() const { return m_nByteD; }
    // Stored clamped to 0..100.
    void SetStamina(int nValue);
    // The court office the person holds (word D; 0 none).
    int GetCourtOffice() const { return m_nWordD; }
    void SetCourtOffice(int nValue) { m_nWordD = static_cast<std::uint16_t>(nValue); }
    std::uint32_t GetAbilityExperience(int n) const;
    void SetAbilityExperience(int n, std::uint32_t nValue);
    // The person flags (stored as the life flags).
    int GetPersonFlags() const { return m_nPersonFlags; }
    void SetPersonFlags(int nFlags);
    int GetEntryYear() const { return m_nEntryYear; }
    void SetEntryYear(int nYear);
    int GetRuleCounter(int n) const;
    // Rule counters 1, 8 and 9: fidelity, prestige and ambition.
    static constexpr int kFidelityCounter = 1;
    static constexpr int kPrestigeCounter = 8;
    static constexpr int kAmbitionCounter = 9;
    int GetFidelity() const { return GetRuleCounter(kFidelityCounter); }
    int GetPrestige() const { return GetRuleCounter(kPrestigeCounter); }
    int GetAmbition() const { return GetRuleCounter(kAmbitionCounter); }
    // Person flag bit 0: the person has acted (is engaged) this turn.
    static constexpr int kFlagEngaged = 0x01;
    bool IsEngaged() const { return (m_nPersonFlags & kFlagEngaged) != 0; }
    void SetRuleCounter(int n, int nValue);
    // The ten rule counters (the signed values from the duel bonus to the
    // ambition), sign-extended, in record order. (A rule operation:
    // game/rules/turn/HexMapData.cpp.)
    void CopyPersonValues(std::array<std::int32_t, kRuleCounters>& values) const;
    int GetTacticsId(int nSlot) const;
    // Tactics slot 0..9 (others change nothing); ids above 130 store 0.
    void SetTacticsId(int nSlot, int nTacticsId);
    // The state of the person's service, cleared when he leaves a force:
    // the person he bears a grudge against and its months (the grudge
    // ends at 0 months), the force a captive was taken from (0..51), the
    // months spent in captivity (at most 100) and the counters of the
    // present service.
    int GetGrudgePersonId() const { return m_nGrudgePersonId; }
    // Clamped to 0..6000.
    void SetGrudgePersonId(int nPersonId);
    int GetGrudgeMonths() const { return m_nGrudgeMonths; }
    void SetGrudgeMonths(int nMonths);
    int GetCapturedFromForceId() const { return m_nCapturedFromForceId; }
    void SetCapturedFromForceId(int nForceId);
    int GetCaptivityMonths() const { return m_nCaptivityMonths; }
    void SetCaptivityMonths(int nMonths);
    int GetServiceCounter(int n) const;
    void ClearServiceCounters() { m_serviceCounters = {}; }
    // The first counter is the person's service word, by which the AI
    // ranks army unit leaders.
    int GetServiceWord() const { return m_serviceCounters[0]; }
    void SetServiceWord(int nValue) { m_serviceCounters[0] = static_cast<std::uint16_t>(nValue); }
    // The wound state is the illness byte: 0 healthy, 1 light, 2 heavy,
    // 3 critical.
    int GetWoundState() const { return m_nIllness; }
    void SetWoundState(int nState) { SetIllness(nState); }
    // A disaster's sickness: a healthy or lightly sick person not on a
    // command action of kind 16 falls sicker by one state with a 4 % chance;
    // true when he did and belongs to the player's force, who is told
    // (game/rules/battle/DisasterEffects.cpp).
    bool RollSickness();
    // Person flag bit 5 (intervention refused) and bit 7 (joined this
    // turn).
    static constexpr int kFlagRefusedIntervention = 0x20;
    static constexpr int kFlagJoined = 0x80;
    // Person flag bit 3: the person's life event (his life running out)
    // has been shown.
    static constexpr int kFlagLifeEventShown = 0x08;

    // The success rate of this person's fire attack on the hex: at least 5
    // (the effect of kind 26 of his unit can raise it above 100); 100 with
    // fire immunity; 0 for a target whose defender is immune
    // (game/rules/map/HexFire.cpp).
    int ComputeHexActionSuccessRate(const CHexData* pHex) const;

    // --- Search (game/rules/persons/CommandRolls.cpp) ---
    // Whether this searcher finds an amount in the area: a global
    // RollPercent on half his search ability (at least 1), then an amount
    // from seeded draws; the amount is 0 when nothing was found.
    bool RollSearchAmount(const CAreaData* pArea, int* pAmount) const;

    // --- Service: leaving, joining and placement
    // (game/rules/persons/PersonService.cpp) ---
    // Releases the person from his force to an area near his home (or the
    // target foothold's area): 1 when released; 0, with nothing changed,
    // when no place is found. The causing person (may be null) gets a
    // 12-month grudge.
    int ReleaseFromForce(CPersonData* pCause, CFootholdData* pTarget);
    // Joins the district's force at the foothold, keeping his location;
    // with a null suppress value a defection changes the old force's
    // relation. 0 for an invalid person or a ruler without the flag.
    int JoinForceAtFoothold(CDistrictData* pDistrict, CFootholdData* pFoothold, const void* pSuppress,
                            bool bRulerAllowed);
    // Back to his force's seat (released when he has no force); 0 for an
    // invalid person.
    int ReturnToForceSeat();
    // A free person's monthly chance to volunteer to the force of the area
    // he stays in; the player's force only collects him in the list.
    int RollVolunteer(qlib::ptr_list<CPersonData*>& playerList);
    int GetVolunteerChance() const;
    // An appearing person joins the force of his sponsor.
    int JoinSponsorForce(CPersonData* pSponsor);
    // Clears the posts lost by a move to the district and foothold (either
    // may be null); whether any was cleared.
    bool ClearPosts(CDistrictData* pDistrict, CFootholdData* pFoothold);
    // Zeroes every assigned-person slot of the player's that names him.
    void RemoveFromAssignedSlots();
    // The loyalty he shows the ruler's force (the base loyalty); 1 when set.
    int ResetLoyaltyFromRuler(const CPersonData* pRuler);
    // A new home foothold after his home was lost: the nearest other city
    // of his district, or another city of his force (a ruler with no other
    // city in his district moves to the district with the lowest order
    // that he does not head and takes it over); the districts are reviewed
    // (game/rules/forces/DistrictReview.cpp). Always 1.
    int FindNewSeat();

    // --- Seizing a city and going home
    // (game/rules/persons/PersonSeizure.cpp) ---
    // The person seizes the city and founds a force there; the new force,
    // or null when no force record is free.
    CForceData* SeizeFoothold(CCityData* pCity, bool bMovePersons);
    // 0 when the person already stands at the foothold, 1 when a move
    // order there was issued.
    int MoveHomeTo(CFootholdData* pFoothold);
    // --- Appearance, illness and natural death
    // (game/rules/persons/PersonLifecycle.cpp) ---
    // The sponsor of an appearing person: his spouse at once when in play,
    // else his first, then his second parent, then the eldest ruler
    // sharing a parent with him, then the eldest ruler of his family; null
    // when nobody.
    CPersonData* FindAppearanceSponsor() const;
    // The player hears of the person who joined his force through a
    // sponsor; 1 when announced. The sponsor is forgotten either way.
    int AnnounceAppearance();
    // Per cent chances of the illness and old-age steps; nLifespanEnd is the
    // effective end of the person's lifespan.
    int GetFallIllChance(int nLifespanEnd) const;
    int GetRecoveryChance() const;
    int GetIllnessDeathChance(int nLifespanEnd) const;
    int GetOldAgeDeathChance() const;
    // The person who sponsored an appearance until it is announced (the
    // transient value).
    int GetSponsorPersonId() const { return static_cast<int>(m_nTransientValue); }
    void SetSponsorPersonId(int nPersonId) { m_nTransientValue = static_cast<std::uint32_t>(nPersonId); }
    // --- Stamina and wounds (game/rules/persons/Recovery.cpp) ---
    // The duel bonus is rule counter 0, added to ability 1 in duel tests.
    int GetDuelBonus() const { return GetRuleCounter(0); }
    // Stamina regained up to the limit his wounds allow (a stamina above
    // that limit drops to it); true.
    bool RecoverStamina();

    // --- Monthly person rules (game/rules/persons/MonthlyPersonRules.cpp) ---
    // A captive's chance (percent 0..100) to escape this month.
    int GetEscapeChance() const;
    // The loyalty an officer or captive loses at a decline month, 0..11.
    int GetMonthlyLoyaltyLoss() const;
    // A free person standing in an area may move to an area of another
    // city; true when he moved.
    bool WanderToCity();
    // His chance (percent 0..100) to leave the area he stands in.
    int GetWanderChance() const;

    // --- Rise of new forces (game/rules/forces/ForceFounding.cpp) ---
    // Whether the person may found a force now; the list is filled with his
    // followers.
    bool CanFoundForce(qlib::ptr_list<CPersonData*>& followers) const;
    // Adds his followers to the list; the list size.
    int CollectFoundingFollowers(qlib::ptr_list<CPersonData*>& list) const;

    // --- Fate of a defeated leader (game/rules/battle/LeaderFate.cpp) ---
    // Wounds, or with bAnnihilation kills, the person; the result of Die
    // when he was killed, else 0.
    int RollBattleInjury(bool bAnnihilation, CPersonData* pOther);
    // Whether the capturing force takes him.
    bool RollCapture(const CForceData* pCapturingForce) const;
    // Makes him a captive of the unit (or of nobody); 1, 0 for an invalid
    // person.
    int TakeCaptive(CArmyUnitData* pUnit, bool bLog, bool bDialog);
    // Adds (once each) the person's personalities whose trigger kind is the
    // one given; true when one was added.
    bool CollectPersonalitiesByTrigger(int nTriggerKind, qlib::ptr_list<CPersonalityData*>& list) const;
    // --- Captives and captured rulers (game/rules/persons/CaptiveTreatment.cpp) ---
    // Person flag bit 4: the captive refused employment during the present
    // bringing-in of captives (cleared when it ends).
    static constexpr int kFlagRefusedEmployment = 0x10;
    // The captive joins the force of the foothold unless he refuses (a roll
    // by its ruler, skipped with bSkipRoll): 1 when he joined, 0 when he
    // refused. With bShow the text is shown spoken by him; pTextOut receives
    // a copy.
    int EmployCaptive(CFootholdData* pFoothold, bool bSkipRoll, bool bShow, std::string* pTextOut);
    // The foothold's ruler has the captive put to death; 1.
    int ExecuteCaptive(CFootholdData* pFoothold, bool bShow, std::string* pTextOut);
    // The captive is kept in the foothold's prison; 1.
    int ImprisonCaptive(CFootholdData* pFoothold);
    // The captive goes back to his force, whose friendship rises; 1.
    int ReleaseCaptive(CFootholdData* pFoothold, bool bShow, std::string* pTextOut);
    // The capturing force judges this captured ruler: executed or released;
    // 1.
    int DecideCapturedRulerFate(CForceData* pCapturingForce);
    // Puts the person into his home foothold: 1 when a return order was
    // issued, 0 when he stood there already or left his force (no valid
    // force or home of his force).
    int ReturnToHomeFoothold();
    // The person is settled where he stands, at his home foothold.
    int SettleAtHome();
    // --- The emperor's city and offers of service
    // (game/rules/persons/EmperorCity.cpp) ---
    // This free person offers his service to the force owning the area he
    // stands in; 1 when he joined, 0 when the player declined.
    int OfferService();

    // --- Death and succession (game/rules/persons/PersonDeath.cpp) ---
    // The person dies, killed by K (may be null) for a cause 0..2 (1 and 2
    // name K): announced when it matters to the player, logged with bLog,
    // taken out of every post, unit, order, tie and group, his items handed
    // on, his foothold's governor chosen again, status 9; a ruler's force
    // ends or gets a successor. 0 after a normal death; the old status (1)
    // when his force's elimination ended the game, the person then left
    // unmarked. With pTextOut the death text is copied there.
    int Die(CPersonData* pKiller, int nCause, bool bDissolveUnit, bool bShow, std::string* pTextOut, bool bLog);
    // The new ruler of the dead ruler's force; null when the force was
    // eliminated instead.
    CPersonData* ChooseSuccessor();
    // The successor takes this ruler's place; every person of the force
    // has his loyalty taken again and is appended to the emptied list.
    void InstallSuccessor(CPersonData* pSuccessor, qlib::ptr_list<CPersonData*>& members);
    // The items the person still holds go to K when valid, else to his
    // closest kin of his force, else lie in a random area of his home
    // city; an item promised by his running diplomacy action stays.
    void HandOverItems(CPersonData* pKiller);
    // Clears the state of his service: counters, flags, wounds, grudge,
    // captor, entry year and captivity months.
    void ClearServiceBlock();

    std::uint32_t GetTransientValue() const { return m_nTransientValue; }
    void SetTransientValue(std::uint32_t nValue) { m_nTransientValue = nValue; }

    // --- Army composition (game/rules/armies/ArmyComposition.cpp) ---
    // The person's rank as a leader for the purpose 0..4, with s soldiers
    // shared by n units.
    int ComputeCompositionScore(int nPurpose, int nSoldiers, int nUnitCount) const;
    // Clears the lists and adds the person's tactics usable in formation f,
    // the ones that suit the purpose and his stronger ability first, those
    // above id 30 before the others; pAll, when given, receives every valid
    // tactics of his, reordered the same last way.
    void ChooseTacticsForFormation(qlib::ptr_list<CTacticsData*>& tactics, int nPurpose, int nFormation,
                                   qlib::ptr_list<CTacticsData*>* pAll) const;

    // The formations the person can lead: bit n for formation n.
    std::uint32_t GetFormationMask() const { return m_nFormationMask; }
    void SetFormationMask(std::uint32_t nMask) { m_nFormationMask = nMask; }

private:
    struct SBlankTag {};
    // Every field at its zero default; Reset starts from this.
    explicit CPersonData(SBlankTag) {}

    int CollectRelationList(const std::array<std::uint16_t, kLikedSlots>& slots,
                            qlib::ptr_list<CPersonData*>& list) const;
    bool IsInRelationSlots(const std::array<std::uint16_t, kLikedSlots>& slots,
                           const CPersonData* pOther) const;
    void RemoveFromRelationSlots(std::array<std::uint16_t, kLikedSlots>& slots, const CPersonData* pOther);
    // Calls visit(item) for every item of the world's held-item list whose
    // holder person is this person.
    template <class TVisit> void ForEachOwnItem(TVisit&& visit) const;
    int GetPositionBonus(int n) const;

    std::uint16_t m_nPersonId = 0;
    TextField<5> m_szFamilyName{};
    TextField<5> m_szGivenName{};
    TextField<5> m_szThirdName{};
    TextField<13> m_szFamilyReading{};
    TextField<13> m_szGivenReading{};
    TextField<13> m_szThirdReading{};
    std::uint16_t m_nFaceNumber = 0;
    std::uint8_t m_nByteA = 0; // profile byte, kept by ClearState; no rule reads it yet
    std::uint8_t m_nGender = 0;
    std::uint16_t m_nAppearanceYear = 0;
    std::uint16_t m_nBirthYear = 0;
    std::uint16_t m_nLifespanYear = 0;
    std::uint8_t m_nLifespanFlag = 0; // byte B, kept by ClearState
    std::uint16_t m_nFamilyId = 0; // origin word: the person id of the family's founder
    std::uint16_t m_nFirstLinkedPerson = 0;
    std::uint16_t m_nSecondLinkedPerson = 0;
    std::uint8_t m_nByteC = 0; // family rank, kept by ClearState
    std::uint16_t m_nPartner = 0;
    std::uint16_t m_nKinGroup = 0;
    std::uint8_t m_nCompatibility = 0;
    std::array<std::uint16_t, kLikedSlots> m_likedPersons{};
    std::array<std::uint16_t, kLikedSlots> m_dislikedPersons{};
    std::uint8_t m_nDistrictId = 0;
    std::uint16_t m_nHomeFoothold = 0;
    std::uint16_t m_nLocation = 0;
    std::uint8_t m_nStatus = 0;
    std::uint8_t m_nPostId = 0;
    std::uint8_t m_nAttachment = 0;
    std::uint16_t m_nWordD = 0; // the court office
    std::array<std::uint8_t, 5> m_abilities{};
    std::uint8_t m_nByteD = 0; // profile byte, 100 after a reset and kept by ClearState
    std::array<std::uint8_t, 5> m_abilityValuesE{}; // values E, one per ability; no rule reads them yet
    std::array<std::uint16_t, 5> m_abilityWords{};
    std::array<std::uint32_t, 5> m_abilityExperience{};
    std::array<std::uint8_t, kPersonalitySlots> m_personalities{};
    std::uint32_t m_nFormationMask = 0; // value F: bit n lets the person lead formation n
    std::array<std::uint8_t, kTacticsSlots> m_tactics{}; // bytes G
    std::array<std::uint16_t, 9> m_wordsH{}; // state words; no rule reads them yet
    std::uint8_t m_nDoctrineId = 0;
    std::uint8_t m_nPolicyId = 0;
    std::uint8_t m_nVoiceType = 0; // byte I
    std::uint8_t m_nVoice = 0;
    std::array<std::uint8_t, 2> m_bytesJ{}; // the first (the class) is kept by ClearState
    std::array<std::uint16_t, 6> m_serviceCounters{}; // words K: counters of the present service
    std::uint8_t m_nPersonFlags = 0;
    std::uint8_t m_nIllness = 0;
    std::uint16_t m_nGrudgePersonId = 0;    // employment block person
    std::uint8_t m_nGrudgeMonths = 0;       // employment block value
    std::uint8_t m_nCapturedFromForceId = 0; // return byte
    std::uint16_t m_nEntryYear = 0;
    std::uint8_t m_nCaptivityMonths = 0; // byte O
    std::uint8_t m_nByteP = 0; // kept by ClearState; no rule reads it yet
    std::array<std::int16_t, kRuleCounters> m_ruleCounters{};
    std::uint8_t m_nPolicyBonus = 0;
    std::uint16_t m_nPersonalityEnableBits = 0;
    std::array<std::uint16_t, kPersonalitySlots> m_personalityCounters{};
    std::string m_customName;
    std::uint32_t m_nTransientValue = 0;
};

// The doctrine (above 6: doctrine 0) of the person named by a person id, as
// the first word of a person or a force record names one; null without a
// world.
CDoctrineData* GetDoctrineOfPersonId(int nPersonId);
