#pragma once
// Finding and writing a shader's parameter rows. A parameter id is 16 bits:
// bits 0-7 a row index hint within a block, bits 8-13 a position hint
// within a descriptor node, bits 14-15 the table (0 the option block, 1-3
// parameter blocks 0-2).

#include <cstdint>

namespace vexa {

class CGraphicsDevice;
struct ShaderParameterBlock;

// The row of the block that id and name name, or -1: the hinted row when
// it exists and either no name is given or its name is the name; else,
// with a name, the hinted position of each descriptor node in chain order.
std::int32_t FindShaderParameterRow(const ShaderParameterBlock* pBlock, std::uint32_t nId, const char* pszName);

// Writes a row: a row with an element count as a constant array from
// element nFirst (nCount elements), any other row through
// BindShaderResourceParameter. Rows and elements outside the block are left
// alone.
void WriteShaderParameterRow(ShaderParameterBlock* pBlock, std::int32_t nRow, std::uint32_t nFirst,
                             std::uint32_t nCount, const void* pData, CGraphicsDevice* pDevice);


} // namespace vexa
