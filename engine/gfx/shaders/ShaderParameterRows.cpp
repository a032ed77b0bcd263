#include "engine/gfx/shaders/ShaderParameterRows.h"

#include "engine/gfx/device/ShaderParameterBlocks.h"

#include <cstring>

namespace vexa {

std::int32_t FindShaderParameterRow(const ShaderParameterBlock* pBlock, std::uint32_t nId, const char* pszName)
{
    if (!pBlock) return -1;
    const std::uint32_t nHint = nId & 0xffu;
    if (nHint < pBlock->m_nEntryCount) {
        if (!pszName) return static_cast<std::int32_t>(nHint);
        const ShaderParameterDescriptor* const pDescriptor =
            FindParameterDescriptor(pBlock->m_pNameTable, static_cast<std::int32_t>(nHint));
        if (pDescriptor && pDescriptor->m_pszName && std::strcmp(pDescriptor->m_pszName, pszName) == 0)
            return static_cast<std::int32_t>(nHint);
    }
    if (!pszName) return -1;
    const std::uint32_t nPosition = (nId >> 8) & 0x3fu;
    for (const ShaderParameterNameTable* pNode = pBlock->m_pNameTable; pNode; pNode = pNode->m_pNext) {
        if (nPosition >= pNode->m_nCount || !pNode->m_pDescriptors) continue;
        const char* const pszRow = pNode->m_pDescriptors[nPosition].m_pszName;
        if (pszRow && std::strcmp(pszRow, pszName) == 0)
            return static_cast<std::int32_t>(pNode->m_nBaseIndex + nPosition);
    }
    return -1;
}

namespace {

const ShaderParameterDescriptor* RowDescriptor(const ShaderParameterBlock* pBlock, std::int32_t nRow)
{
    if (!pBlock || nRow < 0 || static_cast<std::uint32_t>(nRow) >= pBlock->m_nEntryCount) return nullptr;
    return FindParameterDescriptor(pBlock->m_pNameTable, nRow);
}

} // namespace

void WriteShaderParameterRow(ShaderParameterBlock* pBlock, std::int32_t nRow, std::uint32_t nFirst,
                             std::uint32_t nCount, const void* pData, CGraphicsDevice* pDevice)
{
    const ShaderParameterDescriptor* const pDescriptor = RowDescriptor(pBlock, nRow);
    if (!pDescriptor || !pData) return;
    if (pDescriptor->m_nElementCount == 0) {
        BindShaderResourceParameter(pBlock, nRow, nFirst, pData, pDevice);
        return;
    }
    const float* const pFloats = static_cast<const float*>(pData);
    switch (pDescriptor->m_nValueType) {
    case kParameterTypeFloat: SetFloatConstantArray(pBlock, nRow, nFirst, nCount, pFloats); break;
    case kParameterTypeFloat2: SetVector2ConstantArray(pBlock, nRow, nFirst, nCount, pFloats); break;
    case kParameterTypeFloat3: SetVector3ConstantArray(pBlock, nRow, nFirst, nCount, pFloats); break;
    case kParameterTypeFloat4: SetVectorConstantArray(pBlock, nRow, nFirst, nCount, pFloats); break;
    case kParameterTypeMatrix: SetMatrixConstantArray(pBlock, nRow, nFirst, nCount, pFloats); break;
    case kParameterTypeInt:
    case kParameterTypeInt2:
        SetConstantArrayRange(pBlock, nRow, nFirst, nCount, static_cast<const std::uint32_t*>(pData));
        break;
    default: break;
    }
}

} // namespace vexa
