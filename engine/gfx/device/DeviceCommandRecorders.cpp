#include "engine/gfx/device/DeviceCommandRecorders.h"

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/ShaderParameterBinding.h"
#include "engine/gfx/device/VertexDeclarations.h"
#include "host/DebugOutput.h"

#include <array>

namespace vexa {

static_assert(kVertexBufferSlotCount == kVertexStreamCount, "one record per executor vertex stream");
static_assert(ProgramCommandOfStage(kArchiveVertex) == kCmdSetVertexShader &&
              ProgramCommandOfStage(kArchivePixel) == kCmdSetPixelShader &&
              ProgramCommandOfStage(kArchiveHull) == kCmdSetHullShader &&
              ProgramCommandOfStage(kArchiveDomain) == kCmdSetDomainShader &&
              ProgramCommandOfStage(kArchiveGeometry) == kCmdSetGeometryShader &&
              ProgramCommandOfStage(kArchiveCompute) == kCmdSetComputeShader);
static_assert(ExecutorStageOfProgramStage(kArchivePixel) == kPixelStage &&
              ExecutorStageOfProgramStage(kArchiveHull) == kHullStage &&
              ExecutorStageOfProgramStage(kArchiveGeometry) == kGeometryStage);
static_assert(VertexBufferCommandStride(VertexBufferCommandWord(31, true, kMaxRecordedVertexStride)) ==
              kMaxRecordedVertexStride);

namespace {

// The open segment the device records into; null before its display lists
// exist or after teardown.
CDisplayListSegments* RecordingSegments(const CGraphicsDevice* pDevice)
{
    return pDevice ? pDevice->GetSegments() : nullptr;
}

} // namespace

bool BindVertexBufferCommand(CGraphicsDevice* pDevice, std::uint32_t nSlot, VertexBufferObject* pBuffer,
                             std::uint32_t nStride, std::uint32_t nOffset)
{
    return pDevice && pDevice->RecordVertexBuffer(nSlot, pBuffer, nStride, nOffset);
}

bool CGraphicsDevice::RecordVertexBuffer(std::uint32_t nSlot, VertexBufferObject* pBuffer, std::uint32_t nStride,
                                         std::uint32_t nOffset)
{
    if (nSlot >= kVertexBufferSlotCount) {
        host::DebugOutput("display list: a vertex buffer bind to a slot beyond 31 was refused\n");
        return false;
    }
    // The word holds ten stride bits; a larger stride would replay as
    // another one and draw garbage, so the slot keeps its binding.
    if (nStride > kMaxRecordedVertexStride) {
        host::DebugOutput("display list: a vertex buffer bind with a stride above 1023 was refused\n");
        return false;
    }
    if (pBuffer == m_apStreams[nSlot] && nStride == m_anStreamStrides[nSlot] && nOffset == m_anStreamOffsets[nSlot])
        return false;
    CDisplayListSegments* const pSegments = RecordingSegments(this);
    if (!pSegments) return false;
    // A buffer created per vertex has layout class 1; class 0 (per
    // instance) sets the flag, which the executor keeps inverted per slot.
    const bool bPerInstance = pBuffer && pBuffer->m_nLayoutClass == 0;
    std::array<std::uint32_t, 4> anWords{VertexBufferCommandWord(nSlot, bPerInstance, nStride), nOffset};
    PutPointer(&anWords[2], pBuffer);
    if (!pSegments->Record(anWords.data(), static_cast<std::uint32_t>(anWords.size()))) return false;
    if (pBuffer) pBuffer->m_bRecorded = true;
    m_apStreams[nSlot] = pBuffer;
    m_anStreamStrides[nSlot] = nStride;
    m_anStreamOffsets[nSlot] = nOffset;
    return true;
}

bool CGraphicsDevice::RecordIndexBufferCommand(IndexBufferObject* pBuffer)
{
    if (pBuffer == m_pIndexBuffer) return false;
    std::uint32_t anWords[3];
    PutPointer(PutWord(anWords, CommandWord(kCmdSetIndexBuffer)), pBuffer);
    if (!RecordWords(anWords, 3)) return false;
    if (pBuffer) pBuffer->m_bRecorded = true;
    m_pIndexBuffer = pBuffer;
    return true;
}

bool CGraphicsDevice::RecordVertexDeclarationCommand(VertexDeclaration* pDeclaration)
{
    if (pDeclaration == m_pDeclaration) return false;
    std::uint32_t anWords[3];
    PutPointer(PutWord(anWords, CommandWord(kCmdSetVertexDeclaration)), pDeclaration);
    if (!RecordWords(anWords, 3)) return false;
    if (pDeclaration) pDeclaration->m_bRecorded = true;
    m_pDeclaration = pDeclaration;
    return true;
}

bool CGraphicsDevice::RecordDrawCommand(std::uint32_t nTopology, std::uint32_t nFirstVertex,
                                        std::uint32_t nVertexCount)
{
    const std::uint32_t anWords[3] = {CommandWord(kCmdDraw, nTopology), nFirstVertex, nVertexCount};
    return RecordWords(anWords, 3);
}

bool CGraphicsDevice::RecordDrawIndexedCommand(std::uint32_t nTopology, std::uint32_t nFirstIndex,
                                               std::uint32_t nIndexCount)
{
    const std::uint32_t anWords[3] = {CommandWord(kCmdDrawIndexed, nTopology), nFirstIndex, nIndexCount};
    return RecordWords(anWords, 3);
}

void CGraphicsDevice::ReleaseRecording()
{
    if (m_nRecordingHolds == 0) return;
    if (--m_nRecordingHolds == 0 && m_pSegments) m_pSegments->FlushDisplayList(false);
}

bool RecordComputeDispatch(CGraphicsDevice* pDevice, std::uint32_t nX, std::uint32_t nY, std::uint32_t nZ)
{
    CDisplayListSegments* const pSegments = RecordingSegments(pDevice);
    if (!pSegments) return false;
    const std::array<std::uint32_t, 4> anWords{CommandWord(kCmdDispatch), nX, nY, nZ};
    if (!pSegments->Record(anWords.data(), static_cast<std::uint32_t>(anWords.size()))) return false;
    pSegments->SpendBudget();
    return true;
}

bool SetRenderTargetFlag(CGraphicsDevice* pDevice, std::uint32_t nTarget, std::uint8_t nValue)
{
    return pDevice && pDevice->RecordRenderTargetFlag(nTarget, nValue);
}

bool CGraphicsDevice::GetRenderTargetFlag(std::uint32_t nTarget) const
{
    return nTarget < kBlendTargetCount && m_abBlendEnable[nTarget];
}

bool CGraphicsDevice::RecordRenderTargetFlag(std::uint32_t nTarget, std::uint8_t nValue)
{
    if (nTarget >= kBlendTargetCount || m_abBlendEnable[nTarget] == (nValue != 0)) return false;
    ParameterCommandCursor* const pCursor = GetCommandCursor();
    if (!pCursor || !pCursor->Room(1)) return false;
    *pCursor->m_pNext++ = CommandWord(kCmdSetBlendEnable, nTarget, nValue);
    SetBlendEnable(nTarget, nValue != 0);
    return true;
}

bool CGraphicsDevice::SetCachedStateValue(std::uint64_t nValue)
{
    if (nValue == GetCachedStateValue()) return false;
    CDisplayListSegments* const pSegments = RecordingSegments(this);
    if (!pSegments) return false;
    std::array<std::uint32_t, 3> anWords{CommandWord(kCmdSetScreenVertexShader)};
    PutQword(&anWords[1], nValue);
    if (!pSegments->Record(anWords.data(), static_cast<std::uint32_t>(anWords.size()))) return false;
    m_pScreenVertexShader = reinterpret_cast<ShaderProgramObject*>(static_cast<std::uintptr_t>(nValue));
    if (m_pScreenVertexShader) m_pScreenVertexShader->m_bRecorded = true;
    return true;
}

std::uint64_t CGraphicsDevice::GetCachedStateValue() const
{
    return reinterpret_cast<std::uintptr_t>(m_pScreenVertexShader);
}

bool CGraphicsDevice::RecordStageProgram(std::uint32_t nStage, ShaderProgramObject* pProgram)
{
    if (nStage >= kShaderStageCount) return false;
    ShaderProgramObject*& pRecorded = m_apShaders[ExecutorStageOfProgramStage(nStage)];
    if (pProgram == pRecorded) return false;
    // Through the cursor the constant uploads write at, so that a block of
    // shader commands prepared apart from the frame holds its programs too.
    ParameterCommandCursor* const pCursor = GetCommandCursor();
    if (!pCursor || !pCursor->Room(3)) return false;
    pCursor->m_pNext = PutPointer(PutWord(pCursor->m_pNext, ProgramCommandOfStage(nStage)), pProgram);
    if (pProgram) pProgram->m_bRecorded = true;
    pRecorded = pProgram;
    return true;
}

ShaderProgramObject* CGraphicsDevice::GetRecordedStageProgram(std::uint32_t nStage) const
{
    return nStage < kShaderStageCount ? m_apShaders[ExecutorStageOfProgramStage(nStage)] : nullptr;
}

VertexBufferObject* CGraphicsDevice::GetRecordedVertexBuffer(std::uint32_t nSlot) const
{
    return nSlot < kVertexBufferSlotCount ? m_apStreams[nSlot] : nullptr;
}

std::uint32_t CGraphicsDevice::GetRecordedVertexStride(std::uint32_t nSlot) const
{
    return nSlot < kVertexBufferSlotCount ? m_anStreamStrides[nSlot] : 0;
}

std::uint32_t CGraphicsDevice::GetRecordedVertexOffset(std::uint32_t nSlot) const
{
    return nSlot < kVertexBufferSlotCount ? m_anStreamOffsets[nSlot] : 0;
}

void CGraphicsDevice::ForgetRecordedBindings()
{
    for (std::uint32_t i = 0; i < kVertexBufferSlotCount; ++i) {
        m_apStreams[i] = nullptr;
        m_anStreamStrides[i] = 0;
        m_anStreamOffsets[i] = 0;
    }
    // The new executor runs no program either: the next bind of each stage
    // must be recorded, not taken as already there.
    for (ShaderProgramObject*& pProgram : m_apShaders) pProgram = nullptr;
    m_pScreenVertexShader = nullptr;
    m_bComputeSectionOpen = false;
}

bool CGraphicsDevice::RecordComputeSection(bool bOpen)
{
    if (m_bComputeSectionOpen == bOpen) return true;
    ParameterCommandCursor* const pCursor = GetCommandCursor();
    if (!pCursor || !pCursor->Room(1)) return false;
    *pCursor->m_pNext++ = CommandWord(bOpen ? kCmdBeginVariantPass : kCmdEndVariantPass);
    m_bComputeSectionOpen = bOpen;
    return true;
}

} // namespace vexa
