#pragma once
// Small evaluations over world records that the AI's nodes and evaluations
// share: what a person may carry on a transport, the second-stock (food)
// and stock (money) balances of a foothold, the envoy's proposal test, the
// merit of a list of persons, the behaviour settings of a departing army by
// its leader's personality, and a snapshot of a person's value block. Each
// reads the world and writes only its outputs.
//
// The balances are the AI's needs: above 0 the foothold lacks that much,
// below 0 it has a surplus. Their arithmetic is 32-bit and wraps, with
// divisions truncating toward zero, as the values they mirror are stored.

#include "engine/platform/memory/PtrList.h"

#include <array>
#include <cstdint>

class CFootholdData;
class CForceData;
class CPersonData;
struct ArmyUnitRequest;
struct SForceOptionScores;

// The rule amounts and factors of the three transport limits (the player's
// transport command uses the same).
inline constexpr int kTransportStockAmount = 50000;
inline constexpr int kTransportSecondStockAmount = 50000;
inline constexpr int kTransportSoldierAmount = 30000;
inline constexpr int kTransportLimitFactor = 1;

// How much stock, second stock or soldiers the person may carry: the
// amount raised by his bonus (ApplyPersonAmountBonus), never more than his
// home foothold holds. 0 when he has no home foothold.
std::int32_t GetTransportLimitStock(const CPersonData& person);
std::int32_t GetTransportLimitSecondStock(const CPersonData& person);
std::int32_t GetTransportLimitSoldiers(const CPersonData& person);

// The second-stock (food) need of a foothold with the tree's tuning words a
// (per cent of the fighting strength to feed), b (a multiplier) and c (the
// weight of a third of the monthly balance):
//   b x (a x (e + s) / 100) - c x (balance / 3) - city second stock - t
// with e the foothold's person score (for a city plus that of each
// foothold standing on one of its terrain-17 areas), s the soldiers and t
// the second stock of the transports on their way to it. 0 for an id above
// 61 (no city or gate).
std::int32_t ComputeTransportBalance(const CFootholdData& foothold, int nA, int nB, int nC);
// The stock (money) need: -(stock + a x (balance / 3) + m), with the stock
// of the foothold's city (a gate's own), the monthly stock balance and the
// stock m of the transports on their way to it.
std::int32_t ComputeStockBalance(const CFootholdData& foothold, int nA);

// The foothold's monthly balances (the city's income less the foothold's
// spending; a gate has no income).
std::int32_t GetMonthlyStockBalance(const CFootholdData& foothold);
std::int32_t GetMonthlySecondStockBalance(const CFootholdData& foothold);

// The envoy test of a proposal of kind k by force F to the force R1 through
// the envoy R2: F's three option values against R1 (EvaluateForceOptionScores
// with its scaling flag) are weighed against d, the term the envoy asks
// (ProposalTermPersonAbility). Kind 0: 1 and out0 = d when option 0 reaches
// d; kind 1 likewise with option 1 and out1; kind 2: 1 when option 2 reaches
// d. Otherwise 0. For kinds 0..2 outBest gets the index of the best option;
// another kind returns 0 and writes nothing.
int TestEnvoyProposal(const CForceData* pForce, const CForceData* pOther, const CPersonData* pEnvoy,
                      int nKind, std::int32_t& nOut0, std::int32_t& nOut1, std::int32_t& nOutBest);
// The same, also handing out the option values it weighed.
int TestEnvoyProposal(const CForceData* pForce, const CForceData* pOther, const CPersonData* pEnvoy,
                      int nKind, std::int32_t& nOut0, std::int32_t& nOut1, std::int32_t& nOutBest,
                      SForceOptionScores& scores);

// Whether the envoy's force can make the goodwill offer of the kind to the
// target (TestEnvoyProposal): kinds 0 and 1 give the term the envoy asks as
// the amount, kind 2 the item of the item option. False for another kind.
bool ComputeGoodwillOffer(const CForceData* pForce, const CForceData* pTarget, const CPersonData* pEnvoy,
                          int nKind, std::int32_t& nAmount, std::int32_t& nItemId);

// The sum of the merit of the listed persons in list order into nSum
// (elements that are not valid persons add nothing; the sum stops at the
// largest 32-bit value); always 1. The two records are not read.
int SumPersonMerit(const void* pFirst, const void* pSecond, const qlib::ptr_list<void*>& persons,
                   std::int32_t& nSum);

// The price of returning the listed prisoners (SumPersonMerit); the force
// and the foothold are not read.
std::int32_t ComputePrisonerReturnCost(const CForceData* pForce, const CFootholdData* pFoothold,
                                       const qlib::ptr_list<void*>& persons);

// The behaviour settings of a departing army by its leader's personality
// effects, each later rule overwriting the earlier: effect 1 sets the first
// and second settings to 2 and 0, effect 2 sets them to 1 and 1, effect 3
// sets the third and fourth to 1 and 2. Then all five route hexes become
// 48400 (none).
void ApplyDepartureBehaviourByPersonality(const CPersonData& leader, ArmyUnitRequest& request);

// A person and a copy of the ten signed values of his value block,
// sign-extended.
struct PersonValueSnapshot {
    explicit PersonValueSnapshot(const CPersonData& person);

    const CPersonData* m_pPerson = nullptr;
    std::array<std::int32_t, 10> m_anValues{};
};
