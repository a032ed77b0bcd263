#pragma once
// The small callables that the info lists and one force rule hand to
// generic code: the column-header buttons of the kingdom and person lists
// and of their select dialogs, the select dialogs' row builders, the face
// getter of the person list and the four-way chooser of the rank rule.
//
// The lists, dialogs and controls belong to the screens above the rules;
// the callables are templates over them and reach the screens' operations
// by name (SortKingdomListByColumn, SortPersonListByColumn,
// ResortKingdomRows, ResortPersonRows, EmitControlSignal, found beside the
// list and control types), so that the rules need not include the screens.

#include <cstdint>

class CPersonData;

namespace list_callbacks {
// The signal a select dialog's root control emits after a re-sort.
inline constexpr std::int32_t kSortedSignal = 1300;
// The face of a person who has none to show.
inline constexpr int kNoFace = 2198;
} // namespace list_callbacks

// The kingdom and person lists' column buttons: the list is sorted by the
// pressed control's value.
template <class TList> auto MakeKingdomListColumnButton(TList& list)
{
    return [&list](const auto& control) { SortKingdomListByColumn(list, control.GetValue()); };
}
template <class TList> auto MakePersonListColumnButton(TList& list)
{
    return [&list](const auto& control) { SortPersonListByColumn(list, control.GetValue()); };
}

// The select dialogs' column buttons: the dialog asks for a sort by the
// pressed control's value, re-sorts its rows and tells its root control
// (signal 1300, with the dialog as the argument).
template <class TDialog> auto MakeKingdomSelectColumnButton(TDialog& dialog)
{
    return [&dialog](const auto& control) {
        dialog.SetSortRequested(1);
        dialog.SetSortColumn(control.GetValue());
        ResortKingdomRows(dialog);
        EmitControlSignal(dialog.GetRootControl(), list_callbacks::kSortedSignal, &dialog);
    };
}
template <class TDialog> auto MakePersonSelectColumnButton(TDialog& dialog)
{
    return [&dialog](const auto& control) {
        dialog.SetSortRequested(1);
        dialog.SetSortColumn(control.GetValue());
        ResortPersonRows(dialog);
        EmitControlSignal(dialog.GetRootControl(), list_callbacks::kSortedSignal, &dialog);
    };
}

// The select dialogs' builders: the dialog builds its rows.
inline auto MakeSelectDialogBuilder()
{
    return [](auto& dialog) { dialog.BuildRows(); };
}

// The person list's face getter: the person's face number for a valid
// person, else 2198 (the none person, record 0, included).
int GetPersonFaceOrNone(const CPersonData* pPerson);

// The rank rule's chooser of one of four values by two conditions: w when
// both a and b hold, x when only a, y when only b, z when neither.
constexpr int ChooseByTwoConditions(int a, int b, int w, int x, int y, int z)
{
    if (a != 0) return b != 0 ? w : x;
    return b != 0 ? y : z;
}
