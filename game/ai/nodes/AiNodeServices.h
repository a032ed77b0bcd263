#pragma once
// pending: the services of the AI node library that the world data reads,
// in the form the world data needs until the node library is built.

class CItemData;
class CPersonData;

// The person named by the item's holder word (above 6000: person 0); null
// without a world.
CPersonData* GetPersonAtWord48(const CItemData& item);
