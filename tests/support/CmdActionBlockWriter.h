#pragma once
// Byte-exact writer of the command action registry block of the save body
// and of the state records of single actions, from plain descriptions, so
// that tests can build sound blocks and damaged ones (wrong counts, ids,
// reference kinds, free chains or end markers) without going through the
// registry that reads them.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace worldbuild {

// A stored reference: kind 0..7 (other kinds for damaged records) and its
// pool position; kind 0 writes the position's low 16 bits as its filler.
struct SStoredTarget {
    std::int32_t m_nKind = 0;
    std::int32_t m_nPosition = 0;
};

struct SStoredDate {
    std::int16_t m_nYear = 0;
    std::uint8_t m_nMonth = 1;
    std::uint8_t m_nDay = 1;
    std::uint8_t m_nHour = 0;
};

// One action: the kind decides which fields after the base are written
// (move kinds 1 and 15: start date and route; the other kinds: start date,
// end date and stay hex; then the kind's own fields).
struct SStoredCmdAction {
    std::int32_t m_nKind = 1;
    std::int32_t m_nId = 1301;
    std::vector<std::int32_t> m_members;
    std::optional<std::int32_t> m_nMemberCount; // written instead of the list's size
    std::uint8_t m_nDistrictId = 0;
    std::uint16_t m_nHomeFootholdId = 0;
    std::int32_t m_nStarted = 0;
    std::int32_t m_nFinished = 0;
    std::int32_t m_nAbort = 0;
    std::vector<SStoredTarget> m_targets;
    std::optional<std::int32_t> m_nTargetCount; // written instead of the list's size
    std::int32_t m_nStepped = 0;
    std::uint16_t m_nStartHexId = 48400;
    std::int32_t m_nPlayerOrder = 0;
    std::int32_t m_nSuccessRate = 0;
    SStoredDate m_startDate;
    std::vector<std::int32_t> m_route; // move kinds
    SStoredDate m_endDate;             // stay kinds
    std::uint16_t m_nStayHexId = 48400;
    std::uint8_t m_nTargetForceId = 0; // employ, diplomacy, strategy
    std::uint8_t m_nHomeForceId = 0;   // employ, search, diplomacy, strategy
    std::optional<std::int32_t> m_nStoredKindCode; // diplomacy, strategy: the kind unless set
    std::uint16_t m_nGiftItemId = 0;
    std::int32_t m_nGiftGold = 0;
    std::int32_t m_nGiftFood = 0;
    std::uint8_t m_nExtra = 0;
    std::uint16_t m_nReturnLocation = 0;            // disappear
    std::array<std::int32_t, 2> m_savedWords{};     // return
};

// The state record of one action (without its kind code in front).
std::vector<std::uint8_t> StoredCmdActionRecord(const SStoredCmdAction& action);

struct SStoredRegistryBlock {
    // Empty: the chain of a fresh registry (entry i holds i - 1, entry 0
    // holds 1302) with head 1301.
    std::vector<std::uint16_t> m_freeLinks;
    std::uint16_t m_nFreeHead = 1301;
    std::vector<SStoredCmdAction> m_active;
    std::vector<SStoredCmdAction> m_retired;
    std::int32_t m_nMarker = 0xCA1420;
};

// The fresh free chain of 1302 entries.
std::vector<std::uint16_t> FreshFreeLinks();
// The whole block: links, head, both sections (u32 count, then per action
// its i32 kind and its record) and the marker.
std::vector<std::uint8_t> StoredRegistryBlock(const SStoredRegistryBlock& block);

} // namespace worldbuild
