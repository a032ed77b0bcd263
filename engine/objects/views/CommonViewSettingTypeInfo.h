#pragma once
// The type info of the common view settings (3D::View::CommonViewSetting):
// it keeps the application object its registrar receives, which the view
// settings consult. RegisterAllTypeInfos hands the application object only
// to this registrar, and calls it last.

#include "engine/framework/ListedTypeInfos.h"

namespace pelk {

// pending: the scene views also fill a block of default view settings here
// and build the settings object from it; until then the type keeps the
// application object, answers its identity and refuses to make instances.
class CCommonViewSettingTypeInfo final : public CListedObjectTypeInfo {
public:
    CCommonViewSettingTypeInfo(const ListedType& row, void* pApplication)
        : CListedObjectTypeInfo(row), m_pApplication(pApplication)
    {
    }
    void* GetApplication() const { return m_pApplication; }

private:
    void* m_pApplication;
};

// The registrar: the type info is built on the first call with the
// application object of that call.
template <const ListedType& Row>
bool RegisterCommonViewSettingType(CFrameworkContext* pContext, const char* /*pszLabel*/, void* pApplication)
{
    static CCommonViewSettingTypeInfo s_info(Row, pApplication);
    return RegisterTypeInfo(pContext, Row.m_nKey, &s_info);
}

} // namespace pelk
