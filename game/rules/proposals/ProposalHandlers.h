#pragma once
// The officers' proposals: one stateless handler per proposal kind, reached
// through one table indexed by the kind, and the results list that the
// adoption of officer proposals fills.
//
// A proposal lives in a CProposalData record (31 of them; record 0 is the
// none record and never used). A handler fills a free record in TryPropose,
// writes the proposal's text in GetText and carries it out in Execute.
// Every handler addresses the record's parameters through five parameter
// numbers, 1..5 in that order: the cost, the second parameter (a strength
// for the sabotage kinds, else 0), the target id, the fourth and the fifth.
// A parameter is stored as the value when it is at least 1, else as 0.
//
// Two families:
//   - officer proposals (categories 1..3): made by an area's domestic
//     officer (1) or by his home city's recruiting (2) or training (3)
//     officer; adopted in a batch, each execution adds one results entry;
//   - original proposals (category 0): made by any other officer, grouped
//     into the ten interest groups 0..9; adopted one at a time, reported in
//     an officer message dialog spoken by the proposer.
//
// Kind 0 is CProposalHandler_None, which never proposes. The handlers run
// on the game flow's state thread; they keep no state of their own.

#include <array>
#include <cstdint>

class CAreaData;
class CProposalData;
class CPersonData;

// The hex id that means "no hex".
inline constexpr int kProposalNoHex = 48400;

// The results list of adopted officer proposals: up to 12 entries of the
// person who carried the proposal out, a result text (49 bytes and a
// terminator) and the values before and after (24 bytes and a terminator
// each). The adopting screen owns it for one adoption.
class CProposalResults {
public:
    static constexpr int kMaxEntries = 12;
    static constexpr int kTextBytes = 50;
    static constexpr int kValueBytes = 25;

    struct SEntry {
        CPersonData* m_pPerson = nullptr;
        std::array<char, kTextBytes> m_szText{};
        std::array<char, kValueBytes> m_szBefore{};
        std::array<char, kValueBytes> m_szAfter{};
    };

    CProposalResults() = default;
    virtual ~CProposalResults() = default;

    int GetCount() const { return m_nCount; }
    // Entry i for 0 <= i < count; null otherwise.
    const SEntry* GetEntry(int i) const;
    // Appends an entry with both values written with "%d": its index, or -1
    // when 12 entries exist (nothing changes then).
    int Push(CPersonData* pPerson, const char* pszText, int nBefore, int nAfter);
    // The same with the values given as texts (each cut to its field).
    int PushTexts(CPersonData* pPerson, const char* pszText, const char* pszBefore, const char* pszAfter);

private:
    int m_nCount = 0;
    std::array<SEntry, kMaxEntries> m_entries{};
};

// AddProposalResult: appends an entry to the list (null: none); the entry
// index, or -1 when the list is full or missing.
int AddProposalResult(CProposalResults* pResults, CPersonData* pPerson, const char* pszText, int nBefore, int nAfter);

class CProposalHandler {
public:
    // The number of handler kinds, 0..24.
    static constexpr int kKindCount = 25;

    virtual int GetKind() const = 0;
    virtual int GetCategory() const = 0;
    // Tries to make a proposal of this kind for the proposer into the free
    // record; nCost is the value the caller took from GetCost. False leaves
    // the record untouched.
    virtual bool TryPropose(CProposalData& record, const CPersonData& proposer, int nCost) const = 0;
    // The proposal's text, at most nLength bytes (with the terminator) into
    // the caller's buffer.
    virtual void GetText(const CProposalData& record, char* pszBuffer, int nLength) const = 0;
    // Carries the proposal out with the executor; pResults is given for
    // officer proposals (may be null for original ones).
    virtual void Execute(const CProposalData& record, CPersonData* pExecutor, CProposalResults* pResults) const = 0;
    virtual int GetCost() const = 0;
    virtual int GetCostValueIndex() const { return 0; }
    virtual int GetSecondParamNumber() const { return 0; }
    virtual bool IsInGroup(int nGroup) const = 0;
    virtual int GetTargetHex(const CProposalData& record) const = 0;

protected:
    CProposalHandler() = default;
    ~CProposalHandler() = default;
};

// Kind 0: proposes nothing, describes and does nothing, costs nothing, no
// group, no hex.
class CProposalHandler_None final : public CProposalHandler {
public:
    int GetKind() const override { return 0; }
    int GetCategory() const override { return 0; }
    bool TryPropose(CProposalData&, const CPersonData&, int) const override { return false; }
    void GetText(const CProposalData&, char*, int) const override {}
    void Execute(const CProposalData&, CPersonData*, CProposalResults*) const override {}
    int GetCost() const override { return 0; }
    bool IsInGroup(int) const override { return false; }
    int GetTargetHex(const CProposalData&) const override { return kProposalNoHex; }
};

// What every real kind shares: the five parameter numbers, the filling of
// a record and the reading of its parameters.
class CParamProposalHandler : public CProposalHandler {
public:
    int GetCostValueIndex() const override { return m_nCostParam; }
    int GetSecondParamNumber() const override { return m_nSecondParam; }

protected:
    // Writes the header (kind, proposer id capped at 6000, state 1) and the
    // cost, second and target parameters; the fourth and fifth only when
    // given (a null pointer leaves the parameter as the record held it).
    void FillRecord(CProposalData& record, const CPersonData& proposer, int nCost, int nSecond, int nTarget,
                    const int* pFourth, const int* pFifth) const;
    // The stored parameters by their numbers.
    int CostOf(const CProposalData& record) const;
    int SecondOf(const CProposalData& record) const;
    int TargetOf(const CProposalData& record) const;
    int FourthOf(const CProposalData& record) const;
    int FifthOf(const CProposalData& record) const;
    // AnyProposalMatches for this kind with the target parameter (and, with
    // a fourth parameter value, that too).
    bool IsTargetProposed(int nTargetId) const;
    bool IsFourthProposed(int nValue) const;

    int m_nCostParam = 1;
    int m_nSecondParam = 2;
    int m_nTargetParam = 3;
    int m_nFourthParam = 4;
    int m_nFifthParam = 5;
};

// The bases of the five officer kinds (1..5, categories 1..3, no group)
// and of the nineteen original kinds (6..24, category 0, one group each).
class COfficerProposalHandler : public CParamProposalHandler {
protected:
    // The area of the kinds of category 1: the proposer's governed area,
    // null when he governs none or a stored proposal of this kind names it.
    const CAreaData* UnproposedArea(const CPersonData& proposer) const;
    // Fills the record for the area: its id and the force of its hex.
    void FillAreaRecord(CProposalData& record, const CPersonData& proposer, int nCost, const CAreaData& area) const;
    // The target hexes: the hex of the proposer's governed area as it is
    // now (category 1), of his home foothold (categories 2 and 3).
    static int ProposersAreaHex(const CProposalData& record);
    static int ProposersHomeHex(const CProposalData& record);
};
class COriginalProposalHandler : public CParamProposalHandler {};

// GetProposalHandler: the handler of a kind; kinds outside 0..24 (a kind
// read back from a damaged save) get the None handler.
const CProposalHandler& GetProposalHandler(int nKind);

// The table of handlers indexed by kind (ProposalHandlerTable).
using ProposalHandlerTable = std::array<const CProposalHandler*, CProposalHandler::kKindCount>;
// Test hook: GetProposalHandler reads the given table (every entry set)
// until it is replaced again; null restores the game's own. Yields the
// table that was installed before (null for the game's own). Tests only,
// on the thread that runs the rules.
const ProposalHandlerTable* SetProposalHandlerTableForTests(const ProposalHandlerTable* pTable);
