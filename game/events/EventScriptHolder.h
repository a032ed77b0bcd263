#pragma once
// pending: the event script holder of the event scripts subsystem, in the
// form the world data needs until that subsystem is built: its running flag,
// which the game log reads (no log entries are written while a script runs).

#include <cstdint>

class EventScriptHolder {
public:
    bool IsRunning() const { return m_nRunning != 0; }
    void SetRunning(bool bRunning) { m_nRunning = bRunning ? 1 : 0; }

private:
    std::int32_t m_nRunning = 0;
};

// The holder made at start-up; null until the event scripts exist.
EventScriptHolder* GetEventScriptHolder();
// Installs the holder (null removes it); the caller keeps ownership.
void SetEventScriptHolder(EventScriptHolder* pHolder);
// True while a script runs; a missing holder counts as not running.
bool IsEventScriptRunning();
