#pragma once
// The event message recorder: while a scripted event plays, every line shown
// on the event screen is recorded with its speaker so that the talk log can
// list them afterwards. One recorder at a time is the active one; none is
// while no event records.
//
// The event view (EventViewState.h) records each line it shows with the
// active recorder. pending: the event screen's talk layout and talk log,
// which make a recorder when an event starts and list its lines. Until
// they exist nothing makes one; leaving for the strategy map frees the
// recorded lines and clears the pointer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CEventMessageRecorder {
public:
    // One shown line: the speaking person (0 for narration) and a copy of
    // the line's full text (CP932).
    struct SLine {
        std::int32_t m_nPersonId = 0;
        std::string m_szText;
    };

    CEventMessageRecorder() = default;
    // Frees the recorded lines.
    ~CEventMessageRecorder() = default;
    CEventMessageRecorder(const CEventMessageRecorder&) = delete;
    CEventMessageRecorder& operator=(const CEventMessageRecorder&) = delete;

    void AddLine(std::int32_t nPersonId, std::string_view text);
    // Frees every line and empties the recorder.
    void ClearRecordedLines();

    std::size_t GetLineCount() const { return m_lines.size(); }
    // Null for an index past the last line.
    const SLine* GetLine(std::size_t nIndex) const;

private:
    std::vector<SLine> m_lines;
};

// The active recorder, owned by whoever set it; null while no event records.
void SetEventMessageRecorder(CEventMessageRecorder* pRecorder);
CEventMessageRecorder* GetEventMessageRecorder();
// The active pointer becomes null; the recorder itself is left to its owner.
void ClearEventMessageRecorder();
