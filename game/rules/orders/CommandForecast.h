#pragma once
// The strategist's forecast of a command: before an officer carries out an
// employment, search, diplomacy or strategy command, the commanding force's
// strategist says whether it will succeed. The command is evaluated with
// the rules that will decide it; the strategist's rate decides whether his
// forecast matches that evaluation (kind 6 he always gets right). The
// comment is the kind's success or failure message, by the forecast,
// formatted with the message parameters that the evaluation sets (person 0
// is always the strategist).

#include <cstdint>

class CFootholdData;
class CForceData;

// The terms of a diplomacy proposal as the command screens fill them; kinds
// 4, 5, 7, 8 and 9 hand them to the acceptance rule unchanged.
struct SCommandProposalTerms {
    std::int32_t m_nAmountA = 0; // gold
    std::int32_t m_nAmountB = 0; // food
    std::int32_t m_nItemId = 0;
    std::int32_t m_nValue = 0; // the extra value the kind uses
    std::int32_t m_nPerson1 = 0;
    std::int32_t m_nPerson2 = 0;
    std::int32_t m_nPerson3 = 0;
    const CFootholdData* m_pFoothold = nullptr;
};

// What a forecast answers.
struct SCommandForecast {
    // 1 success, 0 failure.
    std::int32_t m_nForecast = 0;
    // The evaluated value (a probability, a rating or an acceptance); -1
    // when nothing was evaluated.
    std::int32_t m_nValue = -1;
    // The message of the comment; 0 when there is none (no valid
    // strategist, or a kind outside 2..14).
    std::int32_t m_nMessageId = 0;
};

namespace command_forecast {
inline constexpr int kFirstKind = 2;
inline constexpr int kLastKind = 14;
// The roll changes every ten days.
inline constexpr std::int32_t kRollDivisor = 10;
// The success and failure message of a kind 2..14 (0 for other kinds).
std::int32_t GetSuccessMessageId(int nKind);
std::int32_t GetFailureMessageId(int nKind);
} // namespace command_forecast

// Evaluates the command and decides the forecast; the message parameters
// are left as the evaluation set them. The actor id and the target id name
// the officer and the command's target (a person, area, force or foothold by
// kind); the extra id is the second force of kind 10 and the foothold shown
// by kind 9. Ids above a pool's last index read as its record 0.
SCommandForecast EvaluateCommandForecast(const CForceData* pForce, int nKind, const SCommandProposalTerms* pTerms,
                                         std::int32_t nActorId, std::int32_t nTargetId, std::int32_t nExtraId);

// The forecast and its comment: a text in a rotating scratch buffer
// (TakeTempStringBuffer), valid until that buffer is taken again; the empty
// fixed text without a valid strategist, an empty buffer for a kind outside
// 2..14. The forecast and value outs may be null.
const char* ResolveCommandResultText(const CForceData* pForce, int nKind, std::int32_t* pForecast,
                                     std::int32_t* pValue, const SCommandProposalTerms* pTerms,
                                     std::int32_t nActorId, std::int32_t nTargetId, std::int32_t nExtraId);
