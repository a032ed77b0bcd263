#pragma once
// pending: the amount bonus of the transport and trade commands, which the
// command screens and the AI's transport limits share. The real rule raises
// the amount by the person's bonus terms (the policy and slot effects of his
// force and of himself) before the cap; the stand-in gives no bonus.

class CFootholdData;
class CPersonData;

// The amount a, raised by the person's bonus terms with the factor b and
// capped at c: c when the person is not valid, 0 when the foothold is not
// valid. pending: stand-in: min(a, c) for a valid person (no bonus terms).
int ApplyPersonAmountBonus(const CFootholdData* pFoothold, const CPersonData* pPerson, int nAmount,
                           int nFactor, int nCap);
