#pragma once
// game/screens: the game's screens, each a game state built from layouts.
//
//   eventview/EventMessageRecorder.h  the lines shown while an event plays,
//                                     kept for the talk log
//   info/InfoDialogs.h                what the world data asks of the
//                                     information dialogs (stand-in)
//   saveload/SaveLoadManager.h        the save-slot manager: last automatic
//                                     slot and the scan of the slot headers
//                                     (stand-in)
//   lists/GarrisonStatus.h            the army unit status of the data
//                                     lists (stand-in)
//   eventview/EventViewState.h        the event view a playing event
//                                     draws on (stand-in, calls told to
//                                     an observer)
//   eventview/EventPlaybackState.h    the playback of one event
//   eventview/EventCommandState.h     the event command screen's list,
//                                     trigger lines and play
//   tutorial/TutorialEvents.h         the tutorial's events
//   commands/CommandStateParams.h     the parameter records of the strategy
//                                     command and hex information screens
//   commands/PendingCommandStates.h   those screens' states (stand-in)
//   units/UnitTargetParam.h           the unit target screen's parameter
//   units/PendingUnitTargetState.h    the unit target screen's state and
//                                     its dialogs' decide/cancel handler
//                                     (stand-in screen)
//   reports/PendingReportStates.h     the report wait, report and help
//                                     screens' states (stand-in)
//   mainbar/PendingConfigDlgState.h   the configuration dialog's state
//                                     (stand-in)
//   info/PendingInfoMenuState.h       the information menu's state
//                                     (stand-in)
//   lists/PendingDialogStates.h       the number-entry dialog's state and
//                                     its request (stand-in dialog)
