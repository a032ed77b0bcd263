#pragma once
// Custom and bonus persons: the two reserved ranges of person ids besides
// the scenario's persons. The player designs up to 150 custom persons (ids
// 3001..3150) in the person editor, whose records live in the custom person
// table; 49 bonus persons (ids 2001..2049) take part in every game. Custom
// records are built into world persons, the reserved persons are parked out
// of play before a scenario is chosen, and prepared (placed, paired, grouped
// and given their compatibility and inclinations) when a game starts with
// them. The editor's list columns read the records through the readers
// below.
//
// The table belongs to the person editor; how it stores its records is its
// own affair. The rules only need the 150 slots and the fields below.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CPersonData;
class CPolicyData;

namespace custom_persons {
inline constexpr int kFirstCustomId = 3001;
inline constexpr int kLastCustomId = 3150;
inline constexpr int kSlotCount = kLastCustomId - kFirstCustomId + 1;
inline constexpr int kFirstBonusId = 2001;
inline constexpr int kLastBonusId = 2049;
inline constexpr int kOutOfPlayStatus = 9;
// The inclination rows' values.
inline constexpr int kInclinationLimit = 20;
} // namespace custom_persons

// One custom person as the editor keeps it, in the order of its fields. A
// record with id 0 is an empty slot. Texts are NUL-terminated within their
// fields (a full field has no terminator).
struct CustomPersonRecord {
    std::array<std::uint8_t, 8> m_header{};
    std::uint32_t m_nId = 0;
    std::array<char, 5> m_nameA{};
    std::array<char, 5> m_nameB{};
    std::array<char, 5> m_nameC{};
    std::array<char, 13> m_readingA{};
    std::array<char, 13> m_readingB{};
    std::array<char, 13> m_readingC{};
    std::uint16_t m_nReferencePerson = 0;
    std::uint8_t m_nGender = 0;
    std::uint8_t m_nUnusedA = 0;
    std::uint16_t m_nBirthYear = 0;
    std::uint16_t m_nDeathYear = 0;
    std::uint16_t m_nLineage = 0; // 0: the person himself
    std::uint16_t m_nFirstLinked = 0;
    std::uint16_t m_nSecondLinked = 0;
    std::uint16_t m_nPaired = 0;
    std::uint16_t m_nKinGroup = 0;
    // The person whose compatibility is inherited; 0 or the person himself
    // means a random compatibility.
    std::uint16_t m_nCompatibilitySource = 0;
    std::uint8_t m_nCompatibility = 0; // 0: resolved from the source
    std::uint8_t m_nUnusedB = 0;
    std::array<std::uint16_t, 8> m_relationA{};
    std::array<std::uint16_t, 8> m_relationB{};
    std::array<std::uint8_t, 5> m_abilities{};
    std::array<std::uint8_t, 9> m_personalities{};
    std::array<std::uint8_t, 2> m_unusedC{};
    std::uint32_t m_nFlags = 0; // bits 0..20: the formations he can lead
    std::array<std::uint8_t, 10> m_tactics{};
    std::uint8_t m_nDoctrine = 0;
    std::uint8_t m_nPolicy = 0;
    std::uint8_t m_nPolicyBonus = 0;
    std::uint8_t m_nCharacter = 0;
    std::string m_freeText;
};

// The 150 slots; slot n (0..149) belongs to person id 3001 + n.
class CustomPersonTable {
public:
    // The record of a slot, or null for an empty slot or a slot outside
    // 0..149.
    const CustomPersonRecord* GetSlot(int nSlot) const;
    // The record of a person id 3001..3150, or null.
    const CustomPersonRecord* FindById(int nPersonId) const;
    // Puts a copy of the record into the slot (outside 0..149: nothing).
    void SetSlot(int nSlot, const CustomPersonRecord& record);
    void ClearSlot(int nSlot);
    void Clear();

private:
    std::array<std::unique_ptr<CustomPersonRecord>, custom_persons::kSlotCount> m_slots;
};

// The person editor's table (one per process, empty at start).
CustomPersonTable& GetCustomPersonTable();

// Every non-empty record of slots 0..149 whose id is 3001..3150, in slot
// order, becomes the person of that id.
void ApplyCustomPersonRecords(const CustomPersonTable& table);
// Builds the person of the id from the record: 1 when built; 0 for a
// missing or empty record, an id outside 3001..3150 or a person id no
// record carries. The person is left out of play (status 9).
int BuildPersonFromCustomRecord(const CustomPersonTable& table, const CustomPersonRecord* pRecord, int nPersonId);
// Every valid custom and bonus person goes out of play without a district.
void ParkSpecialPersons();

// The generator of the start preparation's random cities: the standard
// library's rand seeded once from the millisecond clock in the game; tests
// give their own.
using SpecialPersonRandom = std::function<int()>;
// Prepares every valid custom and bonus person for a game that starts with
// them: in the person list, a valid home and location, a lineage, partner,
// kin group, compatibility, clean relation lists, inclinations and loyalty.
void PrepareSpecialPersonsForStart(const CustomPersonTable& table);
void PrepareSpecialPersonsForStart(const CustomPersonTable& table, const SpecialPersonRandom& random);

// The steps of the preparation, each for one person.
void LinkPartner(CPersonData& person);
void LinkSwornGroup(CPersonData& person);
// The compatibility of a custom person whose own is 0, resolved through
// his record's source (which may be resolved in turn) or at random; stored
// and returned. Others return their own. A chain of sources that comes back
// to a person already passed ends with a random value as at the origin.
int ResolveCompatibility(const CustomPersonTable& table, CPersonData& person, const CPersonData& origin);
void CleanRelationLists(CPersonData& person);
void ComputeInclinationValues(CPersonData& person);

// The person named by a person id word (ids above 6000: person 0; null when
// no person carries the id).
CPersonData* GetFirstLinkedPersonOf(const CPersonData& person);
CPersonData* GetSecondLinkedPersonOf(const CPersonData& person);
CPersonData* GetPairedPersonOf(const CPersonData& person);
CPersonData* GetKinGroupPersonOf(const CPersonData& person);

// Readers of the editor's list columns.
namespace custom_record {
std::string FullName(const CustomPersonRecord& record);    // name A then name B
std::string FullReading(const CustomPersonRecord& record); // reading A then reading B
std::string NameC(const CustomPersonRecord& record);
std::string ReadingC(const CustomPersonRecord& record);
// Byte n of the block; 0 for n outside the block (5, 9 and 10 bytes).
int Ability(const CustomPersonRecord& record, int n);
int Personality(const CustomPersonRecord& record, int n);
int Tactics(const CustomPersonRecord& record, int n);
// The compatibility source as a person record (null when no person carries
// it).
CPersonData* CompatibilitySourcePerson(const CustomPersonRecord& record);
// The policy record of the policy byte (ids above 100: policy 0).
CPolicyData* PolicyRecord(const CustomPersonRecord& record);
// The policy's base value plus the bonus, at least 1; 1 for an invalid
// policy.
int PolicyLevel(const CustomPersonRecord& record);
// Bit n of the flags for n 0..20; 0 otherwise.
int Flag(const CustomPersonRecord& record, int n);
} // namespace custom_record
