#pragma once
// pending: the district value rule. The real rule makes every district of
// every force recompute its value, capped by a rule parameter and clamped
// to 0..200; the game start and a turn step run it. Until it is built the
// districts keep the values they have, which changes the force ranking that
// follows it.
void RecalcDistrictValues();
