#include "game/app/states/LordPersonStillLayout.h"

#include "game/data/records/PersonData.h"
#include "game/data/world/GameData.h"

#include <new>

namespace {

constexpr std::int32_t kPicturePart = 1;
constexpr std::int32_t kSecondPicturePart = 2;
constexpr std::int32_t kPersonPictureTexture = 2;
// The picture part follows part 1 of the still (binding kind 8).
constexpr std::int32_t kBindFollowPart = 8;
constexpr std::int32_t kLoopForever = 1;

} // namespace

bool CLordPersonStillOffset::Create(std::int32_t nX, std::int32_t nY, ICmnControl* pParent,
                                    const CPersonData* pPerson)
{
    CUILayout::Create(nX, nY, pParent, kLayoutName);
    if (IsValidRecord(pPerson)) {
        SetPartTextureById(*this, kPicturePart, kPersonPictureTexture, pPerson->GetFaceNumber());
        SetPartTextureById(*this, kSecondPicturePart, kPersonPictureTexture, pPerson->GetFaceNumber());
    }
    return true;
}

CLordPersonStillLayout::~CLordPersonStillLayout()
{
    DeleteChildren();
}

bool CLordPersonStillLayout::Create(std::int32_t nX, std::int32_t nY, ICmnControl* pParent,
                                    const CPersonData* pPerson)
{
    CUILayout::Create(nX, nY, pParent, kLayoutName);
    PlayAnimeFromStart("in");
    DeleteChildren();
    m_pOffset = new (std::nothrow) CLordPersonStillOffset;
    if (m_pOffset) {
        m_pOffset->Create(0, 0, this, pPerson);
        // pending: the picture's pane tree is scaled to part 1's size over
        // its own once the layout files are loaded (the stand-in parts have
        // no size).
        BindControlToPart(*this, kPicturePart, m_pOffset, kBindFollowPart);
        ShowChildLayout(true, m_pOffset);
    }
    m_pOfs = new (std::nothrow) COfsLayout;
    if (m_pOfs) m_pOfs->Create(0, 0, nullptr, nullptr);
    m_nLoopPending = 0;
    return true;
}

void CLordPersonStillLayout::UpdateAnime()
{
    CUILayout::UpdateAnime();
    if (!IsShown()) return;
    if (IsInAnimePlaying()) {
        m_nLoopPending = 1;
    } else if (m_nLoopPending != 0) {
        PlayStateAnime(0, "loop", kLoopForever, 0.0f, 1.0f);
        m_nLoopPending = 0;
    }
}

void CLordPersonStillLayout::Terminate()
{
    if (m_pOfs) {
        m_pOfs->Terminate();
        delete m_pOfs;
        m_pOfs = nullptr;
    }
    CUILayout::Terminate();
}

void CLordPersonStillLayout::Register()
{
    CUILayout::Register();
    if (m_pOfs) m_pOfs->Register();
}

void CLordPersonStillLayout::Unregister()
{
    if (m_pOfs) m_pOfs->Unregister();
    CUILayout::Unregister();
}

void CLordPersonStillLayout::DeleteChildren()
{
    delete m_pOffset;
    m_pOffset = nullptr;
    delete m_pOfs;
    m_pOfs = nullptr;
}
