#include "game/services/states/PendingScreenState.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Set and read on the main thread or on a state worker while the main
// thread waits for it, like the state stack itself.
std::map<std::string, std::int32_t, std::less<>>& Answers()
{
    static std::map<std::string, std::int32_t, std::less<>> s_answers;
    return s_answers;
}

} // namespace

bool CPendingScreenState::OnEnter(pelk::CFrameworkContext*, CApp*)
{
    if (!m_bUsable) Finish(kNoAnswer);
    return m_bUsable;
}

void CPendingScreenState::OnLeave(pelk::CFrameworkContext*, CApp*)
{
    Finish(GetPendingScreenAnswer(m_szName));
}

void CPendingScreenState::Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*)
{
    if (IsTopGameState(this)) RequestCloseTopState();
}

void CPendingScreenState::Finish(std::int32_t nAnswer)
{
    m_nResult = nAnswer;
    if (auto completion = std::exchange(m_completion, nullptr)) completion(this);
}

void SetPendingScreenAnswer(const char* pszClassName, std::int32_t nAnswer)
{
    if (!pszClassName) return;
    if (nAnswer == CPendingScreenState::kNoAnswer) {
        const auto it = Answers().find(std::string_view(pszClassName));
        if (it != Answers().end()) Answers().erase(it);
        return;
    }
    Answers().insert_or_assign(std::string(pszClassName), nAnswer);
}

std::int32_t GetPendingScreenAnswer(const char* pszClassName)
{
    if (!pszClassName) return CPendingScreenState::kNoAnswer;
    const auto it = Answers().find(std::string_view(pszClassName));
    return it != Answers().end() ? it->second : CPendingScreenState::kNoAnswer;
}

void ResetPendingScreenAnswers()
{
    Answers().clear();
}
