#pragma once
// The free functions of the person service: placing a person at a foothold
// and moving a group of persons to one (the operations on one person are
// CPersonData members, see PersonData.h; their rules are in
// PersonService.cpp).

#include "engine/platform/memory/PtrList.h"

class CFootholdData;
class CPersonData;

// The person becomes an officer of the foothold's district, at home and
// standing there (a gate by its gate number), entering service this year
// with his base loyalty towards the foothold's force and the plain
// officer's post; he joins the world's person list. Always 1.
int PlacePersonAtFoothold(CPersonData* pPerson, CFootholdData* pFoothold);

// The food a person can trade at a market in one deal: (ability 2 + ability
// 3, with bonuses) x 100; 0 for a person who is not valid.
int ComputePersonTradeAmount(const CPersonData* pPerson);

// The move itself (MovePersonsToFoothold in PersonServices.h tells the
// observer and calls it): by seniority, each person loses the posts the move
// ends, takes the foothold's district (a ruler brings the foothold into his
// main district instead), leaves the player's first assigned slot naming
// him, and gets the foothold as home; a free person stands in its area,
// anybody else in it. Then the foothold and every foothold left behind get
// their governor chosen and their district reviewed. 0 for an empty list.
int MovePersonsToFootholdImpl(const qlib::ptr_list<CPersonData*>& persons, int nFootholdId);
