#include "engine/gfx/device/ShaderObjects.h"

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/VertexDeclarations.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace vexa {

using host::gpu::ConstantBufferType;
using host::gpu::GpuRef;
using host::gpu::ShaderStage;

namespace {

constexpr std::string_view kClipPlane = "rtbClipPlane";
constexpr std::string_view kPointSize = "vexaPointSize";
constexpr std::string_view kPointScale = "vexaPointScale";
constexpr std::string_view kPointSpriteEnable = "vexaPointSpriteEnable";
constexpr std::string_view kAlphaTest = "vATest";

constexpr std::string_view kClipPlaneNames[] = {kClipPlane};
constexpr std::string_view kGeometryNames[] = {kPointSize, kPointScale, kPointSpriteEnable, kClipPlane};
constexpr std::string_view kPixelNames[] = {kAlphaTest};

constexpr std::size_t AlignUp(std::size_t n, std::size_t nAlign)
{
    return (n + nAlign - 1) & ~(nAlign - 1);
}

// Destroys an object that never got its first reference (nothing counted
// yet): its buffers and shader go with it.
template <class T> void DiscardUnfinished(CGraphicsDevice* pDevice, T* pObject)
{
    pObject->~T();
    pDevice->FreeBlock(pObject);
}

// The slot each cbuffer binds at: the bound constant-buffer resource of its
// own name, else the next constant-buffer resource in order not yet taken.
bool AssignConstantBufferSlots(const host::gpu::CShaderReflection& reflection,
                               ShaderConstantBufferEntry* pEntries, std::uint32_t nCount)
{
    const std::span<const host::gpu::ShaderBoundResource> resources = reflection.BoundResources();
    std::vector<bool> taken(resources.size(), false);
    std::uint32_t k = 0;
    for (const host::gpu::ShaderConstantBuffer& buffer : reflection.ConstantBuffers()) {
        if (buffer.type != ConstantBufferType::CBuffer) continue;
        std::size_t nFound = resources.size();
        for (std::size_t r = 0; r < resources.size() && nFound == resources.size(); ++r)
            if (!taken[r] && resources[r].type == host::gpu::ShaderInputType::CBuffer &&
                resources[r].name == buffer.name)
                nFound = r;
        for (std::size_t r = 0; r < resources.size() && nFound == resources.size(); ++r)
            if (!taken[r] && resources[r].type == host::gpu::ShaderInputType::CBuffer) nFound = r;
        if (nFound == resources.size() || k >= nCount) return false;
        taken[nFound] = true;
        pEntries[k++].m_nSlot = resources[nFound].bindPoint;
    }
    return k == nCount;
}

// The object of one stage over a GPU shader: its constant buffers, the
// shadow growth of every executor and e extra bytes after the table (their
// address in *ppExtra). Null on failure; the shader goes with it.
template <class T>
T* CreateShaderObject(CGraphicsDevice* pDevice, std::span<const std::uint8_t> code,
                      GpuRef<host::gpu::CGpuShader> shader, std::size_t nExtraBytes, void** ppExtra)
{
    const host::gpu::CShaderReflection& reflection = shader->Reflection();
    std::uint32_t nCount = 0;
    for (const host::gpu::ShaderConstantBuffer& buffer : reflection.ConstantBuffers())
        nCount += buffer.type == ConstantBufferType::CBuffer;

    const std::size_t nObjectBytes = AlignUp(sizeof(T), alignof(ShaderConstantBufferEntry));
    void* const pBlock = pDevice->AllocateBlock(
        nObjectBytes + std::size_t{nCount} * sizeof(ShaderConstantBufferEntry) + nExtraBytes);
    if (!pBlock) return nullptr;
    auto* const pEntries =
        reinterpret_cast<ShaderConstantBufferEntry*>(static_cast<std::uint8_t*>(pBlock) + nObjectBytes);
    for (std::uint32_t k = 0; k < nCount; ++k) new (pEntries + k) ShaderConstantBufferEntry;
    T* const pObject = new (pBlock)
        T(pDevice, T::kStage, std::move(shader), static_cast<std::uint32_t>(code.size()), pEntries, nCount);

    std::uint32_t k = 0;
    for (const host::gpu::ShaderConstantBuffer& buffer : reflection.ConstantBuffers()) {
        if (buffer.type != ConstantBufferType::CBuffer) continue;
        ShaderConstantBufferEntry& entry = pEntries[k++];
        entry.m_nSize = (buffer.size + 15) & ~15u;
        host::gpu::BufferDesc desc;
        desc.byteWidth = entry.m_nSize;
        desc.usage = host::gpu::Usage::Dynamic;
        desc.bindFlags = host::gpu::kBindConstantBuffer;
        desc.cpuAccessFlags = host::gpu::kCpuAccessWrite;
        if (pDevice->Report(pDevice->GetGpu()->CreateBuffer(desc, nullptr, &entry.m_buffer))) {
            DiscardUnfinished(pDevice, pObject);
            return nullptr;
        }
    }
    if (!AssignConstantBufferSlots(reflection, pEntries, nCount)) {
        DiscardUnfinished(pDevice, pObject);
        return nullptr;
    }
    const std::uint32_t nStage = static_cast<std::uint32_t>(T::kStage);
    for (std::uint32_t m = 0; m < nCount; ++m) {
        if (!EnsureConstantBufferSlot(pDevice, nStage, pEntries[m].m_nSlot, pEntries[m].m_nSize)) {
            DiscardUnfinished(pDevice, pObject);
            return nullptr;
        }
    }
    pObject->AddRef();
    pDevice->AddMemory(kMemoryShaderBytecode, static_cast<std::int64_t>(code.size()));
    if (ppExtra)
        *ppExtra =
            nExtraBytes ? static_cast<void*>(reinterpret_cast<std::uint8_t*>(pEntries + nCount)) : nullptr;
    return pObject;
}

GpuRef<host::gpu::CGpuShader> MakeGpuShader(CGraphicsDevice* pDevice, ShaderStage eStage,
                                            std::span<const std::uint8_t> code,
                                            const host::gpu::StreamOutputDesc* pStreamOutput = nullptr)
{
    if (!pDevice || !pDevice->GetGpu()) return nullptr;
    GpuRef<host::gpu::CGpuShader> shader;
    if (pDevice->Report(pDevice->GetGpu()->CreateShader(eStage, code, pStreamOutput, &shader)))
        return nullptr;
    return shader;
}

// The clip-plane location and its count (at most 8; 0 without the
// constant).
template <class T> void FillClipPlanes(T* pObject)
{
    pObject->m_nClipPlaneLocation = pObject->FindAnyConstantLocation(kClipPlane);
    pObject->m_nClipPlaneCount = pObject->m_nClipPlaneLocation
                                     ? std::min(LocationCount(pObject->m_nClipPlaneLocation), kMaxClipPlanes)
                                     : 0;
}

template <class T> T* CreateSimpleStage(CGraphicsDevice* pDevice, std::span<const std::uint8_t> code)
{
    GpuRef<host::gpu::CGpuShader> shader = MakeGpuShader(pDevice, T::kStage, code);
    if (!shader) return nullptr;
    return CreateShaderObject<T>(pDevice, code, std::move(shader), 0, nullptr);
}

GeometryShaderObject* FinishGeometryShader(GeometryShaderObject* pObject)
{
    if (!pObject) return nullptr;
    pObject->m_nPointSizeLocation = pObject->FindAnyConstantLocation(kPointSize);
    pObject->m_nPointScaleLocation = pObject->FindAnyConstantLocation(kPointScale);
    pObject->m_nPointSpriteEnableLocation = pObject->FindAnyConstantLocation(kPointSpriteEnable);
    FillClipPlanes(pObject);
    return pObject;
}

} // namespace

// ---- The stage objects -----------------------------------------------------------------

ShaderProgramObject::ShaderProgramObject(CGraphicsDevice* pDevice, ShaderStage eStage,
                                         GpuRef<host::gpu::CGpuShader> shader, std::uint32_t nBytecodeSize,
                                         ShaderConstantBufferEntry* pConstantBuffers,
                                         std::uint32_t nConstantBufferCount)
    : CGpuObjectBase(pDevice), m_eStage(eStage), m_shader(std::move(shader)), m_nBytecodeSize(nBytecodeSize),
      m_nConstantBufferCount(nConstantBufferCount), m_pConstantBuffers(pConstantBuffers)
{
}

ShaderProgramObject::~ShaderProgramObject()
{
    for (std::uint32_t k = 0; k < m_nConstantBufferCount; ++k)
        m_pConstantBuffers[k].~ShaderConstantBufferEntry();
}

void ShaderProgramObject::HandBack()
{
    GetDevice()->ReleaseShaderStage(this);
}

std::uint32_t ShaderProgramObject::FindConstantLocation(std::string_view name) const
{
    for (const std::string_view refused : RefusedNames())
        if (name == refused) return 0;
    return FindAnyConstantLocation(name);
}

std::uint32_t ShaderProgramObject::FindAnyConstantLocation(std::string_view name) const
{
    const host::gpu::CShaderReflection& reflection = Reflection();
    const std::span<const host::gpu::ShaderConstantBuffer> buffers = reflection.ConstantBuffers();
    // Entry k of the table is the k-th cbuffer of the reflection: texture
    // buffers listed among them are passed over, so that each name is looked
    // for in its own buffer and packed with that buffer's slot.
    std::uint32_t k = 0;
    for (std::uint32_t j = 0; j < buffers.size() && k < m_nConstantBufferCount; ++j) {
        if (buffers[j].type != ConstantBufferType::CBuffer) continue;
        const std::uint32_t nSlot = m_pConstantBuffers[k++].m_nSlot;
        const host::gpu::ShaderVariable* const pVariable = reflection.VariableByName(j, name);
        if (!pVariable) continue;
        const std::uint32_t nElements = std::clamp(pVariable->elements, 1u, 0xFFFu);
        return PackConstantLocation(nSlot, pVariable->startOffset & 0xFFFFu, nElements);
    }
    return 0;
}

bool ShaderProgramObject::FindSamplerSlot(std::string_view name, std::uint32_t* pnSlot) const
{
    for (const host::gpu::ShaderBoundResource& resource : Reflection().BoundResources()) {
        if (resource.type != host::gpu::ShaderInputType::Sampler || resource.name != name) continue;
        if (pnSlot) *pnSlot = resource.bindPoint;
        return true;
    }
    return false;
}

VertexShaderObject::~VertexShaderObject()
{
    if (m_pSignature) ReleaseLocked(std::exchange(m_pSignature, nullptr));
}

std::span<const std::string_view> VertexShaderObject::RefusedNames() const
{
    return kClipPlaneNames;
}

std::span<const std::string_view> DomainShaderObject::RefusedNames() const
{
    return kClipPlaneNames;
}

std::span<const std::string_view> GeometryShaderObject::RefusedNames() const
{
    return kGeometryNames;
}

std::span<const std::string_view> PixelShaderObject::RefusedNames() const
{
    return kPixelNames;
}

// ---- The creators ----------------------------------------------------------------------

VertexShaderObject* CreateVertexShader(CGraphicsDevice* pDevice, std::span<const std::uint8_t> code)
{
    GpuRef<host::gpu::CGpuShader> shader = MakeGpuShader(pDevice, ShaderStage::Vertex, code);
    if (!shader) return nullptr;
    void* pExtra = nullptr;
    VertexShaderObject* const pObject =
        CreateShaderObject<VertexShaderObject>(pDevice, code, std::move(shader), code.size(), &pExtra);
    if (!pObject) return nullptr;
    std::memcpy(pExtra, code.data(), code.size());
    pObject->m_pBytecode = static_cast<const std::uint8_t*>(pExtra);
    pObject->m_nBytecodeCopySize = static_cast<std::uint32_t>(code.size());
    pObject->m_pSignature = AcquireVertexInputSignature(pDevice, pObject->Reflection());
    if (!pObject->m_pSignature) {
        pObject->Release();
        return nullptr;
    }
    FillClipPlanes(pObject);
    return pObject;
}

HullShaderObject* CreateHullShader(CGraphicsDevice* pDevice, std::span<const std::uint8_t> code)
{
    HullShaderObject* const pObject = CreateSimpleStage<HullShaderObject>(pDevice, code);
    if (pObject) pObject->m_nControlPoints = pObject->Reflection().Description().controlPoints;
    return pObject;
}

DomainShaderObject* CreateDomainShader(CGraphicsDevice* pDevice, std::span<const std::uint8_t> code)
{
    DomainShaderObject* const pObject = CreateSimpleStage<DomainShaderObject>(pDevice, code);
    if (pObject) FillClipPlanes(pObject);
    return pObject;
}

GeometryShaderObject* CreateGeometryShader(CGraphicsDevice* pDevice, std::span<const std::uint8_t> code)
{
    return FinishGeometryShader(CreateSimpleStage<GeometryShaderObject>(pDevice, code));
}

bool BuildStreamOutputDesc(const StreamOutputDeclaration* pEntries, std::uint32_t nEntries,
                           const std::uint32_t* pnStrides, std::uint32_t nStrides,
                           host::gpu::StreamOutputDesc* pDesc)
{
    if ((nEntries && !pEntries) || (nStrides && !pnStrides) || !pDesc) return false;
    *pDesc = host::gpu::StreamOutputDesc{};
    pDesc->rasterizedStream = host::gpu::kNoRasterizedStream;
    for (std::uint32_t i = 0; i < nEntries; ++i) {
        const StreamOutputDeclaration& entry = pEntries[i];
        const char* const pszName = GetSemanticName(entry.m_nSemantic, 1);
        if (!pszName) return false;
        host::gpu::StreamOutputEntry out;
        out.stream = entry.m_nStream;
        out.semanticName = pszName;
        out.semanticIndex = entry.m_nSemanticIndex;
        out.startComponent = entry.m_nStartComponent;
        out.componentCount = entry.m_nComponentCount;
        out.outputSlot = entry.m_nOutputSlot;
        pDesc->entries.push_back(std::move(out));
        if (entry.m_nSemantic == kSemanticPosition) pDesc->rasterizedStream = entry.m_nStream;
    }
    pDesc->bufferStrides.assign(pnStrides, pnStrides + nStrides);
    return true;
}

GeometryShaderObject* CreateStreamOutputGeometryShader(CGraphicsDevice* pDevice,
                                                       std::span<const std::uint8_t> code,
                                                       const StreamOutputDeclaration* pEntries,
                                                       std::uint32_t nEntries, const std::uint32_t* pnStrides,
                                                       std::uint32_t nStrides)
{
    host::gpu::StreamOutputDesc desc;
    if (!BuildStreamOutputDesc(pEntries, nEntries, pnStrides, nStrides, &desc)) return nullptr;
    GpuRef<host::gpu::CGpuShader> shader = MakeGpuShader(pDevice, ShaderStage::Geometry, code, &desc);
    if (!shader) return nullptr;
    return FinishGeometryShader(
        CreateShaderObject<GeometryShaderObject>(pDevice, code, std::move(shader), 0, nullptr));
}

PixelShaderObject* CreatePixelShader(CGraphicsDevice* pDevice, std::span<const std::uint8_t> code)
{
    PixelShaderObject* const pObject = CreateSimpleStage<PixelShaderObject>(pDevice, code);
    if (pObject) pObject->m_nAlphaTestLocation = pObject->FindAnyConstantLocation(kAlphaTest);
    return pObject;
}

ComputeShaderObject* CreateComputeShader(CGraphicsDevice* pDevice, std::span<const std::uint8_t> code)
{
    return CreateSimpleStage<ComputeShaderObject>(pDevice, code);
}

// ---- Debug names ----------------------------------------------------------------------

bool SetDebugObjectNameFormatted(host::gpu::CGpuObject* pObject, const char* pszFormat, ...)
{
    if (!pObject || !pszFormat) return false;
    char acName[1024];
    std::va_list args;
    va_start(args, pszFormat);
    const int nLength = std::vsnprintf(acName, sizeof acName, pszFormat, args);
    va_end(args);
    if (nLength < 0) return false;
    pObject->SetDebugName(
        {acName, std::min<std::size_t>(static_cast<std::size_t>(nLength), sizeof acName - 1)});
    return true;
}

} // namespace vexa
