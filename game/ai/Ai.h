#pragma once
// game/ai: the behaviour-tree AI, as far as it is built.
//
//   AiManager.h             the AI manager: registrations, blackboards of
//                           the agents, the AI chain, the route-cost cache
//   BehaviorTreeInstance.h  the troops' own tree instances and their state
//   AgentAccessors.h        the agent's records and the blackboard
//                           conversions to district, force and hex
//   PointerTranslator.h     the blackboard pointer translator
//   bt/                     the behaviour-tree core (namespace vexa):
//     FixedSizeAllocator.h      the pool every object of the core comes from
//     BehaviorTreeSystem.h      the system singleton, allocation entry points
//                               and CBehaviorTreeObject
//     BehaviorBlackboard.h      the per-instance key/value store
//     BehaviorTreeStatus.h      the status values
//     BehaviorTreeRuntimeData.h the per-instance node state and its saved form
//     BehaviorTreeNode.h        node bases and the root
//     BehaviorTreeEngineNodes.h the other twelve engine node kinds
//     BehaviorTreeInstance.h    instances, the resume stack and the trace
//     BehaviorTreeManager.h     definition containers, tree families, the
//                               manager base of the node factories
//   AiFootholdPass.h        the AI values the foothold pass keeps (stand-in)
//   nodes/AiNodeServices.h  what the world data reads of the node library
//   nodes/QuarlLeafNode.h   the base of the game's leaf nodes
//   nodes/QuarlBehaviorTreeManager.h  the game's manager and node factory
//   nodes/CallScriptNode.h  the script-call node
//   nodes/LoopListElementNode.h  the list-loop composite
//   script/AiScript.h       the AI script: loader, evaluator, argument cells
//   AiStartup.h             AI start-up and shutdown, the game's tree
//                           settings
//   AgentBlackboard.h       an agent's blackboard set-up and release
//   lists/HeapList.h        the typed record lists of the blackboard, their
//                           registry and the get-or-create rule
//   nodes/ParameterLeafNode.h  the game leaf with fixed parameter words
//   nodes/List*.h           the list nodes: add, remove, clear, index, sort,
//                           extract, facility candidates
//   nodes/Variable*.h       the variable nodes and their arithmetic
//   nodes/InfoReaderSupport.h  what the info readers share: results, output
//                           lists, the acting leader's bonus
//   nodes/ForcePersonInfoNodes.h, PlaceInfoNodes.h, ArmyInfoNodes.h
//                           the info readers of forces, persons, places,
//                           armies, troops, caution entries and lists
//   nodes/MiscNodes.h       loop break, fixed result, log, evaluation values,
//                           the translator's pointer reads
//   planning/AreaRouteSearch.h, AreaRouteCost.h  the area route search, its
//                           route cost and last route, the path enumeration
//   planning/AreaSiteFunctions.h  area orders, the next area to occupy,
//                           danger classes, candidate area routes, facility
//                           build hexes
//   planning/DistrictOperations.h  foothold safety, hex route existence,
//                           foothold groups, search areas, departure tactics
//   planning/AiEvaluations.h  offer scores, area development, directives,
//                           potential strength, formation ratings
//   planning/StrategyStartAssessment.h  growth margins, threats, front, rear
//                           and inner footholds
//   planning/CutOffTests.h  cut-off tests, march simulation, cut logistics
