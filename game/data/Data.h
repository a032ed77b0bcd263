#pragma once
// game/data: the world data model and its archive.
//
//   world/GameData.h          the record base, record kinds and IsValidRecord
//   world/GorvData.h          the world root: 35 record pools, ids and
//                             lookups, the world lists, the world reset
//   world/GorvExpData.h       the experience tables beside the root
//   world/WorldServices.h     game services the world calls that are not
//                             built yet (each marked pending)
//   world/WorldQueries.h      seasons, foothold distances, markers, the
//                             opening camera, new-game options, orders, music
//   world/ColorTables.h       force palettes, markers, UI and text colours
//                             and their gamma adjustment
//   world/ProposalTerms.h     proposal prices, trade amounts (the decision
//                             is CForceData::EvaluateProposalAcceptance)
//   world/WorldMaintenance.h  gem and area-holding turn steps, record links,
//                             the return to the strategy map
//   archive/WorldData.h       the world state record and the world clock
//   archive/UnionData.h       references to a record of one of seven kinds
//   archive/FieldSerializers.h  lists, references, behaviour-tree state and
//                             indexed tables in archives
//   archive/GameDate.h        the game calendar
//   records/                  one header per record family (persons, forces,
//                             footholds, map, tables, orders, ...)
