#pragma once
// The price of a proposal between forces. When a force proposes something to
// another through an envoy, these terms give the points the proposing force
// must offer (amounts, an item, persons) for the receiving force to accept;
// the command screens show them, and the receiving force decides with
// CForceData::EvaluateProposalAcceptance (ForceData.h). Below, f is the
// force that receives and judges, e the envoy and t the proposing force.
//
// Integer terms are computed in 64 bits where a product can leave the
// 32-bit range and truncate toward zero; the result is a 32-bit value.

#include "engine/platform/memory/PtrList.h"
#include "game/data/records/FootholdData.h"

#include <cstdint>

class CForceData;
class CPersonData;

// The proposal kinds priced here (the kinds are the command subsystem's),
// named by how they are priced.
namespace proposal_kind {
inline constexpr int kPersons = 4;    // the person-ability term
inline constexpr int kCityRatio = 5;  // the city-ratio and relation terms
inline constexpr int kFree = 6;       // no price: always accepted
inline constexpr int kStrength = 7;   // no price: f's strength against t and a draw
inline constexpr int kOffered = 8;    // the offered persons' term
inline constexpr int kFoothold = 9;   // the city-gap and low relation terms
} // namespace proposal_kind

// f's relation byte towards t (0 when t's id is 52 or more); 0 for a null
// force.
int ProposalRelation(const CForceData* pF, const CForceData* pT);
// The envoy's ability 3 with its personality bonus (effect kind 64).
int ProposalEnvoyAbility(const CPersonData* pEnvoy);

// The rule constant R by which an offer of the second stock becomes points:
// amount B x 10 / R.
inline constexpr int kSecondStockOfferDivisor = 50;

// The points of an offer, by the first that applies: amount A, amount B / 5,
// the item's byte B x 400, the merit of the offered persons, else 0.
int EvaluateOfferValue(int nAmountA, int nAmountB, int nItemId, int nPerson1, int nPerson2, int nPerson3);

// (100 - relation) x (1070 - A) / 10 below a relation of 100, else 0; the
// low form uses 80.
int ProposalTermRelation(const CForceData* pF, const CPersonData* pEnvoy, const CForceData* pT);
int ProposalTermRelationLow(const CForceData* pF, const CPersonData* pEnvoy, const CForceData* pT);
// 150 x (2c - s) when f has fewer cities s than t's c, else 150 x c; plus
// (n - 5) x 100 + 4000; never below 4000.
int ProposalTermCityRatio(const CForceData* pF, const CPersonData* pEnvoy, const CForceData* pT, int nValue);
// g x g x 35 + 3000, g being how many cities the foothold's force has more
// than t (1 when it has not more).
int ProposalTermCityGap(const CForceData* pF, const CPersonData* pEnvoy, const CForceData* pT,
                        const CFootholdData* pFoothold);
// The price of persons: from t's cities, the envoy's ability, f's relation
// and relation level towards t and the envoy's kinship with t's ruler;
// always a multiple of 50.
int ProposalTermPersonAbility(const CForceData* pF, const CPersonData* pEnvoy, const CForceData* pT);
// The offered persons' value, plus (50 - relation) x (1070 - A) / 10 below
// a relation of 50.
int ProposalTermOfferedPersons(const CForceData* pF, const CPersonData* pEnvoy, const CForceData* pT,
                               int nPerson1, int nPerson2, int nPerson3);
// The price shown for a proposal of a kind: kinds 4, 5, 8 and 9; -1 for any
// other kind. Kind 8 prices the first three persons of the list (missing
// ones count as 0).
int ComputeProposalTermsByKind(int nKind, const CForceData* pF, const CPersonData* pEnvoy, const CForceData* pT,
                               int nValue, const qlib::ptr_list<CPersonData*>* pPersons,
                               const CFootholdData* pFoothold);

// The three sizes of a trade offer of amount a: (a, 0, 0) below 1000, else
// a quarter, a half and the whole, each rounded down to a multiple of 10.
STradeAmounts SplitTradeAmount(int nAmount);
