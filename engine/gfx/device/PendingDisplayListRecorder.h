#pragma once
// pending: display lists. The real recording end is the graphics device
// itself (GraphicsDevice.h) writing the display-list command stream; until
// that stream exists this recorder stands in for it: it keeps every buffer
// and vertex declaration in memory, records each display-list command as
// words, and answers timestamp and marker queries with deterministic values,
// so that the code drawing through it can be checked command by command.
// Only what the primitive meshes and the frame profiler use is here.
//
// Display-list words (one 32-bit word each):
//   40 bind vertex buffer   [40][stream][id lo][id hi][stride][offset]
//   41 set index buffer     [41][id lo][id hi]
//   42 set vertex decl.     [42][id lo][id hi]
//   45 draw                 [45 | topology << 16][0][vertex count]
//   46 draw indexed         [46 | topology << 16][0][index count]
//   47 draw indexed (short) [47 | topology << 16][index count]
// Ids are the device's resource ids (never reused); id 0 stands for none.

#include "engine/platform/context/Resource.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace vexa {

class CDisplayListRecorder;

// Index sizes: 8-, 16- and 32-bit indices.
inline constexpr std::uint32_t kIndexType8 = 0;
inline constexpr std::uint32_t kIndexType16 = 1;
inline constexpr std::uint32_t kIndexType32 = 2;
inline constexpr std::uint32_t kIndexTypeCount = 3;

inline constexpr std::uint32_t kTopologyTriangleList = 3;

inline constexpr std::uint32_t kCommandBindVertexBuffer = 40;
inline constexpr std::uint32_t kCommandSetIndexBuffer = 41;
inline constexpr std::uint32_t kCommandSetVertexDeclaration = 42;
inline constexpr std::uint32_t kCommandDraw = 45;
inline constexpr std::uint32_t kCommandDrawIndexed = 46;
inline constexpr std::uint32_t kCommandDrawIndexedShort = 47;

// Buffer write mode of MapVertexBuffer / MapIndexBuffer: discard and write.
inline constexpr std::uint32_t kMapWriteDiscard = 1;

enum class EVertexFormat : std::uint8_t { kFloat2, kFloat3, kColor32 };
enum class EVertexSemantic : std::uint8_t { kPosition, kNormal, kColor, kTexCoord };

// One element of a vertex: where it lies in the vertex and what it holds.
struct SVertexElement {
    std::uint16_t m_nOffset;
    EVertexFormat m_eFormat;
    EVertexSemantic m_eSemantic;
    std::uint8_t m_nSemanticIndex;

    friend bool operator==(const SVertexElement&, const SVertexElement&) = default;
};

// A resource of the device. It holds a reference on its device, so the
// device outlives it; the last release frees it.
class CDeviceResource : public CLockedResource {
public:
    std::uint64_t GetId() const { return m_nId; }
    CDisplayListRecorder* GetDevice() const { return m_pDevice; }

protected:
    explicit CDeviceResource(CDisplayListRecorder* pDevice);
    ~CDeviceResource() override;
    void Destroy() override;

private:
    CDisplayListRecorder* const m_pDevice;
    const std::uint64_t m_nId;
};

// A GPU buffer kept in memory.
class CGpuBuffer : public CDeviceResource {
public:
    std::span<const std::uint8_t> GetData() const { return m_data; }
    std::size_t GetSize() const { return m_data.size(); }
    bool IsMapped() const { return m_bMapped; }
    // Writes ended by CommitBufferWrite.
    std::uint32_t GetCommitCount() const { return m_nCommits; }

protected:
    CGpuBuffer(CDisplayListRecorder* pDevice, const void* pData, std::size_t nBytes);

private:
    friend void* MapBuffer(CGpuBuffer* pBuffer, std::uint32_t nMode);
    friend void CommitBufferWrite(CGpuBuffer* pBuffer);

    std::vector<std::uint8_t> m_data;
    bool m_bMapped = false;
    std::uint32_t m_nCommits = 0;
};

class CVertexBuffer final : public CGpuBuffer {
private:
    friend CVertexBuffer* CreateVertexBuffer(CDisplayListRecorder*, const void*, std::uint32_t, std::uint32_t);
    using CGpuBuffer::CGpuBuffer;
};

class CIndexBuffer final : public CGpuBuffer {
public:
    std::uint32_t GetIndexType() const { return m_nIndexType; }

private:
    friend CIndexBuffer* CreateIndexBuffer(CDisplayListRecorder*, const void*, std::uint32_t, std::uint32_t,
                                           std::uint32_t);
    CIndexBuffer(CDisplayListRecorder* pDevice, const void* pData, std::size_t nBytes, std::uint32_t nIndexType)
        : CGpuBuffer(pDevice, pData, nBytes), m_nIndexType(nIndexType)
    {
    }

