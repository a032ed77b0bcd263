#pragma once
// game/data: the world data model and its archive.
//
//   world/GameData.h          the record base, record kinds and IsValidRecord
//   world/GorvData.h          the world root: 35 record pools, ids and
//                             lookups, the world lists, the world reset,
//                             rebuild and repair
//   world/GorvExpData.h       the experience tables beside the root
//   world/RelationIterators.h the records of one owner, found by walking a
//                             world list or a pool
//   world/WorldServices.h     game services the world calls that are not
//                             built yet (each marked pending)
//   world/WorldFiles.h        archive file paths, the fixed data
//   world/WorldHooks.h        what the world asks of the layers above: the
//                             map's unit manager, the AI, the presentation
//   world/RuleHooks.h         what the rules ask of the layers above: the
//                             blocking dialogs (headless policy) and the
//                             presentation sinks
//   archive/GRVArchive.h      reading fixed data, scenarios and saves and
//                             writing saves: framing, sections, result codes
//   archive/SaveHeader.h      the save header and the data-file header
//   world/WorldQueries.h      seasons, foothold distances, markers, the
//                             opening camera, new-game options, orders
//   world/ColorTables.h       force palettes, markers, UI and text colours
//                             and their gamma adjustment
//   world/ProposalTerms.h     proposal prices, trade amounts (the decision
//                             is CForceData::EvaluateProposalAcceptance)
//   world/WorldMaintenance.h  gem and area-holding turn steps, record links
//   archive/WorldData.h       the world state record and the world clock
//   archive/UnionData.h       references to a record of one of seven kinds
//   archive/FieldSerializers.h  lists, references, behaviour-tree state and
//                             indexed tables in archives
//   archive/GameDate.h        the game calendar
//   records/                  one header per record family (persons, forces,
//                             footholds, map, tables, orders, ...)
