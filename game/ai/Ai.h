#pragma once
// game/ai: the behaviour-tree AI, as far as it is built.
//
//   AiManager.h             what the world data tells the AI manager (stand-in)
//   BehaviorTreeInstance.h  the runtime state of a tree instance (stand-in)
//   AiFootholdPass.h        the AI values the foothold pass keeps (stand-in)
//   nodes/AiNodeServices.h  what the world data reads of the node library
