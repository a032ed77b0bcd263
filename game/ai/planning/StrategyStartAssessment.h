#pragma once
// What the AI refreshes at the start of every strategy phase, before any
// force takes its turn, for its trees and nodes to read all phase long:
// each foothold's two growth margins, each regular force's city's
// strongest hostile neighbour that outclasses it with the front area on
// that neighbour's approach, and each force's front, rear and inner
// foothold lists (CForceData::GetFootholdList 0, 1 and 2). Runs on the
// strategy state's thread before the phase's AI turns; the route search
// uses work buffer 2.

class CForceData;

// Writes every foothold's growth margins (cities from their city's turn
// and month estimates, gates from their area's gain estimates), and every
// city of a force 1..37 its threatening foothold (the hostile neighbour
// with the greatest potential strength above its own, the earlier of
// equals; null when none) and front area (the first area of the city's
// force on the hex route from the threat to the city; null without one).
void AssessFootholds();

// Rebuilds every force's front, rear and inner foothold lists: a foothold
// is a front foothold when a neighbour belongs to another force that is
// none or towards which the force's relation, raised by its ruler's
// tendency 1 per cent of 150, is at most 70; the others are rear
// footholds; with more than two footholds, a rear foothold whose
// neighbours and their neighbours are all the force's own is inner too.
void ClassifyForceFootholds();

// The relation value of the force towards another force id as the front
// test reads it: r + 150 x r x m / 10000, r the relation byte (0 for an id
// above 51), m the ruler's tendency 1.
int GetFrontRelationValue(const CForceData& force, int nOtherForceId);
