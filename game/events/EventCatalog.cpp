#include "game/events/EventCatalog.h"

#include "game/data/world/GorvData.h"
#include "game/services/baselib/GameAllocation.h"
#include "game/services/data/DataFiles.h"
#include "game/services/environment/GameSystemData.h"
#include "game/services/text/TextUtil.h"

#include <algorithm>
#include <cstring>

namespace {

// The global catalogue: created by the main game state's set-up, destroyed
// when it is left.
EventCatalog* s_pCatalog = nullptr;

CWorldData* World()
{
    CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

} // namespace

std::int32_t EventCatalogEntry::GetEventId() const
{
    return m_pRecord ? CEventRecordView(m_pRecord).GetEventId() : 0;
}

std::uint32_t EventCatalogEntry::GetProgressRatio() const
{
    if (m_nProgressTotal == 0) return 0;
    return static_cast<std::uint32_t>(std::uint64_t{m_nProgressCount} * 1000 / m_nProgressTotal);
}

namespace {

const char* EventTextOf(const EventCatalogEntry& entry, std::int32_t nPart)
{
    // Ids beyond the table give the empty text, as every id above 332 does.
    if (!entry.m_pRecord) return "";
    const std::int64_t nText = std::int64_t{entry.GetEventId()} * 3 + nPart;
    if (nText < 0 || nText >= 1000) return "";
    return GetEventTexts().GetEventText(static_cast<std::int32_t>(nText));
}

} // namespace

const char* EventCatalogEntry::GetTitleText() const
{
    return EventTextOf(*this, 1);
}

const char* EventCatalogEntry::GetSummaryText() const
{
    return EventTextOf(*this, 2);
}

const char* EventCatalogEntry::GetResultText() const
{
    return EventTextOf(*this, 3);
}

void EventCatalog::SetScript(std::unique_ptr<EventScriptData> pScript)
{
    m_entries.clear();
    m_pScript = std::move(pScript);
}

void EventCatalog::Clear()
{
    m_entries.clear();
    m_pScript.reset();
}

SEventBlock EventCatalog::GetConditionBlock(std::int32_t nEventId) const
{
    return m_pScript ? m_pScript->GetConditionBlock(nEventId) : SEventBlock{};
}

SEventBlock EventCatalog::GetActionBlock(std::int32_t nEventId) const
{
    return m_pScript ? m_pScript->GetActionBlock(nEventId) : SEventBlock{};
}

const std::uint8_t* EventCatalog::GetEventRecord(std::int32_t nEventId) const
{
    return m_pScript ? m_pScript->GetEventRecord(nEventId) : nullptr;
}

void EventCatalog::RefreshEntries()
{
    m_entries.clear();
    if (!m_pScript) return;
    const CWorldData* const pWorld = World();
    for (std::int32_t i = 0; i < m_pScript->GetEventCount(); ++i) {
        EventCatalogEntry entry;
        entry.m_pRecord = m_pScript->GetRecordAt(i);
        const std::int32_t nEventId = entry.GetEventId();
        const SEventBlock conditions = m_pScript->GetConditionBlock(nEventId);
        CEventWorkState work;
        work.Init();
        RunEventInstructions(conditions.m_pBegin, conditions.m_pEnd, work,
                             [&entry](std::int32_t nPosition, std::int32_t nResult, std::int32_t nDepth) {
                                 if (nResult != 0 && nPosition >= 0 && nPosition < 64)
                                     entry.m_nMetConditions |= std::uint64_t{1} << nPosition;
                                 if (nDepth == 0) {
                                     ++entry.m_nProgressTotal;
                                     if (nResult != 0) ++entry.m_nProgressCount;
                                 }
                             });
        if (pWorld && pWorld->TestFlag(nEventId))
            entry.m_nState = kEventStateOccurred;
        else if (work.m_nExpired != 0)
            entry.m_nState = kEventStateExpired;
        else
            entry.m_nState = kEventStatePending;
        work.Release();
        m_entries.push_back(entry);
    }
}

std::int32_t CreateEventCatalog()
{
    // On the global heap like the game's other objects; when it is
    // exhausted there is no catalogue, which every reader tolerates.
    if (!s_pCatalog) s_pCatalog = GameNew<EventCatalog>();
    return 1;
}

void DestroyEventCatalog()
{
    if (!s_pCatalog) return;
    s_pCatalog->Clear();
    GameDelete(s_pCatalog);
    s_pCatalog = nullptr;
}

EventCatalog* GetEventCatalog()
{
    return s_pCatalog;
}

bool IsEventSuppressionOn()
{
    return s_pCatalog != nullptr && s_pCatalog->GetSuppressionFlag() != 0;
}

bool IsEventScriptRunning()
{
    return IsEventSuppressionOn();
}

bool LoadEventScriptFile(std::uint32_t nFileIndex)
{
    EventCatalog* const pCatalog = GetEventCatalog();
    if (!pCatalog) return false;
    pCatalog->SetScript(nullptr);
    if (nFileIndex != kEventScriptFileIndex && nFileIndex != kTutorialEventScriptFileIndex) return false;
    const void* pData = nullptr;
    std::uint32_t nSize = 0;
    if (!LoadDataFileByIndex(GetDataFileLoader(), nFileIndex, &pData, &nSize)) return false;
    std::unique_ptr<EventScriptData> pScript = LoadEventScript(pData, nSize);
    if (!pScript) return false;
    pCatalog->SetScript(std::move(pScript));
    return true;
}

bool PassesEventFilter(const EventCatalogEntry& entry, const EventFilterFlags& filter)
{
    if (!entry.m_pRecord) return false; // not an event of the script
    const CEventRecordView record(entry.m_pRecord);
    // One group: flags [nFirst, nFirst + nCount); nValue selects one.
    const auto Passes = [&filter](std::size_t nFirst, std::size_t nCount, std::int64_t nValue) {
        bool bAnySet = false;
        for (std::size_t n = nFirst; n < nFirst + nCount; ++n) bAnySet = bAnySet || filter[n] != 0;
        if (!bAnySet) return true;
        if (nValue < 0 || nValue >= static_cast<std::int64_t>(nCount)) return false;
        return filter[nFirst + static_cast<std::size_t>(nValue)] != 0;
    };
    return Passes(0, 4, record.GetCategory()) && Passes(4, 4, entry.m_nState) &&
           Passes(8, 3, record.GetKind()) && Passes(11, 2, record.GetFlag() != 0 ? 1 : 0);
}

void CollectEventsByCategoryFlags(std::vector<EventCatalogEntry>& out, const EventFilterFlags* pFilter)
{
    out.clear();
    EventCatalog* const pCatalog = GetEventCatalog();
    if (!pCatalog) return;
    pCatalog->RefreshEntries();
    for (const EventCatalogEntry& entry : pCatalog->GetEntries()) {
        if (!pFilter || PassesEventFilter(entry, *pFilter)) out.push_back(entry);
    }
}

void SortEventEntries(std::vector<EventCatalogEntry>& entries, std::int32_t nKey, bool bAscending)
{
    if (nKey == 0) {
        std::stable_sort(entries.begin(), entries.end(), [bAscending](const auto& a, const auto& b) {
            return bAscending ? a.GetEventId() < b.GetEventId() : a.GetEventId() > b.GetEventId();
        });
        return;
    }
    if (nKey != 1) return;
    const CWorldData* const pWorld = World();
    const auto Flagged = [pWorld](const EventCatalogEntry& e) {
        return pWorld && pWorld->TestEventFlag(e.GetEventId());
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const EventCatalogEntry& a, const EventCatalogEntry& b) {
                         // Ascending: flagged events first; descending: unflagged first.
                         const bool bFirstA = Flagged(a) == bAscending;
                         const bool bFirstB = Flagged(b) == bAscending;
                         if (bFirstA != bFirstB) return bFirstA;
                         const std::uint32_t nRatioA = a.GetProgressRatio();
                         const std::uint32_t nRatioB = b.GetProgressRatio();
                         if (nRatioA != nRatioB) return bAscending ? nRatioA < nRatioB : nRatioA > nRatioB;
                         return a.GetEventId() < b.GetEventId();
                     });
}

