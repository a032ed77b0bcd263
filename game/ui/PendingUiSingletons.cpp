#include "game/ui/PendingUiSingletons.h"

#include "engine/framework/ObjectRecord.h"

const std::array<const char*, kDummyLayoutCount> kDummyLayoutNames = {
    "cmn_btn_hanyou",     "cmn_btn_hanyou_defo", "cmn_btn_list",
    "cmn_btn_pulldown_a", "cmn_btn_pulldown_b",  "cmn_btn_pulldown_c",
    "cmn_btn_tab_l",      "cmn_btn_tab_r",       "cmn_btn_yesno_re",
    "cmn_blur",           "cmn_dlg_msg_yesno",   "cmn_face_frame",
    "cmn_face_type_02",   "cmn_face_type_04",    "cmn_footer_re",
    "cmn_header_re",      "cmn_mrker_s",         "cmn_narration",
    "cmn_slider",
};

bool CDummyLayoutManager::Hold(std::size_t n, pelk::ObjectRecord* pObject, pelk::CFrameworkContext* pContext)
{
    if (n >= m_apObjects.size()) return false;
    if (m_apObjects[n] && m_apObjects[n] != pObject) pelk::ReleaseObjectThroughSlot(m_apObjects[n], pContext);
    m_apObjects[n] = pObject;
    return true;
}

void CDummyLayoutManager::Release(pelk::CFrameworkContext* pContext)
{
    for (pelk::ObjectRecord*& pObject : m_apObjects) {
        if (pObject) pelk::ReleaseObjectThroughSlot(pObject, pContext);
        pObject = nullptr;
    }
}

CDummyLayoutManager& GetDummyLayoutManager()
{
    static CDummyLayoutManager s_manager;
    return s_manager;
}

qlib::ptr_list<CCmnMask*>& GetStaticMaskList()
{
    // Never destroyed: the list's handle belongs to the shared pool, which
    // may be gone by the time the program's statics are.
    static auto* const s_pMasks = new qlib::ptr_list<CCmnMask*>;
    return *s_pMasks;
}

void UpdateMaskList()
{
    std::int32_t nIndex = 0;
    for (CCmnMask* const pMask : GetStaticMaskList()) {
        if (pMask) pMask->SetMaskIndex(nIndex);
        ++nIndex;
    }
}

std::vector<CUILayout*>& GetStaticEmptyList()
{
    static std::vector<CUILayout*> s_layouts;
    return s_layouts;
}

SImeWindowHolder& GetImeWindowHolder()
{
    static SImeWindowHolder s_holder;
    return s_holder;
}
