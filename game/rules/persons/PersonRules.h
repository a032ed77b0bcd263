#pragma once
// The compatibility of two persons (the ties between persons are
// PersonRelations.h).

class CPersonData;

// The cyclic distance of two persons' compatibility values on a circle of
// 150 (at most 75); 0 when either is not valid.
int GetCompatibilityGap(const CPersonData* pA, const CPersonData* pB);
