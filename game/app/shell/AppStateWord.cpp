#include "game/app/shell/AppStateWord.h"

std::atomic<std::uint32_t>& GetAppStateWord()
{
    static std::atomic<std::uint32_t> s_word{0};
    return s_word;
}

void SetExitRequestBit()
{
    GetAppStateWord().fetch_or(kAppStateExitRequest, std::memory_order_acq_rel);
}

bool IsExitRequested()
{
    return (GetAppStateWord().load(std::memory_order_acquire) & kAppStateExitRequest) != 0;
}
