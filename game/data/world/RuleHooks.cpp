#include "game/data/world/RuleHooks.h"

#include "game/data/world/ServiceHook.h"
#include "game/rules/orders/MessageDialogs.h"
#include "game/rules/orders/WaitTimeDialog.h"
#include "game/services/messages/MessageManager.h"

namespace {

CServiceHook<IRuleDialogs> g_dialogs;
CServiceHook<IRulePresentation> g_presentation;

} // namespace

void IRuleDialogs::OpenMessageDialog(std::int32_t /*nMessageId*/, const char* pszText)
{
    ::OpenMessageDialog(pszText);
}

void IRuleDialogs::OpenOfficerMessageDialog(std::int32_t nPersonId, std::int32_t /*nMessageId*/, const char* pszText)
{
    ::OpenOfficerMessageDialog(nPersonId, pszText);
}

int IRuleDialogs::OpenYesNoMessageDialog(std::int32_t /*nMessageId*/, const char* pszText)
{
    return ::OpenYesNoMessageDialog(pszText);
}

IRuleDialogs& GetRuleDialogs()
{
    return g_dialogs.Get();
}

IRuleDialogs* SetRuleDialogs(IRuleDialogs* pDialogs)
{
    return g_dialogs.Install(pDialogs);
}

IRulePresentation& GetRulePresentation()
{
    return g_presentation.Get();
}

IRulePresentation* SetRulePresentation(IRulePresentation* pPresentation)
{
    return g_presentation.Install(pPresentation);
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

bool IRuleDialogs::RunTimedWait(std::int32_t nTicks)
{
    // The dialog sets the flag when the player skips the wait.
    bool bSkipped = false;
    OpenWaitTimeDialog(nTicks, &bSkipped, 1);
    return bSkipped;
}
