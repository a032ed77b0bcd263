#include "tests/support/CmdActionBlockWriter.h"

#include "tests/support/ByteBuilder.h"

namespace worldbuild {

namespace {

void PutDate(testsupport::CByteBuilder& bytes, const SStoredDate& date)
{
    bytes.I16(date.m_nYear).U8(date.m_nMonth).U8(date.m_nDay).U8(date.m_nHour);
}

bool IsMoveKind(std::int32_t nKind)
{
    return nKind == 1 || nKind == 15;
}

void PutSection(testsupport::CByteBuilder& bytes, const std::vector<SStoredCmdAction>& actions)
{
    bytes.U32(static_cast<std::uint32_t>(actions.size()));
    for (const SStoredCmdAction& action : actions) bytes.I32(action.m_nKind).Bytes(StoredCmdActionRecord(action));
}

} // namespace

std::vector<std::uint8_t> StoredCmdActionRecord(const SStoredCmdAction& a)
{
    testsupport::CByteBuilder bytes;
    bytes.I32(a.m_nId);
    bytes.I32(a.m_nMemberCount.value_or(static_cast<std::int32_t>(a.m_members.size())));
    for (const std::int32_t nId : a.m_members) bytes.I32(nId);
    bytes.U8(a.m_nDistrictId).U16(a.m_nHomeFootholdId).I32(a.m_nStarted).I32(a.m_nFinished).I32(a.m_nAbort);
    bytes.I32(a.m_nTargetCount.value_or(static_cast<std::int32_t>(a.m_targets.size())));
    for (const SStoredTarget& target : a.m_targets) {
        bytes.I32(target.m_nKind);
        if (target.m_nKind == 0)
            bytes.U16(static_cast<std::uint16_t>(target.m_nPosition & 0xFFFF));
        else
            bytes.I32(target.m_nPosition);
    }
    bytes.I32(a.m_nStepped).U16(a.m_nStartHexId).I32(a.m_nPlayerOrder).I32(a.m_nSuccessRate);
    PutDate(bytes, a.m_startDate);
    if (IsMoveKind(a.m_nKind)) {
        bytes.I32(static_cast<std::int32_t>(a.m_route.size()));
        for (const std::int32_t nHex : a.m_route) bytes.I32(nHex);
    } else {
        PutDate(bytes, a.m_endDate);
        bytes.U16(a.m_nStayHexId);
    }
    const std::int32_t nCode = a.m_nStoredKindCode.value_or(a.m_nKind);
    if (a.m_nKind >= 4 && a.m_nKind <= 9) {
        bytes.U8(a.m_nTargetForceId).U8(a.m_nHomeForceId).I32(nCode).U16(a.m_nGiftItemId);
        bytes.I32(a.m_nGiftGold).I32(a.m_nGiftFood).U8(a.m_nExtra);
    } else if (a.m_nKind >= 10 && a.m_nKind <= 14) {
        bytes.U8(a.m_nTargetForceId).U8(a.m_nHomeForceId).I32(nCode);
    } else if (a.m_nKind == 2) {
        bytes.U8(a.m_nTargetForceId).U8(a.m_nHomeForceId);
    } else if (a.m_nKind == 3) {
        bytes.U8(a.m_nHomeForceId);
    } else if (a.m_nKind == 15) {
        bytes.I32(a.m_savedWords[0]).I32(a.m_savedWords[1]);
    } else if (a.m_nKind == 16) {
        bytes.U16(a.m_nReturnLocation);
    }
    return bytes.Take();
}

std::vector<std::uint16_t> FreshFreeLinks()
{
    std::vector<std::uint16_t> links(1302);
    links[0] = 1302;
    for (std::size_t i = 1; i < links.size(); ++i) links[i] = static_cast<std::uint16_t>(i - 1);
    return links;
}

std::vector<std::uint8_t> StoredRegistryBlock(const SStoredRegistryBlock& block)
{
    testsupport::CByteBuilder bytes;
    for (const std::uint16_t nLink : block.m_freeLinks.empty() ? FreshFreeLinks() : block.m_freeLinks) bytes.U16(nLink);
    bytes.U16(block.m_nFreeHead);
    PutSection(bytes, block.m_active);
    PutSection(bytes, block.m_retired);
    bytes.I32(block.m_nMarker);
    return bytes.Take();
}

} // namespace worldbuild
