#pragma once
// The officers' proposals on the table: 31 records, stored in saves only.
// A proposal names the handler that made it (its kind), its state, the
// officer who made it and five parameters the proposal search compares.

#include "game/data/records/RecordBase.h"

#include <array>
#include <cstdint>

class CProposalData : public CBasicRecord {
public:
    static constexpr int kParameterCount = 5;
    static constexpr int kMaxKind = 24;
    // Proposal states.
    static constexpr int kStateNone = 0;
    static constexpr int kStateOpen = 1;
    static constexpr int kStateCarriedOut = 2;

    DataTypeCode GetDataType() const override { return DataTypeCode::Proposal; }
    bool IsValid() const override { return GetId() != 0; }
    // Empties the record when a loaded world is rebuilt.
    void Clear() override;
    // Saves only: kind (2), state (1), proposer (2), parameters (5 x 4): 25
    // bytes. A scenario archive stores nothing and leaves the record alone.
    bool SerializeState(ArchiveStream& stream) override;
    int GetId() const;

    // 0 = free record.
    int GetKind() const { return m_nKind; }
    void SetKind(int nKind);
    int GetState() const { return m_nState; }
    void SetState(int nState);
    // Open: made and waiting for the player's decision.
    bool IsOpen() const { return m_nKind != 0 && m_nState == kStateOpen; }
    int GetProposer() const { return m_nProposer; }
    void SetProposer(int nPersonId);
    // Parameter number n (1..5); 0 for another n.
    std::uint32_t GetParameter(int n) const;
    // A negative value is stored as 0; another n changes nothing.
    void SetParameter(int n, long long nValue);

    // True when the kind equals nKind and, for each pair whose index is not
    // 0, parameter number index equals the value. An index outside 1..5
    // (other than 0) names no parameter, so its pair does not match.
    bool Matches(int nKind, int nIndex1, long long nValue1, int nIndex2, long long nValue2, int nIndex3,
                 long long nValue3) const;

private:
    bool PairMatches(int nIndex, long long nValue) const;

    std::uint16_t m_nKind = 0;
    std::uint8_t m_nState = 0;
    std::uint16_t m_nProposer = 0;
    std::array<std::uint32_t, kParameterCount> m_parameters{};
};

// The proposal search: true when any of the 31 records, record 0 included,
// matches the arguments; false without a world.
bool FindMatchingProposal(int nKind, int nIndex1, long long nValue1, int nIndex2, long long nValue2, int nIndex3,
                          long long nValue3);
