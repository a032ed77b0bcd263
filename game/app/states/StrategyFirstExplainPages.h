#pragma once
// The talk pages of the first explanation: per page its speaker (advisor A
// or B, two fixed records of the person pool) and its text in CP932, lines
// separated by "\n", with the event view's colour markup.

#include <cstddef>
#include <span>

// The speakers' positions in the person pool (not person ids).
inline constexpr int kExplainAdvisorA = 124;
inline constexpr int kExplainAdvisorB = 689;

struct SExplainPage {
    int m_nSpeakerRecord; // kExplainAdvisorA or kExplainAdvisorB
    const char* m_pszText;
};

struct SExplainDayTalk {
    int m_nDayNumber;
    const SExplainPage* m_pPages;
    std::size_t m_nCount;
};

// The first day's greeting, a format with one "%s" for the ruler's full
// name, and the tutorial question.
const char* GetExplainGreetingFormat();
const char* GetExplainTutorialQuestion();
// The first day: the pages after the greeting up to the question, the
// tutorial period's pages (answer yes), the start of play (answer no).
std::span<const SExplainPage> GetExplainOpeningPages();
std::span<const SExplainPage> GetExplainTutorialPages();
std::span<const SExplainPage> GetExplainStartNowPages();
// The pages of one of the later explanation days; empty for any other day.
std::span<const SExplainPage> GetExplainDayPages(int nDayNumber);
