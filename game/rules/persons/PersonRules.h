#pragma once
// pending: the rules for persons, footholds and forces that read the person
// record, in the form the world data needs until that subsystem is built.

class CPersonData;

// The cyclic distance of two persons' compatibility values on a circle of
// 150 (at most 75); 0 when either is not valid.
int GetCompatibilityGap(const CPersonData* pA, const CPersonData* pB);
