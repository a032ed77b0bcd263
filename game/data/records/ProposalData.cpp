#include "game/data/records/ProposalData.h"

#include "game/data/records/TableRecordHelpers.h"
#include "game/data/world/GorvData.h"
#include "game/services/archive/ArchiveStream.h"

#include <algorithm>

int CProposalData::GetId() const
{
    return PoolPositionOf(this);
}

void CProposalData::Clear()
{
    table_records::ResetFields(*this);
}

bool CProposalData::SerializeState(ArchiveStream& stream)
{
    // Proposals live only in saves.
    if (stream.IsScenario()) return IsStreamClean(stream);
    stream.Serialize(m_nKind);            // u16
    stream.Serialize(m_nState);           // u8
    stream.Serialize(m_nProposer);        // u16
    stream.SerializeArray(m_parameters);  // 5 x u32
    // The kind names one of the 25 proposal handlers; a record whose kind
    // lies beyond them (a damaged save) is no proposal and is cleared.
    if (stream.IsReading() && m_nKind > kMaxKind) Clear();
    return IsStreamClean(stream);
}

void CProposalData::SetKind(int nKind)
{
    m_nKind = static_cast<std::uint16_t>(std::clamp(nKind, 0, kMaxKind));
}

void CProposalData::SetState(int nState)
{
    m_nState = table_records::ClampByte(nState);
}

void CProposalData::SetProposer(int nPersonId)
{
    m_nProposer = static_cast<std::uint16_t>(std::clamp(nPersonId, 0, record_ids::kMaxPersonId));
}

std::uint32_t CProposalData::GetParameter(int n) const
{
    return n >= 1 && n <= kParameterCount ? m_parameters[static_cast<std::size_t>(n - 1)] : 0;
}

void CProposalData::SetParameter(int n, long long nValue)
{
    if (n < 1 || n > kParameterCount) return;
    m_parameters[static_cast<std::size_t>(n - 1)] =
        static_cast<std::uint32_t>(std::clamp<long long>(nValue, 0, 0xFFFFFFFFLL));
}

bool CProposalData::PairMatches(int nIndex, long long nValue) const
{
    if (nIndex == 0) return true;
    if (nIndex < 1 || nIndex > kParameterCount) return false;
    return static_cast<long long>(m_parameters[static_cast<std::size_t>(nIndex - 1)]) == nValue;
}

bool CProposalData::Matches(int nKind, int nIndex1, long long nValue1, int nIndex2, long long nValue2, int nIndex3,
                            long long nValue3) const
{
    return m_nKind == nKind && PairMatches(nIndex1, nValue1) && PairMatches(nIndex2, nValue2) &&
           PairMatches(nIndex3, nValue3);
}

bool FindMatchingProposal(int nKind, int nIndex1, long long nValue1, int nIndex2, long long nValue2, int nIndex3,
                          long long nValue3)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    for (int nId = 0; nId <= record_ids::kMaxProposal; ++nId) {
        const CProposalData* const pProposal = pRoot->GetProposal(nId);
        if (pProposal && pProposal->Matches(nKind, nIndex1, nValue1, nIndex2, nValue2, nIndex3, nValue3)) return true;
    }
    return false;
}
