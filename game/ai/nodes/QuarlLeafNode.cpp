#include "game/ai/nodes/QuarlLeafNode.h"

#include <cstring>

CQuarlLeafNode::~CQuarlLeafNode()
{
    ReleaseLabel();
}

void CQuarlLeafNode::SetLabel(const char* pszLabel)
{
    if (!pszLabel) return;
    ReleaseLabel();
    const std::size_t nLength = std::strlen(pszLabel);
    if (nLength == 0) return;
    char* pszTarget = m_szInline;
    if (nLength >= static_cast<std::size_t>(kInlineLabelBytes)) {
        m_pszLabel = static_cast<char*>(vexa::AllocateBehaviorTreeMemory(nLength + 1));
        if (!m_pszLabel) return;
        pszTarget = m_pszLabel;
    }
    std::memcpy(pszTarget, pszLabel, nLength + 1);
    m_nLabelLength = static_cast<std::int32_t>(nLength);
}

void CQuarlLeafNode::ReleaseLabel()
{
    if (m_pszLabel) vexa::FreeBehaviorTreeMemory(m_pszLabel);
    m_pszLabel = nullptr;
    m_szInline[0] = '\0';
    m_nLabelLength = 0;
}

void CQuarlLeafNode::CopyParameterWords(std::int32_t* pFields, std::int32_t nFields, const std::int32_t* pWords,
                                        std::int32_t nCount)
{
    const std::int32_t nCopied = pWords && nCount > 0 ? (nCount < nFields ? nCount : nFields) : 0;
    for (std::int32_t i = 0; i < nFields; ++i) pFields[i] = i < nCopied ? pWords[i] : 0;
}
