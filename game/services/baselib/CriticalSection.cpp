#include "game/services/baselib/CriticalSection.h"

#include "game/services/baselib/GameAllocation.h"

namespace baselib {

CCriticalSection::~CCriticalSection()
{
    Destroy();
}

bool CCriticalSection::Create()
{
    if (!m_pSection) m_pSection = GameNew<host::CCriticalSection>();
    return m_pSection != nullptr;
}

void CCriticalSection::Destroy()
{
    GameDelete(m_pSection);
    m_pSection = nullptr;
}

} // namespace baselib
