#include "game/data/world/RuleHooks.h"

#include "game/services/messages/MessageManager.h"

namespace {

IRuleDialogs* g_pDialogs = nullptr;
IRulePresentation* g_pPresentation = nullptr;

} // namespace

IRuleDialogs& GetRuleDialogs()
{
    static IRuleDialogs s_headless;
    return g_pDialogs ? *g_pDialogs : s_headless;
}

IRuleDialogs* SetRuleDialogs(IRuleDialogs* pDialogs)
{
    IRuleDialogs* const pPrevious = g_pDialogs;
    g_pDialogs = pDialogs;
    return pPrevious;
}

IRulePresentation& GetRulePresentation()
{
    static IRulePresentation s_headless;
    return g_pPresentation ? *g_pPresentation : s_headless;
}

IRulePresentation* SetRulePresentation(IRulePresentation* pPresentation)
{
    IRulePresentation* const pPrevious = g_pPresentation;
    g_pPresentation = pPresentation;
    return pPrevious;
}

void ShowRuleMessage(std::int32_t nMessageId, std::int32_t nPersonId)
{
    const char* const pszText = FormatGameMessage(static_cast<std::uint32_t>(nMessageId));
    IRuleDialogs& dialogs = GetRuleDialogs();
    if (nPersonId > 0)
        dialogs.OpenOfficerMessageDialog(nPersonId, nMessageId, pszText ? pszText : "");
    else
        dialogs.OpenMessageDialog(nMessageId, pszText ? pszText : "");
}
