#pragma once
// Builds display-list words by hand, for comparing recorded or replayed
// command streams word by word.

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListSegments.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace gfxtest {

using Words = std::vector<std::uint32_t>;

// Builds a command stream word by word.
class Stream {
public:
    Stream& Command(std::uint32_t nIndex, std::uint32_t nArgument = 0)
    {
        m_words.push_back(vexa::CommandWord(nIndex, nArgument));
        return *this;
    }
    Stream& Command(std::uint32_t nIndex, std::uint32_t nByte2, std::uint32_t nByte3)
    {
        m_words.push_back(vexa::CommandWord(nIndex, nByte2, nByte3));
        return *this;
    }
    Stream& Word(std::uint32_t nWord)
    {
        m_words.push_back(nWord);
        return *this;
    }
    Stream& Zeros(std::uint32_t nCount)
    {
        m_words.insert(m_words.end(), nCount, 0);
        return *this;
    }
    Stream& Float(float fValue)
    {
        std::uint32_t nWord;
        std::memcpy(&nWord, &fValue, 4);
        return Word(nWord);
    }
    Stream& Pointer(const void* pObject)
    {
        m_words.resize(m_words.size() + 2);
        vexa::PutPointer(&m_words[m_words.size() - 2], pObject);
        return *this;
    }
    Stream& Qword(std::uint64_t nValue)
    {
        m_words.resize(m_words.size() + 2);
        vexa::PutQword(&m_words[m_words.size() - 2], nValue);
        return *this;
    }
    Stream& Bytes(const void* pData, std::uint32_t nBytes)
    {
        const std::size_t nAt = m_words.size();
        m_words.resize(nAt + (nBytes + 3) / 4);
        vexa::PutBytes(&m_words[nAt], pData, nBytes);
        return *this;
    }
    Words& Get() { return m_words; }

private:
    Words m_words;
};

// The words recorded at the segments' cursor since *ppMark (none on the
// first look, or when the cursor went back to the buffer base); *ppMark
// moves to the cursor.
inline Words TakeRecordedWords(vexa::CDisplayListSegments* pSegments, std::uint32_t** ppMark)
{
    std::uint32_t* const pCursor = pSegments->GetCursor()->m_pNext;
    Words words;
    if (*ppMark && pCursor >= *ppMark) words.assign(*ppMark, pCursor);
    *ppMark = pCursor;
    return words;
}

} // namespace gfxtest
