#pragma once
// pending: the automatic answer to a diplomacy mission between two forces
// the player does not lead; the reply screens' rule reads the mission's
// kind, targets, gift item, gold, food and extra byte and applies the
// answer (alliance, relation, gifts handed over). Stand-in: the target
// force decides through its proposal acceptance rule
// (CForceData::EvaluateProposalAcceptance) and nothing further changes.

class CCmdActionDiplomacy;

// Whether the target force accepts the mission's proposal.
bool ResolveDiplomacyAutomatically(const CCmdActionDiplomacy& action);