std::int32_t FindOpeningEventCity(std::int32_t nScenario)
{
    struct SOpening {
        std::int32_t m_nEventId;
        std::int32_t m_nCityId;
    };
    constexpr SOpening kOpenings[] = {{1, 3}, {3, 15}, {17, 13}};
    if (nScenario < 1 || nScenario > 3) return 0;
    const SOpening& opening = kOpenings[nScenario - 1];
    std::vector<EventCatalogEntry> entries;
    CollectEventsByCategoryFlags(entries, nullptr);
    for (const EventCatalogEntry& entry : entries) {
        if (entry.GetEventId() == opening.m_nEventId && entry.m_nState == kEventStatePending &&
            CEventRecordView(entry.m_pRecord).GetKind() == 2)
            return opening.m_nCityId;
    }
    return 0;
}

EventTriggerInfoArray::EventTriggerInfoArray()
    : m_lines(static_cast<std::size_t>(kMaxLines) * kLineBytes, '\0')
{
    m_origins.fill({-1, -1});
}

std::int32_t EventTriggerInfoArray::GetInstructionFlag(std::int32_t nInstruction) const
{
    if (nInstruction < 0 || nInstruction >= m_nInstructionCount || nInstruction >= kMaxInstructions) return 0;
    return m_metFlags[static_cast<std::size_t>(nInstruction)];
}

