#pragma once
// The world's record-link map.

#include <cstddef>
#include <unordered_map>

class IGameData;

// The record-link map: for a world record, the slot where a presentation
// object keeps its back reference to it. The world root keeps one, emptied
// by the world reset with the world lists.
class CRecordLinkMap {
public:
    // Links the record to the slot (both not null); a later link of the same
    // record replaces the earlier one.
    void Register(IGameData* pRecord, IGameData** ppBackReference);
    // Clears the back reference of the record's link and erases the link;
    // false when the record has none.
    bool Unregister(const IGameData* pRecord);
    bool IsLinked(const IGameData* pRecord) const;
    std::size_t GetCount() const { return m_links.size(); }
    // Clears every back reference and drops every link.
    void Reset();

private:
    std::unordered_map<const IGameData*, IGameData**> m_links;
};