    const std::uint32_t m_nIndexType;
};

// A vertex layout, shared: equal element lists get the same declaration.
class CVertexDeclaration final : public CDeviceResource {
public:
    std::span<const SVertexElement> GetElements() const { return m_elements; }

private:
    friend CVertexDeclaration* AcquireVertexDeclaration(CDisplayListRecorder*, const SVertexElement*,
                                                        std::uint32_t);
    CVertexDeclaration(CDisplayListRecorder* pDevice, std::span<const SVertexElement> elements)
        : CDeviceResource(pDevice), m_elements(elements.begin(), elements.end())
    {
    }
    void Destroy() override;

    const std::vector<SVertexElement> m_elements;
};

// A command read back from recorded words (see the file comment).
struct SRecordedCommand {
    std::uint32_t m_nCode = 0;
    std::uint32_t m_nTopology = 0;
    std::uint64_t m_nObjectId = 0; // 40, 41, 42
    std::uint32_t m_nStream = 0;   // 40
    std::uint32_t m_nStride = 0;   // 40
    std::uint32_t m_nOffset = 0;   // 40
    std::uint32_t m_nCount = 0;    // 45, 46, 47

    friend bool operator==(const SRecordedCommand&, const SRecordedCommand&) = default;
};

// Profiler-side operations of the device, in call order.
enum class EDeviceOperation : std::uint8_t {
    kIssueTimestamp,
    kReadTimestamp,
    kBeginEvent,
    kEndEvent,
    kCaptureMarkerFirst,
    kCaptureMarkerSecond,
    kReadCapturedValue,
};

struct SDeviceOperation {
    EDeviceOperation m_eOperation;
    std::uint32_t m_nIndex; // timestamp index or capture slot; 0 for events
    std::string m_label;    // event label

    friend bool operator==(const SDeviceOperation&, const SDeviceOperation&) = default;
};

class CDisplayListRecorder final : public CLockedResource {
public:
    static constexpr std::uint32_t kTimestampCount = 64;
    static constexpr std::uint32_t kCaptureSlotCount = 11;
    // Every issued timestamp is this many ticks after the one before.
    static constexpr std::uint64_t kTimestampStep = 1000;
    static constexpr std::uint64_t kTimestampFrequency = 1'000'000;

    // ---- Recording ----------------------------------------------------------
    // A drawer holds the recording counter while it records; when the last
    // hold is given back the open segment is flushed.
    void HoldRecording();
    void ReleaseRecording();
    std::uint32_t GetRecordingHolds() const;

    // What the device has bound now (ids; 0 for none).
    std::uint64_t GetCurrentIndexBuffer() const;
    std::uint64_t GetCurrentVertexDeclaration() const;

    void RecordSetIndexBuffer(const CIndexBuffer* pBuffer);
    void RecordSetVertexDeclaration(const CVertexDeclaration* pDeclaration);
    void RecordDraw(std::uint32_t nTopology, std::uint32_t nVertexCount);
    void RecordDrawIndexed(std::uint32_t nTopology, std::uint32_t nIndexCount);
    void RecordDrawIndexedShort(std::uint32_t nTopology, std::uint32_t nIndexCount);

    // The words recorded since the last flush, and the flushed segments.
    std::vector<std::uint32_t> GetOpenSegment() const;
    std::vector<std::vector<std::uint32_t>> GetSubmittedSegments() const;
    // Every command recorded, flushed or not, in order.
    std::vector<SRecordedCommand> GetAllCommands() const;
    // Reads words back into commands; stops at a word it does not know.
    static std::vector<SRecordedCommand> DecodeCommands(std::span<const std::uint32_t> words);

    // ---- Timestamps, events, marker capture ---------------------------------
    void IssueTimestamp(std::uint32_t nIndex);
    std::uint64_t ReadTimestamp(std::uint32_t nIndex);
    std::uint64_t GetTimestampFrequency() const { return kTimestampFrequency; }
    void BeginEvent(const char* pszLabel);
    void EndEvent();
    // The two capture forms write the first or second half of a slot's
    // 16-byte value with the device's tick.
    void CaptureMarkerFirst(std::uint32_t nSlot);
    void CaptureMarkerSecond(std::uint32_t nSlot);
    // A slot's value; zeros for a slot out of range.
    std::array<std::uint8_t, 16> ReadCapturedValue(std::uint32_t nSlot);
    std::vector<SDeviceOperation> GetOperations() const;
    void ClearOperations();

