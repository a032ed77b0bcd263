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
//   forces/FootholdTransfer.h  a foothold handed to a district or made
//                              ownerless, hex claims, re-basing units
//                              (the district review, hand-over and new seat
//                              are in DistrictReview.cpp)
//   forces/ForceElimination.h  elimination of a force, the end of the game,
//                              the coalition's success, removing marked units
//   map/HexGrid.h              hex ids, neighbours, distances, rings, ranges,
//                              lines, passability, move cost, free hexes,
//                              units and objects in range, garrison test
//   map/HexFire.h              fire attacks, backfire, ignition, immunity
//                              and the spreading of fires
//   map/HexCapture.h           a hex changing hands, the register of taken
//                              areas, area-changed marks, the hexes a step
//                              sweeps
//   map/MapRules.h             monthly rules (stand-in)
//   map/HexRouteSearch.h       the hex path search in three work buffers,
//                              routes through waypoints (and HexEntry.cpp:
//                              which hexes a unit may step onto)
//   armies/ArmyEvaluation.h    effect tables, base combat value, attack,
//                              defence, siege and movement ratings,
//                              formation tiers, departure limit
//   armies/Encirclement.h      the hex of a record (encirclement, hostiles
//                              around and available tactics are
//                              CArmyUnitData members)
//   armies/ArmyOrders.cpp      order targets, route advance, work-order and
//                              fire-attack readiness (CArmyUnitData members)
//   armies/HexRoutes.h         routes between hexes and between footholds
//   turn/HexMapData.h          the hex map data file, setting a person free,
//                              the current game state's flag test
//   turn/TurnRuleSteps.h       the turn rule steps (TurnRuleSteps.cpp) and
//                              the periodic army unit steps: links, leader
//                              personalities, occupation, status decay
//                              (ArmyUnitSteps.cpp)
//   map/HexOrders.h            fire duration, checked terrain, the army
//                              unit on a hex, foothold id by kind
//   forces/PendingMonthlyRules.h  residents' effects, monthly checks, the
//                              end of a declared target (stand-ins)
//   armies/PendingPersonalityConditions.h  personality conditions and
//                              enabling (stand-ins)
//   lists/RecordListSorts.h    the one stable sort of every rule order, the
//                              seeded shuffle, largest-value search,
//                              append-once, shared comparisons
//   battle/FixedPoolList.h     fixed-capacity pools of the battle step
//   battle/BattleWorkPools.h   the battle step's sources, pairs and tallies,
//                              the tactics and effect singletons, damage
//                              marks (attack arrows and tactics: stand-in)
//   battle/AttackResolution.h  the pairs' stages, the damage formula, the one
//                              operation that takes soldiers from a location,
//                              the morale loss roll, the annihilation queueing
//   battle/FootholdCapture.cpp the capture of a foothold and the enmity
//                              records it settles (CFootholdData and
//                              CForceData members)
//   map/MapObjects.h           map objects: building, damage, damage level,
//                              destruction, decay, demolition, purge
//   armies/ArmyUnitCreation.h  units made from departure and transport
//                              requests, special-force units and leaders,
//                              troops for new units
//   armies/ArmyUnitRemoval.h   the departure check, a unit leaving the world
//   battle/AttackPairing.h     occupants, attack ranges, target search, pair
//                              order, battle entry, lines and log entry
//   battle/ArmyUnitWorkLists.h the daily battle step and the next-hex batches
//   battle/ArmyUnitMorale.h    the morale setter and rout, engagement reach,
//                              the home-route check
//   battle/MoraleDrain.h       the morale drain steps
//   battle/Annihilation.h      annihilation of a unit, the defeated
//                              leader's wounds, death and capture
//   forces/ForceEnmity.h       enmity points and the coalition mark
//   orders/CmdAction*.h        the command action kinds and their registry;
//                              issuing them from requests (CmdActionIssue.h),
//                              their daily steps (CmdActionSteps.cpp,
//                              CmdActionSearch.cpp, CmdActionMissions.h) and
//                              the immediate commands (CmdActionRequests.h)
//   orders/PendingDiplomacyReply.h  the answer to a diplomacy between two
//                              computer forces (stand-in)
//   forces/PendingGovernorRevolt.h, battle/PendingArmyEncounter.h,
//   persons/PendingSearchMoney.h  what the command actions call of rules
//                              not built yet (stand-ins)
//   movement/ArmyMovement.h    the movement step: points, side-steps, gates,
//                              swaps, laying waste, fire on water
//   movement/ArmyRouteOrders.h the next route hex, the way home, standing
//                              down, holding, the special forces' target
//   movement/MarchEnd.h        merging into a foothold, ending an order,
//                              campaign targets, locking on
//   movement/Sortie.h          garrisoned units leaving their foothold
//   armies/ArmyUnitStatuses.h  status gauges of army units and footholds,
//                              condition modifiers (CArmyUnitData and
//                              CFootholdData members), order target at a hex
//   armies/ArmyComposition.h   the options of a proposed army unit, the
//                              automatic composition, supply cost and demand
//   map/FacilityBuilding.h     where facilities may be built, slots,
//                              spacing, requirements, construction amount
//   map/FacilityConstruction.h the construction steps, completion, effect
//                              range and targets of a facility
//   map/AreaHexChoice.h        the next hex of an area a unit takes
//   persons/PersonRelations.h  kinship, liking, cooperation and bond level,
//                              personality effects, person lists, clean-up
//                              of ties to the dead
//   persons/PersonService.h    placing and moving persons (leaving and
//                              joining are CPersonData members), governor
//                              choice (CFootholdData members)
//   persons/PendingPersonRules.h  the captured ruler, the district's
//                              speaker (stand-ins)
//   persons/PersonSeizure.h    sending a person home; seizing a city and
//                              moving home (CPersonData members)
//   persons/PersonLifecycle.h  appearance, illness, old age and the age
//                              limit
//   forces/ForceFates.h        new districts, independence, surrender,
//                              the event camera
//   forces/Coalition.h         force ranking and the forming of a
//                              coalition
//   forces/OfficerSeats.cpp    officer seats and groups, the strategist,
//                              alliance and friendship values, derived
//                              force values (CForceData members)
//   persons/PersonRules.h      compatibility gap
//   persons/PersonServices.h   seniority, rank and kin tests (calls
//                              recorded), merit; governor and move
//                              operations (stand-in)
//   persons/PersonLoyalty.h    base loyalty, leaving, following a leader,
//                              succession tests
//   persons/PersonExperience.h ability experience, its announcement, deeds
//   persons/CommandRolls.h     employment, person, treasure and amount
//                              search rolls
//   forces/ForceRank.h         force rank and kingdom (CForceData members:
//                              ChangeRank, ChooseKingdom, TryRankUp)
//   forces/CityEconomy.h       monthly city incomes and recruits, area
//                              work, force experience of records
//   forces/FootholdUpkeep.h    salaries, captives' keep, soldiers' food,
//                              army unit supply, the turn's expense pair
//   proposals/ProposalHandlers.h  the proposal handlers' table by kind,
//                              the results list of officer proposals
//   proposals/ProposalSupport.h   proposal record tests, the proposal log
//                              line, conscription and threat tests, the
//                              shuffles, random ranks and candidate orders
//   proposals/ProposalFlow.h   a turn's proposal generation, the proposal
//                              texts and the adoption (the domestic and
//                              military kinds are stand-ins so far)
