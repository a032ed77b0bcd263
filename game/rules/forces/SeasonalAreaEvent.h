#pragma once
// The seasonal area event: a yearly event beside the two disaster kinds
// with a fixed calendar. In month 4 a few event-free cities have their
// areas warned (cities guarded by a person with the protecting effect are
// favoured), in month 7 the warned areas start the event unless a
// disaster counter of theirs is 9 or more, and in month 9 every area loses
// it. It runs in turn step 12 right after the disasters; the event raises
// the harvest (CAreaData::kFlagSeasonalEvent) and changes nothing else.

namespace seasonal_event {
inline constexpr int kWarningMonth = 4;
inline constexpr int kStartMonth = 7;
inline constexpr int kEndMonth = 9;
// Fewer event-free cities than this: no warning.
inline constexpr int kMinEventFreeCities = 5;
inline constexpr int kCandidateChance = 40;
inline constexpr int kFavouredChance = 50;
// A disaster counter this high keeps a warned area from starting.
inline constexpr int kBlockingDisasterMonths = 9;
// The largest disaster option under which warnings are given.
inline constexpr int kMaxOption = 2;
inline constexpr int kCitiesPerGroup = 4;
inline constexpr int kStartSound = 19;
inline constexpr int kStartPicture = 14;
// Texts of a group of k cities: + k.
inline constexpr int kStartDialog = 24521;
inline constexpr int kStartLogText = 20606;
} // namespace seasonal_event

// Runs the three parts in order; true.
bool RunSeasonalAreaEventStep();
// Month 4: true when cities were chosen.
bool WarnSeasonalAreaEvent();
// Month 7: true when at least one area had the warning.
bool StartSeasonalAreaEvent();
// Month 9: true (and every area loses the event and its warning).
bool EndSeasonalAreaEvent();
