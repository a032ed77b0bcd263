#include "engine/gfx/device/PendingDisplayListRecorder.h"

#include <algorithm>
#include <cstring>

namespace vexa {

// ---------------------------------------------------------------------------
// Resources

CDeviceResource::CDeviceResource(CDisplayListRecorder* pDevice)
    : m_pDevice(pDevice), m_nId(pDevice->NextResourceId())
{
    AddRefLocked(pDevice);
    SetInitialRefCount(1);
}

CDeviceResource::~CDeviceResource()
{
    {
        const std::lock_guard lock(m_pDevice->m_lock);
        --m_pDevice->m_nLiveResources;
    }
    ReleaseLocked(m_pDevice);
}

void CDeviceResource::Destroy()
{
    delete this;
}

CGpuBuffer::CGpuBuffer(CDisplayListRecorder* pDevice, const void* pData, std::size_t nBytes)
    : CDeviceResource(pDevice), m_data(nBytes, 0)
{
    if (pData) std::memcpy(m_data.data(), pData, nBytes);
}

void CVertexDeclaration::Destroy()
{
    {
        CDisplayListRecorder* const pDevice = GetDevice();
        const std::lock_guard lock(pDevice->m_lock);
        std::erase(pDevice->m_declarations, this);
    }
    CDeviceResource::Destroy();
}

// ---------------------------------------------------------------------------
// The device

CDisplayListRecorder* CreateDisplayListRecorder()
{
    auto* const pDevice = new CDisplayListRecorder();
    pDevice->SetInitialRefCount(1);
    return pDevice;
}

void CDisplayListRecorder::Destroy()
{
    delete this;
}

std::uint64_t CDisplayListRecorder::NextResourceId()
{
    const std::lock_guard lock(m_lock);
    ++m_nLiveResources;
    return m_nNextId++;
}

bool CDisplayListRecorder::ConsumeCreation()
{
    const std::lock_guard lock(m_lock);
    if (m_nFailCreationIn == 0) return true;
    return --m_nFailCreationIn != 0;
}

void CDisplayListRecorder::FailCreation(std::uint32_t nNth)
{
    const std::lock_guard lock(m_lock);
    m_nFailCreationIn = nNth;
}

void CDisplayListRecorder::SetMapFails(bool bFails)
{
    const std::lock_guard lock(m_lock);
    m_bMapFails = bFails;
}

std::uint32_t CDisplayListRecorder::GetLiveResourceCount() const
{
    const std::lock_guard lock(m_lock);
    return m_nLiveResources;
}

void CDisplayListRecorder::HoldRecording()
{
    const std::lock_guard lock(m_lock);
    ++m_nRecordingHolds;
}

void CDisplayListRecorder::ReleaseRecording()
{
    const std::lock_guard lock(m_lock);
    if (m_nRecordingHolds == 0) return;
    if (--m_nRecordingHolds == 0) FlushLocked();
}

std::uint32_t CDisplayListRecorder::GetRecordingHolds() const
{
    const std::lock_guard lock(m_lock);
    return m_nRecordingHolds;
}

std::uint64_t CDisplayListRecorder::GetCurrentIndexBuffer() const
{
    const std::lock_guard lock(m_lock);
    return m_nCurrentIndexBuffer;
}

std::uint64_t CDisplayListRecorder::GetCurrentVertexDeclaration() const
{
    const std::lock_guard lock(m_lock);
    return m_nCurrentDeclaration;
}

namespace {

void PushId(std::vector<std::uint32_t>& words, std::uint64_t nId)
{
    words.push_back(static_cast<std::uint32_t>(nId));
    words.push_back(static_cast<std::uint32_t>(nId >> 32));
}

} // namespace

void CDisplayListRecorder::RecordSetIndexBuffer(const CIndexBuffer* pBuffer)
{
    const std::lock_guard lock(m_lock);
    m_nCurrentIndexBuffer = pBuffer ? pBuffer->GetId() : 0;
    m_openSegment.push_back(kCommandSetIndexBuffer);
    PushId(m_openSegment, m_nCurrentIndexBuffer);
}

void CDisplayListRecorder::RecordSetVertexDeclaration(const CVertexDeclaration* pDeclaration)
{
    const std::lock_guard lock(m_lock);
    m_nCurrentDeclaration = pDeclaration ? pDeclaration->GetId() : 0;
    m_openSegment.push_back(kCommandSetVertexDeclaration);
    PushId(m_openSegment, m_nCurrentDeclaration);
}

void CDisplayListRecorder::RecordDraw(std::uint32_t nTopology, std::uint32_t nVertexCount)
{
    const std::lock_guard lock(m_lock);
    m_openSegment.insert(m_openSegment.end(), {kCommandDraw | (nTopology << 16), 0u, nVertexCount});
}

void CDisplayListRecorder::RecordDrawIndexed(std::uint32_t nTopology, std::uint32_t nIndexCount)
{
    const std::lock_guard lock(m_lock);
    m_openSegment.insert(m_openSegment.end(), {kCommandDrawIndexed | (nTopology << 16), 0u, nIndexCount});
}

void CDisplayListRecorder::RecordDrawIndexedShort(std::uint32_t nTopology, std::uint32_t nIndexCount)
{
    const std::lock_guard lock(m_lock);
    m_openSegment.insert(m_openSegment.end(), {kCommandDrawIndexedShort | (nTopology << 16), nIndexCount});
}

std::vector<std::uint32_t> CDisplayListRecorder::GetOpenSegment() const
{
    const std::lock_guard lock(m_lock);
    return m_openSegment;
}

std::vector<std::vector<std::uint32_t>> CDisplayListRecorder::GetSubmittedSegments() const
{
    const std::lock_guard lock(m_lock);
    return m_submitted;
}

std::vector<SRecordedCommand> CDisplayListRecorder::GetAllCommands() const
{
    std::vector<std::uint32_t> words;
    {
        const std::lock_guard lock(m_lock);
        for (const auto& segment : m_submitted) words.insert(words.end(), segment.begin(), segment.end());
        words.insert(words.end(), m_openSegment.begin(), m_openSegment.end());
    }
    return DecodeCommands(words);
}

std::vector<SRecordedCommand> CDisplayListRecorder::DecodeCommands(std::span<const std::uint32_t> words)
{
    std::vector<SRecordedCommand> commands;
    std::size_t i = 0;
    const auto id = [&words](std::size_t at) {
        return static_cast<std::uint64_t>(words[at]) | (static_cast<std::uint64_t>(words[at + 1]) << 32);
    };
    while (i < words.size()) {
        SRecordedCommand command;
        command.m_nCode = words[i] & 0xFFFF;
        command.m_nTopology = words[i] >> 16;
        const std::size_t nLeft = words.size() - i;
        switch (command.m_nCode) {
        case kCommandBindVertexBuffer:
            if (nLeft < 6) return commands;
            command.m_nStream = words[i + 1];
            command.m_nObjectId = id(i + 2);
            command.m_nStride = words[i + 4];
            command.m_nOffset = words[i + 5];
            i += 6;
            break;
        case kCommandSetIndexBuffer:
        case kCommandSetVertexDeclaration:
            if (nLeft < 3) return commands;
            command.m_nObjectId = id(i + 1);
            i += 3;
            break;
        case kCommandDraw:
        case kCommandDrawIndexed:
            if (nLeft < 3) return commands;
            command.m_nCount = words[i + 2];
            i += 3;
            break;
        case kCommandDrawIndexedShort:
            if (nLeft < 2) return commands;
            command.m_nCount = words[i + 1];
            i += 2;
            break;
        default:
            return commands;
        }
        commands.push_back(command);
    }
    return commands;
}

void CDisplayListRecorder::FlushLocked()
{
    if (m_openSegment.empty()) return;
    m_submitted.push_back(std::move(m_openSegment));
    m_openSegment.clear();
}

void CDisplayListRecorder::Log(EDeviceOperation eOperation, std::uint32_t nIndex, const char* pszLabel)
{
    m_operations.push_back({eOperation, nIndex, pszLabel ? std::string(pszLabel) : std::string()});
}

void CDisplayListRecorder::IssueTimestamp(std::uint32_t nIndex)
{
    const std::lock_guard lock(m_lock);
    Log(EDeviceOperation::kIssueTimestamp, nIndex);
    m_nTick += kTimestampStep;
    if (nIndex < kTimestampCount) m_anTimestamps[nIndex] = m_nTick;
}

std::uint64_t CDisplayListRecorder::ReadTimestamp(std::uint32_t nIndex)
{
    const std::lock_guard lock(m_lock);
    Log(EDeviceOperation::kReadTimestamp, nIndex);
    return nIndex < kTimestampCount ? m_anTimestamps[nIndex] : 0;
}

void CDisplayListRecorder::BeginEvent(const char* pszLabel)
{
    const std::lock_guard lock(m_lock);
    Log(EDeviceOperation::kBeginEvent, 0, pszLabel);
}

void CDisplayListRecorder::EndEvent()
{
    const std::lock_guard lock(m_lock);
    Log(EDeviceOperation::kEndEvent, 0);
}

void CDisplayListRecorder::CaptureMarkerFirst(std::uint32_t nSlot)
{
    const std::lock_guard lock(m_lock);
    Log(EDeviceOperation::kCaptureMarkerFirst, nSlot);
    m_nTick += kTimestampStep;
    if (nSlot < kCaptureSlotCount) m_captured[nSlot][0] = m_nTick;
}

void CDisplayListRecorder::CaptureMarkerSecond(std::uint32_t nSlot)
{
    const std::lock_guard lock(m_lock);
    Log(EDeviceOperation::kCaptureMarkerSecond, nSlot);
    m_nTick += kTimestampStep;
    if (nSlot < kCaptureSlotCount) m_captured[nSlot][1] = m_nTick;
}

std::array<std::uint8_t, 16> CDisplayListRecorder::ReadCapturedValue(std::uint32_t nSlot)
{
    const std::lock_guard lock(m_lock);
    Log(EDeviceOperation::kReadCapturedValue, nSlot);
    std::array<std::uint8_t, 16> value{};
    if (nSlot < kCaptureSlotCount) std::memcpy(value.data(), m_captured[nSlot].data(), value.size());
    return value;
}

std::vector<SDeviceOperation> CDisplayListRecorder::GetOperations() const
{
    const std::lock_guard lock(m_lock);
    return m_operations;
}

void CDisplayListRecorder::ClearOperations()
{
    const std::lock_guard lock(m_lock);
    m_operations.clear();
}

// ---------------------------------------------------------------------------
// Creation, mapping, commands

CVertexBuffer* CreateVertexBuffer(CDisplayListRecorder* pDevice, const void* pData, std::uint32_t nBytes,
                                  std::uint32_t /*nFlags*/)
{
    if (!pDevice || nBytes == 0 || !pDevice->ConsumeCreation()) return nullptr;
    return new CVertexBuffer(pDevice, pData, nBytes);
}

CIndexBuffer* CreateIndexBuffer(CDisplayListRecorder* pDevice, const void* pData, std::uint32_t nBytes,
                                std::uint32_t nIndexType, std::uint32_t /*nFlags*/)
{
    if (!pDevice || nBytes == 0 || nIndexType >= kIndexTypeCount || !pDevice->ConsumeCreation())
        return nullptr;
    return new CIndexBuffer(pDevice, pData, nBytes, nIndexType);
}

CVertexDeclaration* AcquireVertexDeclaration(CDisplayListRecorder* pDevice, const SVertexElement* pElements,
                                             std::uint32_t nCount)
{
    if (!pDevice || !pElements || nCount == 0) return nullptr;
    const std::span<const SVertexElement> elements(pElements, nCount);
    {
        const std::lock_guard lock(pDevice->m_lock);
        for (CVertexDeclaration* const pShared : pDevice->m_declarations) {
            // A declaration whose last release is running gains nothing.
            if (std::ranges::equal(pShared->GetElements(), elements) && TryAddRefLocked(pShared) != 0)
                return pShared;
        }
    }
    if (!pDevice->ConsumeCreation()) return nullptr;
    auto* const pDeclaration = new CVertexDeclaration(pDevice, elements);
    const std::lock_guard lock(pDevice->m_lock);
    pDevice->m_declarations.push_back(pDeclaration);
    return pDeclaration;
}

void* MapBuffer(CGpuBuffer* pBuffer, std::uint32_t /*nMode*/)
{
    if (!pBuffer || pBuffer->m_bMapped) return nullptr;
    {
        CDisplayListRecorder* const pDevice = pBuffer->GetDevice();
        const std::lock_guard lock(pDevice->m_lock);
        if (pDevice->m_bMapFails) return nullptr;
    }
    pBuffer->m_bMapped = true;
    return pBuffer->m_data.data();
}

void CommitBufferWrite(CGpuBuffer* pBuffer)
{
    if (!pBuffer || !pBuffer->m_bMapped) return;
    pBuffer->m_bMapped = false;
    ++pBuffer->m_nCommits;
}

bool BindVertexBufferCommand(CDisplayListRecorder* pDevice, std::uint32_t nStream, const CVertexBuffer* pBuffer,
                             std::uint32_t nStride, std::uint32_t nOffset)
{
    if (!pDevice) return false;
    const std::uint64_t nId = pBuffer ? pBuffer->GetId() : 0;
    const std::lock_guard lock(pDevice->m_lock);
    if (nStream == 0) {
        if (pDevice->m_nStream0Buffer == nId && pDevice->m_nStream0Stride == nStride &&
            pDevice->m_nStream0Offset == nOffset) {
            return false;
        }
        pDevice->m_nStream0Buffer = nId;
        pDevice->m_nStream0Stride = nStride;
        pDevice->m_nStream0Offset = nOffset;
    }
    std::vector<std::uint32_t>& words = pDevice->m_openSegment;
    words.push_back(kCommandBindVertexBuffer);
    words.push_back(nStream);
    PushId(words, nId);
    words.push_back(nStride);
    words.push_back(nOffset);
    return true;
}

void FlushDisplayList(CDisplayListRecorder* pDevice, std::uint32_t /*nFlags*/)
{
    if (!pDevice) return;
    const std::lock_guard lock(pDevice->m_lock);
    pDevice->FlushLocked();
}

} // namespace vexa
