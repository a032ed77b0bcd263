#include "engine/gfx/device/DisplayListCommands.h"

#include "engine/gfx/device/DeviceCommandRecorders.h"
#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/GpuFrameTiming.h"
#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/ShaderObjects.h"
#include "engine/gfx/device/VertexDeclarations.h"
#include "engine/platform/context/EngineLock.h"
#include "host/TextConversion.h"
#include "host/Thread.h"

#include <algorithm>
#include <atomic>
#include <string_view>
#include <utility>

namespace vexa {

using Word = std::uint32_t;

namespace {

constexpr Word Argument(const Word* p) { return DisplayListCommand{p[0]}.Argument(); }
constexpr Word Byte2(const Word* p) { return DisplayListCommand{p[0]}.Byte2(); }
constexpr Word Byte3(const Word* p) { return DisplayListCommand{p[0]}.Byte3(); }

// The event text widened from the system code page, as UTF-8; false when
// it is not valid in the code page.
bool EventTextToUtf8(std::string_view text, char* pOut, std::size_t nCapacity)
{
    char16_t szWide[kEventTextLimit + 1];
    std::size_t nLength = 0;
    const auto widen = [&](std::string_view part) {
        return host::MultiByteToUtf16(host::ECodePage::kAnsi, part, szWide, kEventTextLimit + 1, &nLength);
    };
    // A text over the limit is cut to as many bytes (one less when that
    // splits a two-byte character).
    if (!widen(text) && (text.size() <= kEventTextLimit ||
                         (!widen(text.substr(0, kEventTextLimit)) && !widen(text.substr(0, kEventTextLimit - 1)))))
        return false;
    return host::Utf16ToCodePage(host::kCodePageUtf8, std::u16string_view(szWide, nLength), pOut, nCapacity,
                                 host::EUnconvertible::kReplace);
}

} // namespace

void ConvertEventText(std::string_view text, char* pOut, std::size_t nCapacity)
{
    if (!pOut || nCapacity == 0) return;
    if (EventTextToUtf8(text, pOut, nCapacity)) return;
    // Not valid in the code page: the bytes as they are.
    const std::size_t nTaken = std::min({text.size(), std::size_t{kEventTextLimit}, nCapacity - 1});
    std::memcpy(pOut, text.data(), nTaken);
    pOut[nTaken] = 0;
}

// The handlers, with friend access to the executor's frame, event and
// sampler state.
struct DisplayListReplay {
    using Executor = CDisplayListExecutor;

    static void ResetSamplers(Executor& e, std::uint32_t nStage)
    {
        for (std::uint32_t nSlot = 0; nSlot < kSamplerSlotCount; ++nSlot) {
            e.m_anSamplerKeys[nStage][nSlot] = kDefaultSamplerKey;
            e.ApplySampler(nStage, nSlot);
        }
    }

