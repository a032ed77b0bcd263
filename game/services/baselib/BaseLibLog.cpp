#include "game/services/baselib/BaseLibLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace baselib {
namespace {

constexpr std::string_view kLogEnd = "\r\nlog end.";

} // namespace

CBaseLibLog::~CBaseLibLog()
{
    const std::lock_guard guard(m_lock);
    CloseLocked();
    m_lines.clear();
}

void CBaseLibLog::AddLine(std::string_view text)
{
    const std::lock_guard guard(m_lock);
    if (m_nThreshold == 0) return;
    m_lines.emplace_back(text);
    if (m_lines.size() >= m_nThreshold) FlushLocked();
}

void CBaseLibLog::Printf(const char* pszFormat, ...)
{
    if (!pszFormat) return;
    const std::lock_guard guard(m_lock);
    if (m_nThreshold == 0) return;
    char szText[kMaxPrintfBytes + 1];
    va_list arguments;
    va_start(arguments, pszFormat);
    const int nLength = std::vsnprintf(szText, sizeof szText, pszFormat, arguments);
    va_end(arguments);
    if (nLength < 0) return;
    AddLine(
        std::string_view(szText, std::min<std::size_t>(static_cast<std::size_t>(nLength), kMaxPrintfBytes)));
}

void CBaseLibLog::Flush()
{
    const std::lock_guard guard(m_lock);
    FlushLocked();
}

void CBaseLibLog::Close()
{
    const std::lock_guard guard(m_lock);
    CloseLocked();
}

void CBaseLibLog::AttachOutput(std::unique_ptr<ILogOutput> pOutput)
{
    const std::lock_guard guard(m_lock);
    CloseLocked();
    m_pOutput = std::move(pOutput);
}

bool CBaseLibLog::HasOutput() const
{
    const std::lock_guard guard(m_lock);
    return m_pOutput != nullptr;
}

void CBaseLibLog::SetThreshold(std::uint32_t nThreshold)
{
    const std::lock_guard guard(m_lock);
    m_nThreshold = nThreshold;
}

std::uint32_t CBaseLibLog::GetThreshold() const
{
    const std::lock_guard guard(m_lock);
    return m_nThreshold;
}

std::size_t CBaseLibLog::GetLineCount() const
{
    const std::lock_guard guard(m_lock);
    return m_lines.size();
}

void CBaseLibLog::FlushLocked()
{
    if (m_pOutput && !m_lines.empty()) {
        for (const std::string& line : m_lines) m_pOutput->Write(line.data(), line.size());
        m_pOutput->Flush();
    }
    m_lines.clear();
}

void CBaseLibLog::CloseLocked()
{
    FlushLocked();
    if (!m_pOutput) return;
    m_pOutput->Write(kLogEnd.data(), kLogEnd.size());
    m_pOutput->Close();
    m_pOutput.reset();
}

CBaseLibLog& GetBaseLibLog()
{
    static CBaseLibLog s_log;
    return s_log;
}

} // namespace baselib
