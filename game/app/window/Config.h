#pragma once
// The configuration object: the display size and the full-screen choice of
// the running game. Start-up creates it and fills it from the environment's
// current option block; the window code changes it when the resolution or
// the window mode changes; the game reads it to convert screen pixels into
// the 1920 x 1080 space of the screen layouts.
//
// Main thread only for creation and writes; readers on other threads read
// single 32-bit fields, each written as a whole.

#include <cstdint>
#include <string>

class CEnvironment;

// The fixed space of the screen layouts.
inline constexpr std::int32_t kLayoutWidth = 1920;
inline constexpr std::int32_t kLayoutHeight = 1080;

class CConfig {
public:
    // Every field 0.
    CConfig() = default;
    virtual ~CConfig() = default;
    CConfig(const CConfig&) = default;
    CConfig& operator=(const CConfig&) = default;

    // The client size of the game window as configured (WIDTH and HEIGHT),
    // or as last set by a resolution change.
    std::int32_t GetConfiguredWidth() const { return m_nConfiguredWidth; }
    std::int32_t GetConfiguredHeight() const { return m_nConfiguredHeight; }
    void SetConfiguredSize(std::int32_t nWidth, std::int32_t nHeight)
    {
        m_nConfiguredWidth = nWidth;
        m_nConfiguredHeight = nHeight;
    }
    // The size of the display mode looked up for exclusive full screen;
    // normally the configured size.
    std::int32_t GetCurrentWidth() const { return m_nCurrentWidth; }
    std::int32_t GetCurrentHeight() const { return m_nCurrentHeight; }
    void SetCurrentSize(std::int32_t nWidth, std::int32_t nHeight)
    {
        m_nCurrentWidth = nWidth;
        m_nCurrentHeight = nHeight;
    }
    // 1 for WINDOW_MODE 0 (exclusive full screen); 0 for the captioned (1)
    // and the borderless (2) window.
    bool IsExclusiveFullScreen() const { return m_nExclusiveFullScreen != 0; }
    void SetExclusiveFullScreen(bool bExclusive) { m_nExclusiveFullScreen = bExclusive ? 1 : 0; }

    // A screen position in pixels of the configured size in layout space:
    // x * 1920 / configured width, y * 1080 / configured height, the 32-bit
    // product first, the division truncating. An unfilled size (0) leaves
    // the value as it is rather than dividing by zero.
    std::int32_t ToLayoutX(std::int32_t nX) const { return Scale(nX, kLayoutWidth, m_nConfiguredWidth); }
    std::int32_t ToLayoutY(std::int32_t nY) const { return Scale(nY, kLayoutHeight, m_nConfiguredHeight); }
    // The same over the current width and height.
    std::int32_t CurrentToLayoutX(std::int32_t nX) const { return Scale(nX, kLayoutWidth, m_nCurrentWidth); }
    std::int32_t CurrentToLayoutY(std::int32_t nY) const { return Scale(nY, kLayoutHeight, m_nCurrentHeight); }

    // 1 with the current size and 32 bits per pixel; 0 and nothing written
    // while the current width or height is 0.
    std::int32_t GetFullScreenModeSize(std::int32_t& nWidth, std::int32_t& nHeight, std::int32_t& nBits) const;

private:
    static std::int32_t Scale(std::int32_t nValue, std::int32_t nSpace, std::int32_t nSize)
    {
        if (nSize == 0) return nValue;
        // The product wraps as the game's 32-bit arithmetic does.
        const auto nProduct = static_cast<std::int32_t>(static_cast<std::uint32_t>(nValue) *
                                                        static_cast<std::uint32_t>(nSpace));
        return nProduct / nSize;
    }

    std::int32_t m_nConfiguredWidth = 0;
    std::int32_t m_nConfiguredHeight = 0;
    std::int32_t m_nCurrentWidth = 0;
    std::int32_t m_nCurrentHeight = 0;
    std::int32_t m_nExclusiveFullScreen = 0;
};

// 1 when it made the one configuration object (every field 0); 0 when one
// exists already (kept) or the allocation failed (the pointer stays null).
std::int32_t CreateConfig();
// Deletes the object, when there is one, and clears the pointer.
void DestroyConfig();
// The configuration object; null before CreateConfig and after DestroyConfig.
CConfig* GetConfig();

// Configured and current size from the environment's current option block,
// the exclusive flag from its WINDOW_MODE (1 only for mode 0). Nothing
// happens for a null object or environment.
void InitConfigFromEnvironment(CConfig* pConfig, const CEnvironment* pEnvironment);

// Empties the path and builds in it the user data folder, <documents>/
// "Ardenwork"/"GORV_DEMO" with forward slashes and no trailing slash,
// creating each missing level. Without a documents folder (a warning box
// says so) the path is the relative "Ardenwork/GORV_DEMO" below the current
// folder, which start-up makes the program's folder.
void CreateUserDataFolder(std::string& path);
