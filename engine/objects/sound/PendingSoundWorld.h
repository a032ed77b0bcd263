#pragma once
// pending: the sound world (SoundManager) that drives the sound library.
// The real one is created on the first shared allocator, started with the
// start-up parameters, configured with the audio configuration block, and
// reports its output ready once the library's output runs; its listener
// operation places the listener of 3D sound. Until the sound library exists
// the world is created and never ready, and a listener handed to it is only
// kept (the last one), so its callers can be followed.

#include <cstdint>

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

private:
    SSoundListener m_lastListener;
    int m_nListenerCount = 0;
};

} // namespace vexa