    static Word* BeginFrame(Executor& e, Word* p)
    {
        if (e.m_pLock && !e.m_bFrameLocked) e.m_pLock->Enter();
        e.m_bFrameLocked = true;
        // Replaying on the immediate context, the frame's GPU time starts
        // here (deferred replay starts it with the frame's side queue).
        if (e.m_config.m_nImmediateReplay && e.m_pOwner && e.m_pOwner != &e) BeginGpuFrameTiming(e.m_pOwner);
        ResetSamplers(e, kPixelStage);
        e.m_nReplayThreadId = host::CurrentThreadId();
        CGraphicsDevice* const pDevice = e.m_pOwner;
        RenderTargetSurface* pColour = pDevice ? pDevice->GetColourSurface() : nullptr;
        RenderTargetSurface* const pDepth = pDevice ? pDevice->GetDepthSurface() : nullptr;
        const bool bPushed = pColour && e.PushRenderTargets(&pColour, 1, pDepth, nullptr, nullptr, Byte2(p), p[1],
                                                            ReadFloat(p + 2), Byte3(p));
        if (!bPushed) ReleaseFrameLock(e);
        return p + 3;
    }
    static void ReleaseFrameLock(Executor& e)
    {
        if (e.m_bFrameLocked && e.m_pLock) e.m_pLock->Leave();
        e.m_bFrameLocked = false;
    }
    static Word* EndFrame(Executor& e, Word* p)
    {
        e.PopRenderTargetSet(p[1]);
        for (std::uint32_t nStage = 0; nStage < kShaderStageCount; ++nStage) {
            for (std::uint32_t nSlot = 0; nSlot < kSamplerSlotCount; ++nSlot)
                e.SetShaderResourceView(nStage, nSlot, nullptr);
            ResetSamplers(e, nStage);
        }
        e.m_nLastFrameDraws = std::exchange(e.m_nDraws, 0);
        e.m_nLastFrameScreenBatches = std::exchange(e.m_nScreenBatches, 0);
        e.m_nLastFrameDispatches = std::exchange(e.m_nDispatches, 0);
        e.ResetStateCache();
        ReleaseFrameLock(e);
        return p + 2;
    }
    static Word* PushRenderTargets(Executor& e, Word* p)
    {
        const Word nCount = p[1] & 0xFF;
        const bool bFullTarget = ((p[1] >> 8) & 0xFF) != 0;
        RenderTargetSurface* apColour[kSetColourTargets] = {};
        if (nCount <= kSetColourTargets) {
            for (Word i = 0; i < nCount; ++i) apColour[i] = ReadPointer<RenderTargetSurface>(p + 6 + 2 * i);
            std::int32_t anViewport[4], anScissor[4];
            const Word* const pRects = p + 6 + 2 * nCount;
            if (!bFullTarget) {
                std::memcpy(anViewport, pRects, sizeof anViewport);
                std::memcpy(anScissor, pRects + 4, sizeof anScissor);
            }
            e.PushRenderTargets(apColour, nCount, ReadPointer<RenderTargetSurface>(p + 4),
                                bFullTarget ? nullptr : anViewport, bFullTarget ? nullptr : anScissor,
                                (p[1] >> 16) & 0xFF, p[2], ReadFloat(p + 3), p[1] >> 24);
        }
        return p + PushRenderTargetsWords(p);
    }
    static Word PushRenderTargetsWords(const Word* p)
    {
        const Word nCount = p[1] & 0xFF;
        return 6 + 2 * nCount + (((p[1] >> 8) & 0xFF) == 0 ? 8 : 0);
    }
    static Word* SetViewports(Executor& e, Word* p)
    {
        const Word nCount = Argument(p);
        Executor::ViewportRect aViewports[kSetRectangles];
        const Word nTaken = std::min<Word>(nCount, kSetRectangles);
        for (Word i = 0; i < nTaken; ++i) std::memcpy(&aViewports[i], p + 1 + 6 * i, 24);
        e.SetViewports(nTaken, aViewports);
        return p + 1 + 6 * nCount;
    }
    static Word* SetScissorRects(Executor& e, Word* p)
    {
        const Word nCount = Argument(p);
        std::int32_t aanRects[kSetRectangles][4];
        const Word nTaken = std::min<Word>(nCount, kSetRectangles);
        for (Word i = 0; i < nTaken; ++i) std::memcpy(aanRects[i], p + 1 + 4 * i, 16);
        e.SetScissorRects(nTaken, aanRects);
        return p + 1 + 4 * nCount;
    }
    static Word* BindTexture(Executor& e, Word* p)
    {
        e.BindTexture(Byte2(p), Byte3(p), ReadQword(p + 1), ReadPointer<host::gpu::CGpuView>(p + 3));
        return p + 5;
    }
    static Word* SetConstantBuffer(Executor& e, Word* p)
    {
        auto* const pBuffer = ReadPointer<ConstantBufferObject>(p + 1);
        const Word nBytes = InlineConstantBytes(p);
        e.SetConstantBuffer((p[0] >> 24) & 0xF, Byte2(p), pBuffer, nBytes ? p + 3 : nullptr, nBytes);
        return p + 3 + (nBytes + 3) / 4;
    }
    static Word InlineConstantBytes(const Word* p)
    {
        if (!(p[0] & (1u << 28))) return 0;
        const auto* const pBuffer = ReadPointer<ConstantBufferObject>(p + 1);
        return pBuffer ? static_cast<Word>(pBuffer->m_nRequestedSize) : 0;
    }
    static Word* DrawUserVertices(Executor& e, Word* p)
    {
        const Word nStride = Byte3(p), nCount = p[1];
        e.DrawUserVertices(Byte2(p), nStride, nCount, p + 2);
        return p + DrawUserVerticesWords(p);
    }
    static Word DrawUserVerticesWords(const Word* p)
    {
        const std::uint64_t nBytes = std::uint64_t{Byte3(p)} * p[1];
        return static_cast<Word>(std::min<std::uint64_t>(2 + (nBytes + 3) / 4, 0xFFFFFFFFu));
    }
    static Word* SetConstants(Executor& e, Word* p)
    {
        const Word nStage = kConstantCommandStages[DisplayListCommand{p[0]}.Index() - kCmdSetConstantsVertex];
        e.SetConstants(nStage, p[1], p + 2, Argument(p) * 4);
        return p + 2 + Argument(p);
    }
    static Word* SetConstantArray(Executor& e, Word* p)
    {
        const Word nStage = kConstantCommandStages[DisplayListCommand{p[0]}.Index() - kCmdSetConstantArrayVertex];
        e.SetConstantArray(nStage, p[1], Argument(p), p[2] & 0xFFFF, p[2] >> 16, p + 3);
        return p + SetConstantArrayWords(p);
    }
    static Word SetConstantArrayWords(const Word* p) { return 3 + (Argument(p) * (p[2] >> 16) + 3) / 4; }
    static Word* DrawPrimitiveBuffer(Executor& e, Word* p)
    {
        if (const auto* const pBuffer = ReadPointer<ScreenPrimitiveBuffer>(p + 3))
            e.DrawPrimitiveBuffer(pBuffer->m_pVertices, pBuffer->m_nKind, p[1], p[2]);
        return p + 5;
    }
    static void ReadFloats(const Word* p, float* pfOut, std::uint32_t nCount)
    {
        std::memcpy(pfOut, p, 4 * nCount);
    }
    static Word* DrawRect(Executor& e, Word* p)
    {
        float afRect[4], afTexture[4];
        ReadFloats(p + 1, afRect, 4);
        ReadFloats(p + 5, afTexture, 4);
        e.AddRect(afRect, afTexture, p[9], ReadFloat(p + 10));
        return p + 11;
    }
    // Quads (4 corners) and triangles (3): positions, texture coordinates,
    // one colour or one per corner, depth.
    template <std::uint32_t nCorners, bool bColored>
    static Word* DrawShape(Executor& e, Word* p)
    {
        float afPositions[2 * nCorners], afTexture[2 * nCorners];
        ReadFloats(p + 1, afPositions, 2 * nCorners);
        ReadFloats(p + 1 + 2 * nCorners, afTexture, 2 * nCorners);
        const Word* const pColours = p + 1 + 4 * nCorners;
        constexpr Word nColours = bColored ? nCorners : 1;
        const float fDepth = ReadFloat(pColours + nColours);
        if constexpr (nCorners == 4 && bColored)
            e.AddColoredQuad(afPositions, afTexture, pColours, fDepth);
        else if constexpr (nCorners == 4)
            e.AddQuad(afPositions, afTexture, pColours[0], fDepth);
        else if constexpr (bColored)
            e.AddColoredTriangle(afPositions, afTexture, pColours, fDepth);
        else
            e.AddTriangle(afPositions, afTexture, pColours[0], fDepth);
        return p + 2 + 4 * nCorners + nColours;
    }
    static Word* CopyTextureRect(Executor& e, Word* p)
    {
        std::int32_t anSource[4], anDestination[4];
        std::memcpy(anSource, p + 1, 16);
        std::memcpy(anDestination, p + 5, 16);
        e.CopyTargetRect(Argument(p), anSource, ReadPointer<RenderTargetSurface>(p + 9), anDestination);
        return p + 11;
    }
    static Word* CopyDepthRect(Executor& e, Word* p)
    {
        std::int32_t anSource[4], anDestination[4];
        std::memcpy(anSource, p + 1, 16);
        std::memcpy(anDestination, p + 5, 16);
        e.CopyDepthRect(anSource, ReadPointer<RenderTargetSurface>(p + 9), anDestination);
        return p + 11;
    }
    static Word* CopyBufferResource(Executor& e, Word* p)
    {
        auto* const pDestination = ReadPointer<TypedBufferObject>(p + 1);
        auto* const pSource = ReadPointer<TypedBufferObject>(p + 3);
        if (pDestination && pSource && e.m_pContext)
            e.m_pContext->CopyResource(pDestination->m_buffer.Get(), pSource->m_buffer.Get());
        return p + 5;
    }
    static Word* SetGpuEventsEnabled(Executor& e, Word* p)
    {
        // The context's debug labels are the annotation interface (none
        // when the config forbids it); no fallback marker functions are
        // needed.
        e.m_bGpuEvents = Argument(p) != 0;
        return p + 1;
    }
    static Word* BeginGpuEvent(Executor& e, Word* p)
    {
        const Word nWords = Argument(p);
        if (e.m_bGpuEvents && e.m_pAnnotation) {
            e.FlushIfBatchOpen();
            // The text ends at its terminator or the payload's end. It is
            // in the system code page; the context takes UTF-8.
            const auto* const pBytes = reinterpret_cast<const char*>(p + 2);
            const std::size_t nBytes = std::find(pBytes, pBytes + std::size_t{nWords} * 4, 0) - pBytes;
            char szText[kEventTextLimit * 3 + 1];
            ConvertEventText(std::string_view(pBytes, nBytes), szText, sizeof szText);
            e.m_pAnnotation->BeginEvent(szText);
        }
        return p + 2 + nWords;
    }
    static Word* EndGpuEvent(Executor& e, Word* p)
    {
        if (e.m_bGpuEvents && e.m_pAnnotation) {
            e.FlushIfBatchOpen();
            e.m_pAnnotation->EndEvent();
        }
        return p + 1;
    }
    static Word* EndQuery(Executor& e, Word* p)
    {
        if (auto* const pQuery = ReadPointer<host::gpu::CGpuQuery>(p + 1); pQuery && e.m_pContext)
            e.m_pContext->End(pQuery);
        return p + 3;
    }
    static Word* BeginEndQuery(Executor& e, Word* p)
    {
        if (auto* const pQuery = ReadPointer<host::gpu::CGpuQuery>(p + 1); pQuery && e.m_pContext) {
            if (Argument(p) & kQueryEndFlag)
                e.m_pContext->End(pQuery);
            else
                e.m_pContext->Begin(pQuery);
        }
        return p + 3;
    }
    static Word* CallFunction(Executor& e, Word* p)
    {
        const std::uint64_t nFunction = ReadQword(p + 1);
        if (nFunction) {
            const DisplayListCallRecord record{e.m_pContext, &e};
            reinterpret_cast<DisplayListFunction>(static_cast<std::uintptr_t>(nFunction))(&record, ReadQword(p + 3));
        }
        return p + 5;
    }
    static Word* VariantPass(Executor& e, Word* p)
    {
        e.m_bVariantPass = DisplayListCommand{p[0]}.Index() == kCmdBeginVariantPass;
        return p + 1;
    }
};

namespace {

using R = DisplayListReplay;
using Executor = CDisplayListExecutor;

float F(const Word* p) { return ReadFloat(p); }
bool On(const Word* p) { return Argument(p) != 0; }

template <class T>
T* Ptr(const Word* p)
{
    return ReadPointer<T>(p);
}

Word SizeViewports(const Word* p) { return 1 + 6 * Argument(p); }
Word SizeScissors(const Word* p) { return 1 + 4 * Argument(p); }
Word SizeConstantBuffer(const Word* p) { return 3 + (R::InlineConstantBytes(p) + 3) / 4; }
Word SizeConstants(const Word* p) { return 2 + Argument(p); }
Word SizeEvent(const Word* p) { return 2 + Argument(p); }
Word SizeEmbeddedText(const Word* p) { return 1 + Argument(p); }

// Handlers of a fixed size: a lambda without captures per command.
#define FIXED(name, words, body)                                                                                 \
    DisplayListCommandInfo                                                                                       \
    {                                                                                                            \
        name, words, nullptr, [](Executor& e, Word* p) -> Word* {                                                \
            (void)e;                                                                                             \
            body;                                                                                                \
            return p + (words);                                                                                  \
        }                                                                                                        \
    }
#define VARIABLE(name, sizeRule, handler) DisplayListCommandInfo{name, 0, sizeRule, handler}

const DisplayListCommandInfo kCommands[kDisplayListCommandCount] = {
    DisplayListCommandInfo{"BeginFrame", 3, nullptr, R::BeginFrame},
    DisplayListCommandInfo{"EndFrame", 2, nullptr, R::EndFrame},
    VARIABLE("PushRenderTargets", R::PushRenderTargetsWords, R::PushRenderTargets),
    FIXED("PopRenderTargets", 2, e.PopRenderTargetSet(p[1])),
    FIXED("Clear", 3, e.Clear(Byte2(p), p[1], F(p + 2), Byte3(p))),
    VARIABLE("SetViewports", SizeViewports, R::SetViewports),
    FIXED("SetDepthWrite", 1, e.SetDepthWrite(On(p))),
    FIXED("SetColorWriteMask", 1, e.SetColorWriteMask(Byte2(p), (p[0] >> 24) & 7, (p[0] >> 28) != 0)),
    FIXED("SetMultisample", 1, e.SetMultisample(On(p))),
    FIXED("SetAntialiasedLines", 1, e.SetAntialiasedLines(On(p))),
    FIXED("SetBlendFunction", 2, e.SetBlendFunction(Argument(p), p[1])),
    FIXED("SetBlendEnable", 1, e.SetBlendEnable(Byte2(p), Byte3(p) != 0)),
    FIXED("SetFillMode", 1, e.SetFillMode(Argument(p))),
    FIXED("SetVertexShader", 3, e.SetVertexShader(Ptr<ShaderProgramObject>(p + 1))),
    FIXED("SetPixelShader", 3, e.SetPixelShader(Ptr<ShaderProgramObject>(p + 1))),
    FIXED("SetGeometryShader", 3, e.SetGeometryShader(Ptr<ShaderProgramObject>(p + 1))),
    FIXED("SetHullShader", 3, e.SetHullShader(Ptr<ShaderProgramObject>(p + 1))),
    FIXED("SetDomainShader", 3, e.SetDomainShader(Ptr<ShaderProgramObject>(p + 1))),
    FIXED("SetComputeShader", 3, e.SetComputeShader(Ptr<ShaderProgramObject>(p + 1))),
    FIXED("SetScissorEnable", 1, e.SetScissorEnable(On(p))),
    VARIABLE("SetScissorRects", SizeScissors, R::SetScissorRects),
    FIXED("SetDepthTest", 1, e.SetDepthTest(On(p))),
    FIXED("SetDepthFunction", 1, e.SetDepthFunction(Argument(p))),
    FIXED("SetAlphaTest", 1, e.SetAlphaTest(On(p))),
    FIXED("SetAlphaFunction", 1, e.SetAlphaFunction(Byte2(p), Byte3(p))),
    FIXED("SetStencilEnable", 1, e.SetStencilEnable(On(p))),
    FIXED("SetStencilFunction", 2, e.SetStencilFunction(p[1] & 0xFF, (p[1] >> 8) & 0xFF, (p[1] >> 16) & 0xFF)),
    FIXED("SetStencilOperations", 2, e.SetStencilOperations(p[1] & 0xFF, (p[1] >> 8) & 0xFF, p[1] >> 16)),
    FIXED("SetStencilWriteMask", 1, e.SetStencilWriteMask(Argument(p) & 0xFF)),
    FIXED("SetCullMode", 1, e.SetCullMode(Argument(p))),
    DisplayListCommandInfo{"BindTexture", 5, nullptr, R::BindTexture},
    FIXED("SetRenderTargetUav", 3, e.SetRenderTargetUav(Argument(p), Ptr<host::gpu::CGpuView>(p + 1))),
    FIXED("SetComputeUav", 3, e.SetComputeUav(Argument(p), Ptr<host::gpu::CGpuView>(p + 1))),
    FIXED("BindShaderResource", 3, e.BindShaderResource(Byte2(p), Byte3(p), Ptr<TextureDescription>(p + 1))),
    FIXED("SetDepthBiasEnable", 1, e.SetDepthBiasEnable(On(p))),
    FIXED("SetDepthBias", 3, e.SetDepthBias(F(p + 1), F(p + 2))),
    FIXED("SetClipPlaneMask", 2, e.SetClipPlaneMask(p[1])),
    FIXED("SetClipPlane", 5, {
        float afPlane[4];
        std::memcpy(afPlane, p + 1, 16);
        e.SetClipPlane(Argument(p), afPlane);
    }),
    FIXED("SetGeometryInteger", 1, e.SetGeometryInteger(static_cast<std::int32_t>(Argument(p)))),
    FIXED("SetGeometryFloat", 2, e.SetGeometryFloat(F(p + 1))),
    FIXED("SetVertexBuffer", 4,
          e.SetVertexBuffer((p[0] >> 16) & 0x1F, Ptr<VertexBufferObject>(p + 2), VertexBufferCommandStride(p[0]),
                            p[1], (p[0] & kVertexBufferPerInstanceBit) != 0)),
    FIXED("SetIndexBuffer", 3, e.SetIndexBuffer(Ptr<IndexBufferObject>(p + 1))),
    FIXED("SetVertexDeclaration", 3, e.SetVertexDeclaration(Ptr<VertexDeclaration>(p + 1))),
    FIXED("SetStreamOutTarget", 4, {
        auto* const pBuffer = Ptr<TypedBufferObject>(p + 2);
        e.SetStreamOutTarget(Argument(p), pBuffer ? pBuffer->m_buffer.Get() : nullptr, p[1]);
    }),
    VARIABLE("SetConstantBuffer", SizeConstantBuffer, R::SetConstantBuffer),
    FIXED("Draw", 3, e.Draw(Argument(p), p[1], p[2])),
    FIXED("DrawIndexed", 3, e.DrawIndexed(Argument(p), p[1], p[2])),
    FIXED("DrawIndexedAllInstanced", 2, e.DrawIndexedAllInstanced(Argument(p), p[1])),
    FIXED("DrawIndexedInstanced", 4, e.DrawIndexedInstanced(Argument(p), p[1], p[2], p[3])),
    FIXED("DrawInstanced", 5, e.DrawInstanced(Argument(p), p[1], p[2], p[3], p[4])),
    FIXED("DrawInstancedIndirect", 4, {
        auto* const pBuffer = Ptr<TypedBufferObject>(p + 2);
        if (pBuffer) e.DrawInstancedIndirect(Argument(p), pBuffer->m_buffer.Get(), p[1]);
    }),
    FIXED("DrawAuto", 1, e.DrawAuto(Argument(p))),
    VARIABLE("DrawUserVertices", R::DrawUserVerticesWords, R::DrawUserVertices),
    DisplayListCommandInfo{"BeginVariantPass", 1, nullptr, R::VariantPass},
    DisplayListCommandInfo{"EndVariantPass", 1, nullptr, R::VariantPass},
    FIXED("Dispatch", 4, e.Dispatch(p[1], p[2], p[3])),
    VARIABLE("SetConstants", SizeConstants, R::SetConstants),
    VARIABLE("SetConstants", SizeConstants, R::SetConstants),
    VARIABLE("SetConstants", SizeConstants, R::SetConstants),
    VARIABLE("SetConstants", SizeConstants, R::SetConstants),
    VARIABLE("SetConstants", SizeConstants, R::SetConstants),
    VARIABLE("SetConstants", SizeConstants, R::SetConstants),
    VARIABLE("SetConstantArray", R::SetConstantArrayWords, R::SetConstantArray),
    VARIABLE("SetConstantArray", R::SetConstantArrayWords, R::SetConstantArray),
    VARIABLE("SetConstantArray", R::SetConstantArrayWords, R::SetConstantArray),
    VARIABLE("SetConstantArray", R::SetConstantArrayWords, R::SetConstantArray),
    VARIABLE("SetConstantArray", R::SetConstantArrayWords, R::SetConstantArray),
    VARIABLE("SetConstantArray", R::SetConstantArrayWords, R::SetConstantArray),
    FIXED("PushRenderState", 1, e.EnterScreenMode()),
    FIXED("PopRenderState", 1, e.LeaveScreenMode()),
    FIXED("SetDrawMode", 3, e.SetDrawMode(Argument(p), Ptr<ShaderProgramObject>(p + 1))),
    FIXED("SetScreenVertexShader", 3, e.SetScreenVertexShader(Ptr<ShaderProgramObject>(p + 1))),
    DisplayListCommandInfo{"DrawPrimitiveBuffer", 5, nullptr, R::DrawPrimitiveBuffer},
    DisplayListCommandInfo{"DrawRect", 11, nullptr, R::DrawRect},
    DisplayListCommandInfo{"DrawQuad", 19, nullptr, R::DrawShape<4, false>},
    DisplayListCommandInfo{"DrawColoredQuad", 22, nullptr, R::DrawShape<4, true>},
    DisplayListCommandInfo{"DrawTriangle", 15, nullptr, R::DrawShape<3, false>},
    DisplayListCommandInfo{"DrawColoredTriangle", 17, nullptr, R::DrawShape<3, true>},
    FIXED("DrawLine", 7, e.AddLine(F(p + 1), F(p + 2), F(p + 3), F(p + 4), p[5], F(p + 6))),
    DisplayListCommandInfo{"CopyTextureRect", 11, nullptr, R::CopyTextureRect},
    DisplayListCommandInfo{"CopyBufferResource", 5, nullptr, R::CopyBufferResource},
    DisplayListCommandInfo{"SetGpuEventsEnabled", 1, nullptr, R::SetGpuEventsEnabled},
    VARIABLE("BeginGpuEvent", SizeEvent, R::BeginGpuEvent),
    DisplayListCommandInfo{"EndGpuEvent", 1, nullptr, R::EndGpuEvent},
    // The marker word is polled by the recording thread.
    FIXED("SegmentEnd", 2, std::atomic_ref<Word>(p[1]).store(kSegmentMarkerReplayed, std::memory_order_release)),
    FIXED("SegmentStart", 1, e.ResendAllState()),
    DisplayListCommandInfo{"CallFunction", 5, nullptr, R::CallFunction},
    VARIABLE("EmbeddedText", SizeEmbeddedText, [](Executor&, Word* p) { return p + SizeEmbeddedText(p); }),
    FIXED("SetAlphaToCoverage", 1, e.SetAlphaToCoverage(On(p))),
    FIXED("LockSamplers", 1, e.LockSamplers(Argument(p))),
    FIXED("UnlockSamplers", 1, e.UnlockSamplers(Argument(p))),
    FIXED("SetSamplerAddressModes", 2,
          e.SetSamplerAddressModes(Argument(p), p[1] & 0xF, (p[1] >> 4) & 0xF, (p[1] >> 8) & 0xF)),
    FIXED("SetSamplerFilters", 2,
          e.SetSamplerFilters(Argument(p), p[1] & 0xF, (p[1] >> 4) & 0xF, (p[1] >> 8) & 0xF)),
    FIXED("SetSamplerLodBias", 2, e.SetSamplerLodBias(Argument(p), F(p + 1))),
    FIXED("SetSamplerMaxLod", 2, e.SetSamplerMaxLod(Argument(p), p[1] & 0xF)),
    FIXED("SetSamplerAnisotropy", 2, e.SetSamplerAnisotropy(Argument(p), p[1] & 7)),
    DisplayListCommandInfo{"EndFenceQuery", 3, nullptr, R::EndQuery},
    DisplayListCommandInfo{"EndTimestampQuery", 3, nullptr, R::EndQuery},
    FIXED("SetScreenPixelScale", 3, e.SetScreenPixelScale(F(p + 1), F(p + 2))),
    FIXED("FlushPrimitives", 1, e.FlushPrimitives()),
    FIXED("SetScreenColorScale", 5, {
        float afScale[4];
        std::memcpy(afScale, p + 1, 16);
        e.SetScreenColorScale(afScale);
    }),
    FIXED("BindBufferView", 3, e.BindBufferView(Byte2(p), Byte3(p), Ptr<TypedBufferObject>(p + 1))),
    FIXED("DrawIndexedInstancedIndirect", 4, {
        auto* const pBuffer = Ptr<TypedBufferObject>(p + 2);
        if (pBuffer) e.DrawIndexedInstancedIndirect(Argument(p), pBuffer->m_buffer.Get(), p[1]);
    }),
    DisplayListCommandInfo{"BeginEndQuery", 3, nullptr, R::BeginEndQuery},
    DisplayListCommandInfo{"CopyDepthRect", 11, nullptr, R::CopyDepthRect},
};

#undef FIXED
#undef VARIABLE

} // namespace

const DisplayListCommandInfo* GetDisplayListCommandInfo(std::uint32_t nIndex)
{
    return nIndex < kDisplayListCommandCount ? &kCommands[nIndex] : nullptr;
}

std::uint32_t DisplayListCommandWords(const std::uint32_t* pCommand)
{
    const DisplayListCommandInfo* const pInfo = GetDisplayListCommandInfo(DisplayListCommand{pCommand[0]}.Index());
    if (!pInfo) return 0;
    return pInfo->m_pfnSize ? pInfo->m_pfnSize(pCommand) : pInfo->m_nWords;
}

std::uint32_t* ReplayDisplayListCommand(CDisplayListExecutor& executor, std::uint32_t* pCommand)
{
    const DisplayListCommandInfo* const pInfo = GetDisplayListCommandInfo(DisplayListCommand{pCommand[0]}.Index());
    return pInfo ? pInfo->m_pfnReplay(executor, pCommand) : nullptr;
}

bool ReplayDisplayListSegment(CDisplayListExecutor& executor, std::uint32_t* pBegin, std::uint32_t* pEnd)
{
    std::uint32_t* p = pBegin;
    while (p < pEnd) {
        const std::uint32_t nIndex = DisplayListCommand{p[0]}.Index();
        const DisplayListCommandInfo* const pInfo = GetDisplayListCommandInfo(nIndex);
        if (!pInfo) return false;
        // The fixed operands the size rule reads must lie in the segment
        // before the rule reads them.
        const std::size_t nLeft = static_cast<std::size_t>(pEnd - p);
        const std::size_t nHead = nIndex == kCmdPushRenderTargets || nIndex == kCmdDrawUserVertices ? 2
                                  : nIndex >= kCmdSetConstantArrayVertex && nIndex <= kCmdSetConstantArrayCompute
                                      ? 3
                                  : nIndex == kCmdSetConstantBuffer ? 3
                                                                    : 1;
        if (nLeft < nHead) return false;
        const std::uint32_t nWords = pInfo->m_pfnSize ? pInfo->m_pfnSize(p) : pInfo->m_nWords;
        if (nWords > nLeft) return false;
        p = pInfo->m_pfnReplay(executor, p);
    }
    return true;
}

} // namespace vexa
