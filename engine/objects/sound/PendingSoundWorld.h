#pragma once
// pending: the sound world (SoundManager) that drives the sound library.
// The real one is created on the first shared allocator, started with the
// start-up parameters, configured with the audio configuration block, and
// reports its output ready once the library's output runs; its listener
// operation places the listener of 3D sound. Until the sound library exists
// the world is created and never ready, and a listener handed to it is only
// kept (the last one), so its callers can be followed. Started, it keeps a
// copy of its start parameters; configured, a copy of the configuration
// block, which the real world reads its buses and volumes from.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexa {

// The listener record: position, forward direction and up vector (four
// floats each), 32 reserved bytes, then six parameters (near distance,
// two scales, the speed-of-sound factor and the axis signs).
struct SSoundListener {
    float m_afPosition[4] = {};
    float m_afForward[4] = {};
    float m_afUp[4] = {};
    std::uint8_t m_aReserved[32] = {};
    float m_afParameters[6] = {};
};

// The instance of the audio global configuration object: its data block and
// the block's size in bytes, which the sound world is configured with.
struct SAudioConfiguration {
    const void* m_pData = nullptr;
    std::uint32_t m_nBytes = 0;
};

class CSoundWorld {
public:
    virtual ~CSoundWorld() = default;
    // The output runs (never, until the sound library exists).
    virtual bool IsSoundOutputReady() const { return false; }
    virtual void SetListener(const SSoundListener& listener)
    {
        m_lastListener = listener;
        ++m_nListenerCount;
    }
    const SSoundListener& GetLastListener() const { return m_lastListener; }
    int GetListenerCount() const { return m_nListenerCount; }

    // Starts the world with the start parameters (nBytes bytes, passed
    // through as the application gives them). A second start is refused.
    virtual bool Start(const void* pParameters, std::size_t nBytes)
    {
        if (m_bStarted) return false;
        const auto* const pBytes = static_cast<const std::uint8_t*>(pParameters);
        m_startParameters.assign(pBytes, pBytes + (pBytes ? nBytes : 0));
        m_bStarted = true;
        return true;
    }
    // Takes the audio configuration block (a copy); an empty or absent
    // block is refused and the previous configuration is kept.
    virtual bool Configure(const void* pData, std::size_t nBytes)
    {
        if (!pData || nBytes == 0) return false;
        const auto* const pBytes = static_cast<const std::uint8_t*>(pData);
        m_configuration.assign(pBytes, pBytes + nBytes);
        ++m_nConfigureCount;
        return true;
    }
    // Stops the world; it may be started again.
    virtual void Shutdown() { m_bStarted = false; }

    bool IsStarted() const { return m_bStarted; }
    const std::vector<std::uint8_t>& GetStartParameters() const { return m_startParameters; }
    const std::vector<std::uint8_t>& GetConfiguration() const { return m_configuration; }
    int GetConfigureCount() const { return m_nConfigureCount; }

private:
    bool m_bStarted = false;
    int m_nConfigureCount = 0;
    std::vector<std::uint8_t> m_startParameters;
    std::vector<std::uint8_t> m_configuration;
    SSoundListener m_lastListener;
    int m_nListenerCount = 0;
};

} // namespace vexa
