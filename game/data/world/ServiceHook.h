#pragma once
// One hook through which a lower folder calls a service that a higher one
// installs at start-up: the installed object, or else a default-constructed
// one (the service's own do-nothing or headless answers) when none is
// installed. Install returns what was installed before so that a caller
// can put it back; null restores the default.
//
// Not locked: install and remove while nothing calls through the hook. The
// default is a function-local static, built on first use.

template <class TService> class CServiceHook {
public:
    constexpr CServiceHook() = default;
    CServiceHook(const CServiceHook&) = delete;
    CServiceHook& operator=(const CServiceHook&) = delete;

    TService& Get() const
    {
        static TService s_default;
        return m_pInstalled ? *m_pInstalled : s_default;
    }

    TService* Install(TService* pService)
    {
        TService* const pPrevious = m_pInstalled;
        m_pInstalled = pService;
        return pPrevious;
    }

private:
    TService* m_pInstalled = nullptr;
};
