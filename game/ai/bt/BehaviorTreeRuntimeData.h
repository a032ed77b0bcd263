#pragma once
// Runtime data: the per-instance state of one node. Nodes are shared by
// every instance of their tree, so everything an agent's run changes lives
// in these blocks, which the instance owns (one per node that keeps state).
// Each kind knows its saved form; the blocks of an instance are written one
// after another in node-number order.
//
// The index fields of a composite: current = next = -1 means not entered;
// next != -1 means enter that child before running it; next = -1 with
// current >= 0 means continue the current child. (For the Sequential node
// the indexes are positions in its order array.)

#include "game/ai/bt/BehaviorTreeSystem.h"

#include <cstdint>

namespace vexa {

class IInputStream;
class IOutputStream;

// The stream adapter the node state is written through: 32-bit words (and
// the 16-bit values of the game's own node states),
// byte-reversed on the way out and in when the swap flag is set; a write or
// read answers whether it was complete.
class CBehaviorTreeStream : public CBehaviorTreeObject {
public:
    CBehaviorTreeStream(IOutputStream* pOutput, IInputStream* pInput, bool bSwap = false)
        : m_bSwap(bSwap), m_pOutput(pOutput), m_pInput(pInput)
    {
    }

    bool WriteWord(std::uint32_t nWord);
    bool WriteByte(std::uint8_t nByte);
    bool WriteHalf(std::uint16_t nHalf);
    bool ReadWord(std::uint32_t& nWord);
    bool ReadByte(std::uint8_t& nByte);
    bool ReadHalf(std::uint16_t& nHalf);
    bool WriteInt(std::int32_t nValue) { return WriteWord(static_cast<std::uint32_t>(nValue)); }
    bool ReadInt(std::int32_t& nValue);

private:
    bool m_bSwap;
    IOutputStream* m_pOutput;
    IInputStream* m_pInput;
};

// A growable array of 32-bit words in behaviour-tree memory.
class CBtIntArray {
public:
    CBtIntArray() = default;
    ~CBtIntArray() { Free(); }
    CBtIntArray(const CBtIntArray&) = delete;
    CBtIntArray& operator=(const CBtIntArray&) = delete;

    // Sets the length, growing the room when needed (new entries hold
    // nFill); false when the room cannot be had (the array is unchanged).
    bool Resize(std::int32_t nLength, std::int32_t nFill);
    // Appends, growing the room in blocks of 64 entries.
    bool PushBack(std::int32_t nValue);
    void Clear() { m_nLength = 0; }
    void Free();

    std::int32_t GetLength() const { return m_nLength; }
    std::int32_t GetCapacity() const { return m_nCapacity; }
    std::int32_t& operator[](std::int32_t i) { return m_pData[i]; }
    std::int32_t operator[](std::int32_t i) const { return m_pData[i]; }

private:
    bool Reserve(std::int32_t nCapacity);

    std::int32_t* m_pData = nullptr;
    std::int32_t m_nCapacity = 0;
    std::int32_t m_nLength = 0;
};

struct S_BT_RUNTIME_DATA : public CBehaviorTreeObject {
    // The size this block adds to an instance's saved state size.
    virtual std::uint32_t GetSize() const { return 8; }
    // Back to the state of a fresh instance.
    virtual void Reset() {}
    virtual void OnCreate() {}
    virtual void OnRelease() {}
    virtual bool Write(CBehaviorTreeStream&) const { return true; }
    virtual bool Read(CBehaviorTreeStream&) { return true; }
    virtual std::uint32_t GetSerializedSize() const { return 0; }
    virtual bool IsNameOnlyInTrace() const { return false; }
    virtual bool IsLinkInTrace() const { return false; }
    // Whether state read from a save fits a node with this many children;
    // a block that does not fit would index children that do not exist.
    virtual bool FitsNode(std::int32_t) const { return true; }
};

struct SBTCompositeNodeRuntimeData : public S_BT_RUNTIME_DATA {
    std::int32_t m_nCurrent = -1;
    std::int32_t m_nNext = -1;

    std::uint32_t GetSize() const override { return 16; }
    void Reset() override
    {
        m_nCurrent = -1;
        m_nNext = -1;
    }
    bool Write(CBehaviorTreeStream& stream) const override;
    bool Read(CBehaviorTreeStream& stream) override;
    std::uint32_t GetSerializedSize() const override { return 8; }
    bool FitsNode(std::int32_t nChildCount) const override;
    bool IsIdle() const { return m_nCurrent == -1 && m_nNext == -1; }
};

struct SBTSequentialNodeRuntimeData final : public SBTCompositeNodeRuntimeData {
    std::int32_t m_nOrderCount = 0;
    CBtIntArray m_order; // child indexes; the composite fields hold positions in it

    std::uint32_t GetSize() const override { return 56; }
    void Reset() override;
    bool Write(CBehaviorTreeStream& stream) const override;
    bool Read(CBehaviorTreeStream& stream) override;
    std::uint32_t GetSerializedSize() const override
    {
        return 16 + 4 * static_cast<std::uint32_t>(m_order.GetLength());
    }
    bool FitsNode(std::int32_t nChildCount) const override;
};

struct SBTParallelNodeRuntimeData final : public SBTCompositeNodeRuntimeData {
    std::uint8_t m_nFirstTick = 1;
    CBtIntArray m_status;        // per child
    CBtIntArray m_initialStatus; // per child, as set at entry
    std::int32_t m_nChildCount = 0;

    std::uint32_t GetSize() const override { return 96; }
    void Reset() override;
    bool Write(CBehaviorTreeStream& stream) const override;
    bool Read(CBehaviorTreeStream& stream) override;
    std::uint32_t GetSerializedSize() const override
    {
        return 17 + 8 * static_cast<std::uint32_t>(m_status.GetLength());
    }
    bool FitsNode(std::int32_t nChildCount) const override;
};

struct SBTLinkNodeRuntimeData final : public SBTCompositeNodeRuntimeData {
    std::uint32_t m_nLinkId = 0; // set on entry; not part of the saved state

    std::uint32_t GetSize() const override { return 16; }
    bool IsLinkInTrace() const override { return true; }
};

struct SBTCounterNodeRuntimeData final : public SBTCompositeNodeRuntimeData {
    std::int32_t m_nCompletedRuns = 0;

    std::uint32_t GetSize() const override { return 24; }
    void Reset() override
    {
        SBTCompositeNodeRuntimeData::Reset();
        m_nCompletedRuns = 0;
    }
    bool Write(CBehaviorTreeStream& stream) const override;
    bool Read(CBehaviorTreeStream& stream) override;
    std::uint32_t GetSerializedSize() const override { return 12; }
    bool FitsNode(std::int32_t nChildCount) const override;
};

struct SBTStatusNodeRuntimeData final : public SBTCompositeNodeRuntimeData {
    std::int32_t m_nLastStatus = 0;

    std::uint32_t GetSize() const override { return 16; }
    void Reset() override
    {
        SBTCompositeNodeRuntimeData::Reset();
        m_nLastStatus = 0;
    }
    bool Write(CBehaviorTreeStream& stream) const override;
    bool Read(CBehaviorTreeStream& stream) override;
    std::uint32_t GetSerializedSize() const override { return 12; }
    bool IsNameOnlyInTrace() const override { return true; }
    bool FitsNode(std::int32_t nChildCount) const override;
};

// Creates a node's runtime data (null when memory runs out).
using BehaviorTreeRuntimeDataCreator = S_BT_RUNTIME_DATA* (*)(IMemoryAllocator* pAllocator);

} // namespace vexa
