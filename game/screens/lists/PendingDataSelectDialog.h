#pragma once
// pending: the data select dialog of persons (a list of candidates with
// check boxes, at most a given number chosen). The real dialog blocks its
// caller's worker until the player decides; until it is built the caller
// gets the preselected persons back at once, unless a test installed an
// answer.

#include <cstdint>
#include <functional>
#include <vector>

class CPersonData;

// The candidates, at most nMaxCount chosen, the preselected ones ticked;
// the chosen ones go to the output list.
struct DataSelectParam {
    std::vector<CPersonData*> m_candidates;
    std::int32_t m_nMode = 2;
    std::int32_t m_nMaxCount = 0;
    const char* m_pszTitle = nullptr;
    std::vector<CPersonData*> m_preselected;
    std::vector<CPersonData*>* m_pOutput = nullptr;
    std::int32_t m_nFlags = 1;
};

// Opens the dialog and returns when it closes; nothing without an output.
void PushDataSelectState(const DataSelectParam& param);
using DataSelectAnswer = std::function<void(const DataSelectParam&, std::vector<CPersonData*>&)>;
// Installs the answer (empty: keep the preselection); the one it replaces.
DataSelectAnswer SetDataSelectAnswer(DataSelectAnswer answer);
