#include "engine/framework/EngineStart.h"

namespace pelk {

CEngineStart::CEngineStart() = default;

CEngineStart::~CEngineStart()
{
    Stop();
}

bool CEngineStart::Start(const vexa::FileServiceConfig& config, std::size_t nAllocatorBytes)
{
    if (m_pEngineContext) return true;
    if (!m_allocator.Init(nAllocatorBytes, 4)) return false;
    const vexa::SEngineContextParams params = vexa::MakeEngineContextParams(config);
    m_pEngineContext = vexa::AcquireEngineContext(&m_allocator, &params);
    if (!m_pEngineContext || !m_pEngineContext->GetFileService()) {
        Stop();
        return false;
    }
    m_pFramework = std::make_unique<CFrameworkContext>(m_pEngineContext);
    SetFrameworkContext(m_pFramework.get());
    return true;
}

bool CEngineStart::Stop()
{
    if (m_pFramework) SetFrameworkContext(nullptr);
    m_pFramework.reset();
    const bool bGone = !m_pEngineContext || vexa::ReleaseLocked(m_pEngineContext) == 0;
    m_pEngineContext = nullptr;
    return bGone;
}

vexa::FileService* CEngineStart::GetFileService() const
{
    return m_pEngineContext ? m_pEngineContext->GetFileService() : nullptr;
}

} // namespace pelk
