#pragma once
// game/ai: the behaviour-tree AI, as far as it is built.
//
//   BehaviorTreeInstance.h  the runtime state of a tree instance (stand-in)
//   AiFootholdPass.h        the AI values the foothold pass keeps (stand-in)
//   nodes/AiNodeServices.h  what the world data reads of the node library
