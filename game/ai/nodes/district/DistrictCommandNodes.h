#pragma once
// The district leaves that act on the world through the same requests the
// player's command screens use: an employment, the force's officer groups,
// trade through a city's merchants, an officer's move, rewards at the
// district seat, and the officers of an area (domestic work) and of a
// city's two posts (recruiting and training). Earlier nodes leave the
// records and figures on the blackboard; these check the last conditions,
// fill the request and hand it over. A refusal answers Failure with nothing
// changed. Every command costs the district concerned one command point;
// a command is given only while the district has that point left.

#include "game/ai/nodes/district/DistrictLeafNode.h"

#include <cstdint>

// Words: K executing person, K target person. Both valid: an employment
// order (not a player's order). Success.
class CCommandExecutionEmployNode final : public CDistrictLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x6a4f6b51;
    const char* GetName() const override { return "CCommandExecutionEmployNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K district, V group (0..5), K person. Re-forms the officer groups
// of the district's force: group 0 makes the person the force's designated
// person and takes him out of every group; group g (1..5) moves him to the
// end of group g - 1 (counting from 0), and when he was the designated
// person that post becomes empty. A group outside 0..5, and a group that
// already holds seven others (he would be dropped from every group), give
// Failure with nothing changed.
class CCommandExecutionGovernmentNode final : public CDistrictLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0x2a432f0e;
    const char* GetName() const override { return "CCommandExecutionGovernmentNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K city, V mode, K first balance (gold), K second balance (food),
// K person list (read only when the block holds five words). Trades
// through the city's available merchants of the list, in list order, until
// the wanted amount is exchanged or the district runs out of commands; the
// wanted amount and each trade follow the city's exchange rate r in integer
// steps (see the .cpp). A gate, a city without candidates, no person, a
// balance of the wrong sign and a rate of 0 give Failure.
class CCommandExecutionMerchantNode final : public CDistrictLeafNode<5> {
public:
    static constexpr std::uint32_t kTypeHash = 0xd75d0097;
    const char* GetName() const override { return "CCommandExecutionMerchantNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
    void Initialize(const std::int32_t* pWords, std::int32_t nCount) override;
};

// Words: K current foothold, K person, K destination foothold. All valid,
// the person standing at the current foothold and not engaged: a person-move
// order from the current foothold's hex to the destination.
class CCommandExecutionMoveNode final : public CDistrictLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0x01ae782e;
    const char* GetName() const override { return "CCommandExecutionMoveNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K person list, K budget (integer). Rewards persons of the list in
// order at the agent district's seat: n = min(budget, the seat's gold), and
// each person takes 100 of n while more than 0 is left after it (250
// rewards two, 100 none). Failure when nobody is rewarded.
class CCommandExecutionPrizeNode final : public CDistrictLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0xdc9908b1;
    const char* GetName() const override { return "CCommandExecutionPrizeNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// Words: K area, K person, K assignment (integer; the word is read only
// when the block holds three). Assigns the person to the area with the
// assignment kind, unless that is the area's assignment already.
class CDomesticOfficerSetNode final : public CDistrictLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0xa8131535;
    const char* GetName() const override { return "CDomesticOfficerSetNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
    void Initialize(const std::int32_t* pWords, std::int32_t nCount) override;
};

// Words: K area, V (not read). Takes the assigned person off the valid area.
class CDomesticOfficerRemoveNode final : public CDistrictLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x36aad44f;
    const char* GetName() const override { return "CDomesticOfficerRemoveNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

// The officer of one of a city's two posts: the first is the recruiting
// officer, the second the training officer.
//   Set, words K city, K person: the person takes the post; Success without
//   a command when he holds it already or when the city or the person is
//   not valid.
//   Remove, words K city, V (not read): the post is cleared.
template <bool bFirstPost> class CCityPostOfficerSetNode : public CDistrictLeafNode<2> {
public:
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};
template <bool bFirstPost> class CCityPostOfficerRemoveNode : public CDistrictLeafNode<2> {
public:
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override;
};

class CRecruitOfficerSetNode final : public CCityPostOfficerSetNode<true> {
public:
    static constexpr std::uint32_t kTypeHash = 0x16bf303f;
    const char* GetName() const override { return "CRecruitOfficerSetNode"; }
};
class CRecruitOfficerRemoveNode final : public CCityPostOfficerRemoveNode<true> {
public:
    static constexpr std::uint32_t kTypeHash = 0xd10625e5;
    const char* GetName() const override { return "CRecruitOfficerRemoveNode"; }
};
class CTrainingOfficerSetNode final : public CCityPostOfficerSetNode<false> {
public:
    static constexpr std::uint32_t kTypeHash = 0x5733c979;
    const char* GetName() const override { return "CTrainingOfficerSetNode"; }
};
class CTrainingOfficerRemoveNode final : public CCityPostOfficerRemoveNode<false> {
public:
    static constexpr std::uint32_t kTypeHash = 0xe5cb8893;
    const char* GetName() const override { return "CTrainingOfficerRemoveNode"; }
};
