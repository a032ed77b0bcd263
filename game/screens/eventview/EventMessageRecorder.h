#pragma once
// The event message recorder: while a scripted event plays, every line shown
// on the event screen is recorded with its speaker so that the talk log can
// list them afterwards. One recorder at a time is the active one; none is
// while no event records.
//
// pending: the event view state (the event screen, its talk layout and the
// talk log) that makes a recorder when an event starts and records each
// shown line. Until it exists only the recorder itself and the active
// pointer are here, which is what leaving for the strategy map needs: free
// the recorded lines and clear the pointer.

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
