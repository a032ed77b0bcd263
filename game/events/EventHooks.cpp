#include "game/events/EventHooks.h"

#include "game/data/world/ServiceHook.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"

namespace {
CServiceHook<IEventTexts> s_texts;
CServiceHook<IEventPresentation> s_presentation;
} // namespace

const char* IEventTexts::GetGameMessage(std::int32_t nId)
{
    return nId < 0 ? "" : FormatGameMessage(static_cast<std::uint32_t>(nId));
}

const char* IEventTexts::GetDataMessage(std::int32_t nId)
{
    return GetMessageText(nId);
}

const char* IEventTexts::GetBoundedDataMessage(std::int32_t nRow)
{
    return GetMessageTextBounded(nRow);
}

const char* IEventTexts::GetEventText(std::int32_t n)
{
    // The event texts are table 3 of the data messages (texts 0..999).
    return GetDataMessageTable3Text(n);
}

IEventTexts& GetEventTexts()
{
    return s_texts.Get();
}

IEventTexts* SetEventTexts(IEventTexts* pTexts)
{
    return s_texts.Install(pTexts);
}

IEventPresentation& GetEventPresentation()
{
    return s_presentation.Get();
}

IEventPresentation* SetEventPresentation(IEventPresentation* pPresentation)
{
    return s_presentation.Install(pPresentation);
}
