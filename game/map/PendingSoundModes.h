#pragma once
// pending: the sound modes the player's strategy turn switches: the
// positional sound manager's suppression (its sounds stop while it is set)
// and its forced-on mode (it keeps playing while the map view is not
// active), and the map ambience faded out or back in over 1000 ms. The
// map's sound objects will carry them; until the map plays sound, the
// modes are kept and every switch is logged in order, so that callers can
// be checked.

#include <cstdint>
#include <vector>

class CSE3DManager;
class GameSoundPlayer;

void SetSE3DSuppressed(CSE3DManager* pManager, bool bSuppressed);
void SetSE3DForcedOn(CSE3DManager* pManager, bool bForcedOn);
void SetAmbienceActive(GameSoundPlayer* pPlayer, bool bActive);

enum class ESoundMode : std::int32_t { Suppressed, ForcedOn, Ambience };
struct SSoundModeSwitch {
    ESoundMode m_eMode = ESoundMode::Suppressed;
    bool m_bOn = false;
    bool operator==(const SSoundModeSwitch&) const = default;
};
// The switches made so far, in order; emptied by ClearSoundModeLog.
std::vector<SSoundModeSwitch> GetSoundModeLog();
void ClearSoundModeLog();
bool IsSE3DSuppressed();
bool IsSE3DForcedOn();
bool IsAmbienceActive();
