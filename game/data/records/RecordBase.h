#pragma once
// Shared pieces of the record classes: the defaults of the operations most
// records leave empty, the bounded reading and writing of fixed-width text
// fields, and the id bounds of the lookups.

#include "game/data/world/GameData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The operations a record has nothing to do for: Clear and AfterLoad do
// nothing, and a record without stored fields in a slot stores nothing and
// only answers whether the stream counts no error.
class CBasicRecord : public IGameData {
public:
    void Clear() override {}
    bool SerializeState(ArchiveStream& stream) override;
    bool SerializeFixed(ArchiveStream& stream) override;
    void AfterLoad() override {}

protected:
    CBasicRecord() = default;
    CBasicRecord(const CBasicRecord&) = default;
    CBasicRecord& operator=(const CBasicRecord&) = default;
};

// True when the stream counts no error; what every serializer answers.
bool IsStreamClean(const ArchiveStream& stream);

// A fixed-width text field of a record: multibyte text, zero-padded, with
// no terminating zero when it is full.
template <std::size_t N> using TextField = std::array<char, N>;

// The text of a field: its bytes up to the first zero, at most the width.
template <std::size_t N> std::string_view FieldText(const TextField<N>& field)
{
    std::size_t nLength = 0;
    while (nLength < N && field[nLength] != '\0') ++nLength;
    return std::string_view(field.data(), nLength);
}

// True for a byte that starts a double-byte character of the game's text
// code page (Shift-JIS).
constexpr bool IsDoubleByteLead(unsigned char nByte)
{
    return (nByte >= 0x81 && nByte <= 0x9F) || (nByte >= 0xE0 && nByte <= 0xFC);
}

// Copies at most nWidth bytes of text into pField without splitting a
// double-byte character (a lead byte that would take the last place, or
// whose trail byte is missing, ends the copy) and zero-fills the rest.
void CopyFieldText(char* pField, std::size_t nWidth, std::string_view text);
template <std::size_t N> void SetFieldText(TextField<N>& field, std::string_view text)
{
    CopyFieldText(field.data(), N, text);
}

// Highest id each lookup of the root accepts; larger ids (and negative ones)
// yield record 0 of the pool. The doctrine pool holds 11 records, but only
// ids up to 6 are looked up.
namespace record_ids {
inline constexpr int kMaxRegion = 11;
inline constexpr int kMaxState = 22;
inline constexpr int kMaxCity = 51;
inline constexpr int kMaxGate = 10;
inline constexpr int kMaxForce = 51;
inline constexpr int kMaxDistrict = 51;
inline constexpr int kMaxHex = 48399;
inline constexpr int kMaxArea = 500;
inline constexpr int kMaxObject = 3000;
inline constexpr int kMaxTerrain = 30;
inline constexpr int kMaxFacility = 30;
inline constexpr int kMaxPersonId = 6000;
inline constexpr int kMaxFormation = 20;
inline constexpr int kMaxTactics = 130;
inline constexpr int kMaxItem = 200;
inline constexpr int kMaxKingdom = 100;
inline constexpr int kMaxRank = 10;
inline constexpr int kMaxPost = 145;
inline constexpr int kMaxDoctrine = 6;
inline constexpr int kMaxPolicy = 100;
inline constexpr int kMaxGem = 30;
inline constexpr int kMaxMakeName = 399;
inline constexpr int kMaxLog = 2000;
inline constexpr int kMaxPersonality = 200;
inline constexpr int kMaxArmyUnit = 500;
inline constexpr int kMaxProposal = 30;
inline constexpr int kMaxTroops = 500;
inline constexpr int kMaxFootholdId = 61;

// The hex id stored to mean "no hex" (one above the last hex).
inline constexpr int kNoHex = 48400;
// Person 5012: the narrator, who speaks and shows his face where no person
// of the world does.
inline constexpr int kNarratorId = 5012;
// Foothold ids: 1..51 are cities, 52..61 the gates 1..10 (gate + 51).
inline constexpr int kFirstGateFootholdId = 52;
inline constexpr int kGateFootholdIdOffset = 51;

// The forces that stand apart from the ruled ones: force 51 and forces
// 46..50.
inline constexpr int kForce51 = 51;
inline constexpr int kFirstSpecialForce = 46;
inline constexpr int kLastSpecialForce = 50;
constexpr bool IsForce46To50(int nForceId)
{
    return nForceId >= kFirstSpecialForce && nForceId <= kLastSpecialForce;
}
// Force 51 or one of 46..50.
constexpr bool IsSpecialForceId(int nForceId)
{
    return nForceId == kForce51 || IsForce46To50(nForceId);
}
} // namespace record_ids
