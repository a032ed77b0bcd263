#pragma once
// pending: the removal of the army units marked for annihilation. The real
// rule (with the elimination rules of forces) takes each unit of the
// world's marked list out of the world through the army unit dissolution
// rule (map layouts, caution records, troops lists) and empties the list.

// pending: stand-in: leaves the marked units on their list, where the game
// flow's drain of the annihilation queue finds them.
void RemoveMarkedArmyUnits();
