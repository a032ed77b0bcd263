#pragma once
// The key/value store through which the nodes of one tree instance share
// data: the agent's level, the AI's typed record lists, targets, counters
// and intermediate results. Keys are 32-bit hashes of key names; values are
// small typed cells (a pointer, an integer, a float or a four-float
// vector). Entries stay in insertion order; without unique keys several
// entries may share a key and are told apart by their occurrence number (0
// for the first in array order). The blackboard never owns its values.
//
// Thread safety: getters and setters hold the blackboard's (re-entrant)
// lock; Remove, CopyTo, Load and Release do not, and are used only while no
// other thread runs the instance.

#include "game/ai/bt/BehaviorTreeSystem.h"

#include <cstdint>

namespace vexa {

class EngineLock;
class IInputStream;

// h = c0*31 + c1*31^2 + ... over the name's bytes taken as signed, with
// 32-bit wrap-around; the empty name (and null) hash to 0.
std::uint32_t HashBlackboardKey(const char* pszName);

enum class EBlackboardValueType : std::int32_t {
    kVector = 0,
    kPointer = 1,
    kInt = 2,
    kFloat = 3,
    kNone = -1, // a loaded entry of unknown type: no getter answers it
};

// How the entry array grows when full.
enum EBlackboardGrowth : std::int32_t {
    kBlackboardGrowHalf = 0,   // capacity + capacity / 2
    kBlackboardGrowDouble = 1, // capacity x 2
    kBlackboardGrowFixed = 2,  // never grows: a set into a full array fails
};

struct BlackboardSettings {
    IMemoryAllocator* m_pAllocator = nullptr; // null: the system's default allocator
    EngineLock* m_pLock = nullptr;            // null: a new lock object
    std::uint8_t m_nUniqueKeys = 1;
    std::int32_t m_nInitialCapacity = 32;
    std::int32_t m_nGrowthMode = kBlackboardGrowHalf;
    std::int32_t m_nReserved = 0;
};

struct SBlackboardEntry {
    std::uint32_t m_nKey = 0;
    union {
        float m_afVector[4];
        void* m_pPointer;
        std::int32_t m_nInt;
        float m_fFloat;
        std::uint8_t m_abBytes[16];
    } m_value{};
    EBlackboardValueType m_eType = EBlackboardValueType::kNone;
    std::int32_t m_nReserved = 0;
};

class BehaviorBlackboard : public CBehaviorTreeObject {
public:
    BehaviorBlackboard() = default;
    ~BehaviorBlackboard() override;

    bool Initialize(const BlackboardSettings& settings);
    bool IsInitialized() const { return m_pEntries != nullptr; }
    void Release();

    bool GetIntByHash(std::uint32_t nKey, std::int32_t& nOut, int nOccurrence = 0) const;
    bool GetIntByName(const char* pszName, std::int32_t& nOut, int nOccurrence = 0) const;
    bool GetPointerByHash(std::uint32_t nKey, void*& pOut, int nOccurrence = 0) const;
    bool GetPointerByName(const char* pszName, void*& pOut, int nOccurrence = 0) const;
    // Float and vector values come from definition files and template
    // copies; these getters serve tools and tests.
    bool GetFloatByHash(std::uint32_t nKey, float& fOut, int nOccurrence = 0) const;
    bool GetVectorByHash(std::uint32_t nKey, float (&afOut)[4], int nOccurrence = 0) const;

    bool SetIntByHash(std::uint32_t nKey, std::int32_t nValue);
    bool SetIntByName(const char* pszName, std::int32_t nValue);
    bool SetPointerByHash(std::uint32_t nKey, void* pValue);
    bool SetPointerByName(const char* pszName, void* pValue);
    bool SetFloatByHash(std::uint32_t nKey, float fValue);
    bool SetVectorByHash(std::uint32_t nKey, const float (&afValue)[4]);

    // Removes every entry with the key; true when one was removed.
    bool RemoveByHash(std::uint32_t nKey);
    bool RemoveByName(const char* pszName);

    // Re-initialises pTarget with this blackboard's settings and stores
    // every entry in array order.
    bool CopyTo(BehaviorBlackboard& target) const;
    // Reads a blackboard body of a definition file; false when already
    // initialised, on a short read, a version other than 1 or when
    // Initialize fails.
    bool Load(IInputStream& stream);

    // Empties the array and keeps its capacity.
    void Clear();

    std::uint64_t GetCount() const;
    std::uint64_t GetCapacity() const;
    // Entry i in array order, or null.
    const SBlackboardEntry* GetEntry(std::uint64_t nIndex) const;
    const BlackboardSettings& GetSettings() const { return m_settings; }

private:
    struct SEntryArray {
        std::uint64_t m_nCount;
        std::uint64_t m_nCapacity;
        SBlackboardEntry* m_pEntries;
    };

    const SBlackboardEntry* Find(std::uint32_t nKey, int nOccurrence) const;
    bool Store(const SBlackboardEntry& entry, bool bUnique, std::int32_t nGrowthMode);
    bool GrowTo(std::uint64_t nCapacity);

    EngineLock* m_pLock = nullptr;
    IMemoryAllocator* m_pAllocator = nullptr;
    std::uint8_t m_nUniqueKeys = 1;
    std::int32_t m_nGrowthMode = kBlackboardGrowHalf;
    SEntryArray* m_pEntries = nullptr;
    BlackboardSettings m_settings;
};

} // namespace vexa
