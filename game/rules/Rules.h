#pragma once
// game/rules: the game rules, as far as they are built.
//
//   forces/ForceRules.h        policy levels and values, force limit,
//                              formation policy bonus
//   forces/FootholdValues.h    city caps, command costs, development,
//                              public order, occupation, exchange, training,
//                              troops, repairs, damage level, district score
//   forces/ForceRelations.h    hostility, friendship, relation levels, the
//                              coalition, force colours, hex target kinds
//                              (with the CForceData relation members)
//   forces/ForceRelationChange.h  ChangeForceRelation and its messages
//   forces/ForceServices.h     commander slots (stand-in)
//   map/HexGrid.h              hex ids, neighbours, distances, rings, ranges,
//                              lines, passability, move cost, free hexes,
//                              units and objects in range, garrison test
//   map/HexCapture.h           a hex changing hands, the register of taken
//                              areas, area-changed marks
//   map/MapRules.h             routes, monthly rules (stand-in)
//   turn/HexMapData.h          the hex map data file, setting a person free,
//                              the current game state's flag test
//   lists/RecordListSorts.h    the one stable sort of every rule order, the
//                              seeded shuffle, largest-value search,
//                              append-once, shared comparisons
//   battle/ArmyUnitReach.cpp   the army units' home-route check (stand-in)
//   orders/OrderBook.h         the world's book of command actions (stand-in)
//   persons/PersonRelations.h  kinship, liking, cooperation and bond level,
//                              personality effects, person lists, clean-up
//                              of ties to the dead
//   persons/PersonRules.h      compatibility gap
//   persons/PersonServices.h   seniority, rank and kin tests (calls
//                              recorded), merit; governor and move
//                              operations (stand-in)
//   persons/PersonLoyalty.h    base loyalty, leaving, following a leader,
//                              succession tests
//   persons/PersonExperience.h ability experience, its announcement, deeds