const char* EventTriggerInfoArray::GetLineText(std::int32_t nLine) const
{
    if (nLine < 0 || nLine >= m_nLineCount) return "";
    return m_lines.data() + static_cast<std::size_t>(nLine) * kLineBytes;
}

std::pair<std::int32_t, std::int32_t> EventTriggerInfoArray::GetLineOrigin(std::int32_t nLine) const
{
    if (nLine < 0 || nLine >= m_nLineCount) return {-1, -1};
    return m_origins[static_cast<std::size_t>(nLine)];
}

namespace {

// The length of text that fits in nLimit bytes without cutting a
// double-byte character.
std::size_t WholeCharacters(const char* pText, std::size_t nLength, std::size_t nLimit)
{
    std::size_t n = 0;
    while (n < nLength) {
        const std::size_t nChar =
            IsShiftJisLeadByte(static_cast<std::uint8_t>(pText[n])) && n + 1 < nLength ? 2 : 1;
        if (n + nChar > nLimit) break;
        n += nChar;
    }
    return n;
}

} // namespace

void EventTriggerInfoArray::AppendLine(const char* pBegin, std::size_t nLength, std::int32_t nIndent,
                                       std::int32_t nInstruction, std::int32_t nLineInInstruction)
{
    if (m_nLineCount >= kMaxLines) return;
    char* const pLine = m_lines.data() + static_cast<std::size_t>(m_nLineCount) * kLineBytes;
    const std::size_t nSpaces =
        std::min<std::size_t>(nIndent > 0 ? static_cast<std::size_t>(nIndent) : 0, kMaxLineLength);
    std::memset(pLine, ' ', nSpaces);
    const std::size_t nText = WholeCharacters(pBegin, nLength, kMaxLineLength - nSpaces);
    std::memcpy(pLine + nSpaces, pBegin, nText);
    pLine[nSpaces + nText] = '\0';
    m_origins[static_cast<std::size_t>(m_nLineCount)] = {nInstruction, nLineInInstruction};
    ++m_nLineCount;
}

void EventTriggerInfoArray::AppendLines(const char* pszText, std::int32_t nIndent, std::int32_t nInstruction)
{
    // Cut at line feeds, not at one that is the second byte of a double-byte
    // character. A line feed at the start of a piece makes no empty line:
    // it stays at the start of the next piece.
    const std::size_t nLength = std::strlen(pszText);
    std::size_t nStart = 0;
    std::int32_t nLineInInstruction = 0;
    for (std::size_t n = 0; n < nLength; ++n) {
        if (IsShiftJisLeadByte(static_cast<std::uint8_t>(pszText[n]))) {
            ++n; // the trail byte is part of the character
            continue;
        }
        if (pszText[n] != '\n' || n == nStart) continue;
        AppendLine(pszText + nStart, n - nStart, nIndent, nInstruction, nLineInInstruction++);
        nStart = n + 1;
    }
    if (nStart < nLength)
        AppendLine(pszText + nStart, nLength - nStart, nIndent, nInstruction, nLineInInstruction);
}

