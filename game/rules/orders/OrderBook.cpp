#include "game/rules/orders/OrderBook.h"

#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/baselib/GameAllocation.h"

namespace {

// The smallest stored order: its int32 kind.
constexpr std::uint32_t kMinOrderBytes = 4;

} // namespace

OrderBook::OrderBook()
{
    m_freeLinks[0] = kEndOfChain;
    for (int i = 1; i < kCapacity; ++i)
        m_freeLinks[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i - 1);
    m_nFreeHead = kCapacity - 1;
}

OrderBook::~OrderBook()
{
    for (qlib::ptr_list<CCmdAction*>* const pList : {&m_active, &m_ended}) {
        for (CCmdAction* const pAction : *pList) GameDelete(pAction);
        pList->ClearSharedList();
    }
}

bool OrderBook::Accept(CCmdAction* pAction)
{
    if (!pAction || m_nFreeHead >= kCapacity) return false;
    if (!m_active.AppendToSharedList(pAction)) return false;
    const std::uint16_t nNumber = m_nFreeHead;
    m_nFreeHead = m_freeLinks[nNumber];
    pAction->SetActionNumber(nNumber);
    return true;
}

void OrderBook::MoveToEnded(CCmdAction* pAction)
{
    if (!pAction) return;
    m_ended.AppendToSharedList(pAction);
    m_active.Remove(pAction);
}

void OrderBook::AfterLoad()
{
    for (CCmdAction* const pAction : m_active) pAction->AfterLoad();
    for (CCmdAction* const pAction : m_ended) pAction->AfterLoad();
}

bool OrderBook::SerializeSection(qlib::ptr_list<CCmdAction*>& list, ArchiveStream& stream)
{
    if (!stream.IsReading()) {
        std::uint32_t nCount = static_cast<std::uint32_t>(list.Size());
        stream.Serialize(nCount);
        for (CCmdAction* const pAction : list) {
            std::int32_t nKind = pAction->GetKind();
            stream.Serialize(nKind);
            pAction->SerializeState(stream);
        }
        return true;
    }
    std::uint32_t nCount = 0;
    stream.Serialize(nCount);
    if (nCount > stream.GetRemaining() / kMinOrderBytes) {
        stream.CountError();
        return false;
    }
    for (std::uint32_t i = 0; i < nCount && stream.GetErrorCount() == 0; ++i) {
        std::int32_t nKind = 0;
        stream.Serialize(nKind);
        CCmdAction* const pAction = CreateCmdAction(nKind);
        if (!pAction) {
            // An order that cannot be rebuilt leaves its state unread, and
            // nothing after it can be found.
            stream.CountError();
            return false;
        }
        // An order read only in part is not kept; the orders before it are.
        if (!pAction->SerializeState(stream) || !list.AppendToSharedList(pAction)) {
            GameDelete(pAction);
            return false;
        }
    }
    return true;
}

bool OrderBook::SerializeState(ArchiveStream& stream)
{
    stream.SerializeArray(m_freeLinks); // 1302 x u16
    stream.Serialize(m_nFreeHead);      // u16
    if (!SerializeSection(m_active, stream) || !SerializeSection(m_ended, stream)) return false;
    std::int32_t nMarker = kEndMarker;
    stream.Serialize(nMarker);
    return nMarker == kEndMarker && stream.GetErrorCount() == 0;
}

bool SerializeCmdActions(OrderBook& book, ArchiveStream& stream)
{
    return book.SerializeState(stream);
}

CCmdAction* CreateCmdAction(int nKind)
{
    switch (nKind) {
    case 1:
        return GameNew<CCmdActionMovePerson>();
    case 2:
        return GameNew<CCmdActionEmploy>();
    case 3:
        return GameNew<CCmdActionSearch>();
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        return GameNew<CCmdActionDiplomacy>(nKind);
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
        return GameNew<CCmdActionStrategic>(nKind);
    case CCmdAction::kReturnKind:
        return GameNew<CCmdActionReturn>();
    case 16:
        return GameNew<CCmdActionDisappear>();
    default:
        return nullptr;
    }
}

CCmdAction* CreateRegisteredCmdAction(int nKind)
{
    OrderBook* const pBook = GetOrderRegistry();
    CCmdAction* const pAction = pBook ? CreateCmdAction(nKind) : nullptr;
    if (pAction && !pBook->Accept(pAction)) {
        GameDelete(pAction);
        return nullptr;
    }
    return pAction;
}

OrderBook* GetOrderRegistry()
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetOrderBook() : nullptr;
}

void CCmdActionReturn::SetUp(const qlib::ptr_list<CPersonData*>& persons)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || persons.IsEmpty()) return;
    const CPersonData* const pFirst = *persons.begin();
    CFootholdData* const pHome = pRoot->FindFoothold(pFirst->GetHomeFootholdId());
    SetDistrictId(pHome ? pHome->GetDistrictId() : 0);
    SetFootholdId(pFirst->GetHomeFootholdId());
    if (const CHexData* const pHex = pFirst->GetHex()) SetHex(pHex->GetId());
    for (CPersonData* const pPerson : persons) {
        // Where he stands is read before he joins this order, which would
        // otherwise answer for him.
        const CHexData* const pHex = pPerson->GetHex();
        AddMember(pPerson->GetPersonId());
        pPerson->SetLifeFlags(pPerson->GetLifeFlags() | 1);
        pPerson->SetLocation(static_cast<int>(ELocationType::Area), pHex ? pHex->GetAreaId() : 0);
    }
    CUnionData home;
    if (pHome && pHome->GetDataType() == DataTypeCode::Gate)
        MakeUnionData(home, static_cast<CGateData*>(pHome));
    else if (pHome)
        MakeUnionData(home, static_cast<CCityData*>(pHome));
    AppendTarget(home);
}
