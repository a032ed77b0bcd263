#include "engine/platform/files/FileTypes.h"

#include "host/Error.h"

namespace vexa {

bool ToFileDateTime(FileDateTime* pOut, host::FileTime nTime)
{
    if (pOut == nullptr) return true;
    *pOut = FileDateTime{};
    host::SCalendarTime calendar;
    if (!host::FileTimeToLocalCalendar(nTime, calendar)) return true;
    pOut->m_nYear = calendar.m_nYear;
    pOut->m_nMonth = static_cast<std::uint8_t>(calendar.m_nMonth);
    pOut->m_nDay = static_cast<std::uint8_t>(calendar.m_nDay);
    pOut->m_nHour = static_cast<std::uint8_t>(calendar.m_nHour);
    pOut->m_nMinute = static_cast<std::uint8_t>(calendar.m_nMinute);
    pOut->m_nSecond = static_cast<std::uint8_t>(calendar.m_nSecond);
    return true;
}

std::int32_t MapOsError(std::uint32_t nOsError)
{
    switch (nOsError) {
    case host::kErrorSuccess:
        return kFileOk;
    case host::kErrorFileNotFound:
        return kFileErrorNotFound;
    case host::kErrorNoMoreFiles:
        return kFileErrorNoMoreEntries;
    case host::kErrorBadArguments:
        return kFileErrorInvalidArgument;
    case host::kErrorAlreadyExists:
        return kFileErrorExists;
    default:
        return kFileErrorOs;
    }
}

} // namespace vexa
