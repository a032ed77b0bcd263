#pragma once
// pending: the main command bar of the player's strategy turn (its
// command buttons, sub-menus and their animations). Until the layouts are
// built the bar draws nothing; a command is "decided" by the caller that
// plays the player, and the bar answers it once through TakeDecidedCommand.

#include <cstdint>

class CMainCmdLayout {
public:
    // The command id of no command.
    static constexpr std::int32_t kNoCommand = 36;

    void SlideIn() { ++m_nSlideIns; }
    void SlideOut() { ++m_nSlideOuts; }
    void StopAnimes() {}
    // Closes the open sub-menu (-1: whichever is open).
    void CloseSubMenu(std::int32_t nMenu, std::int32_t nFlags)
    {
        (void)nMenu;
        (void)nFlags;
        ++m_nSubMenuCloses;
    }
    // A button was decided: its command id (2..35), or kNoCommand.
    void DecideCommand(std::int32_t nCommandId) { m_nDecided = nCommandId; }
    // The decided command, once; kNoCommand when none.
    std::int32_t TakeDecidedCommand()
    {
        const std::int32_t n = m_nDecided;
        m_nDecided = kNoCommand;
        return n;
    }
    // The bar claims a decided control that opens or closes one of its
    // sub-menus (1); the stand-in has none and answers 0.
    std::int32_t HandleSubMenuButton(const void* pControl) const
    {
        (void)pControl;
        return 0;
    }
    // The command id of a decided control of the bar (kNoCommand for
    // others); the stand-in answers the command decided on it, once.
    std::int32_t GetCommandId(const void* pControl)
    {
        (void)pControl;
        return TakeDecidedCommand();
    }

    std::int32_t GetSlideInCount() const { return m_nSlideIns; }
    std::int32_t GetSlideOutCount() const { return m_nSlideOuts; }
    std::int32_t GetSubMenuCloseCount() const { return m_nSubMenuCloses; }

private:
    std::int32_t m_nDecided = kNoCommand;
    std::int32_t m_nSlideIns = 0;
    std::int32_t m_nSlideOuts = 0;
    std::int32_t m_nSubMenuCloses = 0;
};