std::int32_t EventTriggerInfoArray::Build(const EventCatalogEntry& entry)
{
    m_nLineCount = 0;
    std::fill(m_lines.begin(), m_lines.end(), '\0');
    m_metFlags.fill(0);
    m_origins.fill({-1, -1});

    const EventCatalog* const pCatalog = GetEventCatalog();
    const SEventBlock block = pCatalog ? pCatalog->GetConditionBlock(entry.GetEventId()) : SEventBlock{};

    // Run the conditions once so that the descriptions name the records
    // they chose (target forces, advisors); the results are not used.
    CEventWorkState work;
    work.Init();
    RunEventInstructions(block.m_pBegin, block.m_pEnd, work, [](std::int32_t, std::int32_t, std::int32_t) {});

    GRVEvent::CEventFuncDesc desc;
    desc.work = &work;
    desc.rangeBegin = block.m_pBegin;
    desc.rangeEnd = block.m_pEnd;

    const std::int32_t nCount = block.Count();
    std::int32_t nLevel = 0;
    for (std::int32_t n = 0; n < nCount; ++n) {
        const EventInstructionPtr pInstruction =
            block.m_pBegin + static_cast<std::size_t>(n) * kEventInstructionBytes;
        if (!IsInstructionModeActive(InstructionMode(pInstruction))) continue;
        const std::int32_t nOpcode = InstructionOpcode(pInstruction);
        std::int32_t nDelta = 0;
        if (nOpcode == kOpElse || nOpcode == kOpEndOr || nOpcode == kOpEndAnd)
            nDelta = -1;
        else if (nOpcode == kOpEndIf)
            nDelta = -2;
        if (nOpcode != kOpEndIf && nOpcode != kOpEndOr && nOpcode != kOpEndAnd) {
            if (n < kMaxInstructions)
                m_metFlags[static_cast<std::size_t>(n)] = (entry.m_nMetConditions >> n) & 1 ? 1 : 0;
            m_scratch[0] = '\0';
            // Opcodes outside the table describe as the empty text.
            if (const GRVEvent::SEventFuncHandler* const pHandler = GRVEvent::GetEventHandler(nOpcode)) {
                desc.instruction = pInstruction;
                pHandler->Describe(m_scratch.data(), desc);
                m_scratch[kLineBytes - 1] = '\0';
            }
            AppendLines(m_scratch.data(), 2 * (nLevel + nDelta), n);
        }
        nLevel += nDelta;
        if (nOpcode == kOpIf || nOpcode == kOpThen || nOpcode == kOpElse || nOpcode == kOpOr ||
            nOpcode == kOpAnd)
            ++nLevel;
    }
    m_nInstructionCount = nCount;
    work.Release();
    return m_nLineCount;
}

void SaveEventCamera(SEventCameraRequest& request)
{
    request.m_bValid = GetEventPresentation().GetCamera(request.m_position, request.m_settings);
}

void RestoreEventCamera(const SEventCameraRequest& request)
{
    if (!request.m_bValid) return;
    float position[4] = {};
    std::int32_t settings[3] = {};
    if (!GetEventPresentation().GetCamera(position, settings)) return;
    if (std::equal(std::begin(position), std::end(position), std::begin(request.m_position))) return;
    GetEventPresentation().MoveCamera(request);
}

void MarkEventPlayed(std::int32_t nEventId, bool bFromEventScreen)
{
    CWorldData* const pWorld = World();
    if (!pWorld || nEventId < 0 || nEventId >= kEventIdLimit) return;
    pWorld->SetFlagBitA(nEventId, true);
    const GameDate& date = pWorld->GetCurrentDate();
    pWorld->SetPackedDate(nEventId, date.m_nYear, date.m_nMonth, date.m_nDay);
    if (!bFromEventScreen) return;
    pWorld->SetEventFlag(nEventId, true);
    GetSystemConfig().SetEventFlag(nEventId, true);
}

bool PlayEventActions(std::int32_t nEventId, IEventView* pView, bool bKeepCamera)
{
    CEventWorkState work;
    return PlayEventActions(nEventId, work, pView, bKeepCamera);
}

bool PlayEventActions(std::int32_t nEventId, CEventWorkState& work, IEventView* pView, bool bKeepCamera)
{
    const EventCatalog* const pCatalog = GetEventCatalog();
    if (!pCatalog || !pCatalog->GetScript() || !pCatalog->GetScript()->HasEvent(nEventId)) return false;
    SEventCameraRequest camera;
    if (bKeepCamera) SaveEventCamera(camera);
    const SEventBlock actions = pCatalog->GetActionBlock(nEventId);
    work.Init();
    work.m_pView = pView;
    RunEventInstructions(actions.m_pBegin, actions.m_pEnd, work);
    work.Release();
    if (bKeepCamera) RestoreEventCamera(camera);
    return true;
}