    // ---- Faults for tests ---------------------------------------------------
    // The n-th buffer or declaration creation from now (1 = the next) fails;
    // 0 switches this off.
    void FailCreation(std::uint32_t nNth);
    void SetMapFails(bool bFails);

    std::uint32_t GetLiveResourceCount() const;

private:
    friend CDisplayListRecorder* CreateDisplayListRecorder();
    friend class CDeviceResource;
    friend class CVertexDeclaration;
    friend CVertexBuffer* CreateVertexBuffer(CDisplayListRecorder*, const void*, std::uint32_t, std::uint32_t);
    friend CIndexBuffer* CreateIndexBuffer(CDisplayListRecorder*, const void*, std::uint32_t, std::uint32_t,
                                           std::uint32_t);
    friend CVertexDeclaration* AcquireVertexDeclaration(CDisplayListRecorder*, const SVertexElement*,
                                                        std::uint32_t);
    friend void* MapBuffer(CGpuBuffer*, std::uint32_t);
    friend bool BindVertexBufferCommand(CDisplayListRecorder*, std::uint32_t, const CVertexBuffer*, std::uint32_t,
                                        std::uint32_t);
    friend void FlushDisplayList(CDisplayListRecorder*, std::uint32_t);

    CDisplayListRecorder() = default;
    ~CDisplayListRecorder() override = default;
    void Destroy() override;

    bool ConsumeCreation();
    std::uint64_t NextResourceId();
    void FlushLocked();
    void Log(EDeviceOperation eOperation, std::uint32_t nIndex, const char* pszLabel = nullptr);

    mutable std::mutex m_lock;
    std::vector<std::uint32_t> m_openSegment;
    std::vector<std::vector<std::uint32_t>> m_submitted;
    std::uint32_t m_nRecordingHolds = 0;
    std::uint64_t m_nCurrentIndexBuffer = 0;
    std::uint64_t m_nCurrentDeclaration = 0;
    std::uint64_t m_nStream0Buffer = 0;
    std::uint32_t m_nStream0Stride = 0;
    std::uint32_t m_nStream0Offset = 0;
    std::uint64_t m_nNextId = 1;
    std::uint32_t m_nLiveResources = 0;
    std::uint32_t m_nFailCreationIn = 0;
    bool m_bMapFails = false;
    std::vector<CVertexDeclaration*> m_declarations; // not counted: each removes itself
    std::uint64_t m_nTick = 0;
    std::array<std::uint64_t, kTimestampCount> m_anTimestamps{};
    std::array<std::array<std::uint64_t, 2>, kCaptureSlotCount> m_captured{};
    std::vector<SDeviceOperation> m_operations;
};

// A new headless device with one reference.
CDisplayListRecorder* CreateDisplayListRecorder();

// A vertex buffer of nBytes, filled from pData when given (else zeros); one
// reference. None for no device, 0 bytes, or a refused creation.
CVertexBuffer* CreateVertexBuffer(CDisplayListRecorder* pDevice, const void* pData, std::uint32_t nBytes,
                                  std::uint32_t nFlags);
// An index buffer likewise; none also for an index type of 3 or more.
CIndexBuffer* CreateIndexBuffer(CDisplayListRecorder* pDevice, const void* pData, std::uint32_t nBytes,
                                std::uint32_t nIndexType, std::uint32_t nFlags);
// The shared declaration of these elements, with a reference added; none
// for no device, no elements, or a refused creation.
CVertexDeclaration* AcquireVertexDeclaration(CDisplayListRecorder* pDevice, const SVertexElement* pElements,
                                             std::uint32_t nCount);

// Maps a buffer for writing; the pointer is none when the buffer is missing,
// already mapped or the map fails.
void* MapBuffer(CGpuBuffer* pBuffer, std::uint32_t nMode);
inline void MapVertexBuffer(CVertexBuffer* pBuffer, void** ppData, std::uint32_t nMode)
{
    *ppData = MapBuffer(pBuffer, nMode);
}
inline void MapIndexBuffer(CIndexBuffer* pBuffer, void** ppData, std::uint32_t nMode)
{
    *ppData = MapBuffer(pBuffer, nMode);
}
// Ends the write of a mapped buffer.
void CommitBufferWrite(CGpuBuffer* pBuffer);

// Records command 40 when stream nStream's binding changes; true when it did.
bool BindVertexBufferCommand(CDisplayListRecorder* pDevice, std::uint32_t nStream, const CVertexBuffer* pBuffer,
                             std::uint32_t nStride, std::uint32_t nOffset);
// Closes and submits the open segment (nothing when it is empty).
void FlushDisplayList(CDisplayListRecorder* pDevice, std::uint32_t nFlags);

} // namespace vexa
