#pragma once
// What the AI's planning functions share about record lists.

#include "engine/platform/memory/PtrList.h"

// The list holds the record.
template <class T> bool ListHolds(const qlib::ptr_list<T*>& list, const T* pRecord)
{
    for (const T* const pEntry : list)
        if (pEntry == pRecord) return true;
    return false;
}
