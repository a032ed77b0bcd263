#pragma once
// Issuing command actions: the request records that the command screens and
// the AI's command nodes fill, the completeness tests the screens also use
// to enable their buttons, and the issue operations that build the action
// of the right kind, register it, fill it from the request (members,
// targets, dates, hexes, costs, success rate) and mark who gave it.
//
// Every issue operation takes the player order flag: 1 when the player
// gave the order (the screens pass whether the issuing district is the
// player's ruler district, the AI passes 0, the army rules whether the
// persons belong to the player's force). An incomplete request issues
// nothing; with a full registry no action is made and no cost is paid.
//
// Command points: a district's 8-bit value that issuing spends, kept in
// 0..200 after every change.

#include "engine/platform/memory/PtrList.h"

#include <cstdint>

class CAreaData;
class CCmdAction;
class CDistrictData;
class CFootholdData;
class CForceData;
class CItemData;
class CPersonData;
class IGameData;

// Diplomacy, kinds 4..9: an envoy, the target force and what he carries.
struct OrderRequest {
    std::int32_t m_nKind = 0;
    CForceData* m_pTargetForce = nullptr;
    CPersonData* m_pExecutor = nullptr;
    CItemData* m_pGiftItem = nullptr;
    std::int32_t m_nGiftGold = 0;
    std::int32_t m_nGiftFood = 0;
    // The action keeps its low byte.
    std::int32_t m_nExtraValue = 0;
    // Kind 8: the prisoners offered back (one to three).
    qlib::ptr_list<CPersonData*> m_prisoners;
    // Kind 9: the foothold to be attacked.
    CFootholdData* m_pFoothold = nullptr;
};

// Employ, kind 2.
struct EmployOrderRequest {
    CPersonData* m_pTarget = nullptr;
    CPersonData* m_pExecutor = nullptr;
};

// Search, kind 3.
struct AreaOrderRequest {
    CAreaData* m_pArea = nullptr;
    CPersonData* m_pExecutor = nullptr;
};

// Strategy, kinds 10..14. The first target is a force (10, the second
// target the other force), a city (11), a person (12) or an area (13, 14).
struct TargetedOrderRequest {
    std::int32_t m_nKind = 0;
    CPersonData* m_pExecutor = nullptr;
    IGameData* m_pFirstTarget = nullptr;
    IGameData* m_pSecondTarget = nullptr;
};

// Move persons, kind 1: the first listed person leads.
struct MoveOrderRequest {
    qlib::ptr_list<CPersonData*> m_persons;
    std::int32_t m_nStartHexId = 0;
    CFootholdData* m_pDestination = nullptr;
};

// Disappear, kind 16.
struct DisappearOrderRequest {
    CPersonData* m_pPerson = nullptr;
    std::int32_t m_nDays = 0;
};

namespace cmd_issue {
inline constexpr int kMaxCommandPoints = 200;
// Command point costs per kind; the strategies' gold costs.
inline constexpr int kDiplomacyCost = 1;
inline constexpr int kEmployCost = 1;
inline constexpr int kSearchCost = 1;
inline constexpr int kStrategyCost = 1;
// Gold of kinds 10..14.
int GetStrategyGoldCost(int nKind);
// Kind 8 offers at most this many prisoners.
inline constexpr int kMaxPrisoners = 3;
// The strategist rate at which the issue-time rate is kept.
inline constexpr int kFullStrategistRate = 100;
} // namespace cmd_issue

// A person who may set out: valid and not away from home.
bool IsFreePerson(const CPersonData* pPerson);

bool IsOrderRequestComplete(const OrderRequest& request);
bool IsBasicOrderRequestComplete(const EmployOrderRequest& request);
bool IsAreaOrderRequestComplete(const AreaOrderRequest& request);
bool IsTargetedOrderRequestComplete(const TargetedOrderRequest& request);
// Also: a listed person who leads a standing army unit (not being
// annihilated, not a transport) makes the request incomplete, and that
// unit meets the encounter rule alone.
bool IsMoveOrderRequestComplete(const MoveOrderRequest& request);

void IssueOrderRequest(const OrderRequest& request, int nPlayerOrder);
void IssueEmployOrder(const EmployOrderRequest& request, int nPlayerOrder);
void IssueAreaOrder(const AreaOrderRequest& request, int nPlayerOrder);
void IssueTargetedOrder(const TargetedOrderRequest& request, int nPlayerOrder);
// Nothing when the first person already stands in the destination.
void IssueMovePersonOrder(const MoveOrderRequest& request, int nPlayerOrder);
// Nothing for a person who is not valid, is on an action already, or for
// days of 0 or less.
void IssueDisappearOrder(const DisappearOrderRequest& request, int nPlayerOrder);
// A return action for the persons (the first gives the home); the action,
// null for an empty list or a full registry.
CCmdAction* SendPersonsHome(const qlib::ptr_list<CPersonData*>& persons, int nPlayerOrder);

// The district's command points change by nDelta, kept in 0..200.
void ChangeCommandPoints(CDistrictData* pDistrict, int nDelta);
// The force's count of gem 1..30 changes by nChange, kept in 0..100; other
// ids change nothing.
void AddGemCount(CForceData* pForce, int nGemId, int nChange);
