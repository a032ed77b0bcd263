#pragma once
// game/rules: the game rules, as far as they are built.
//
//   forces/ForceRules.h        force stock limit, policy count values and
//                              display colours (stand-in)
//   orders/OrderBook.h         the world's book of command actions (stand-in)
//   persons/PersonRelations.h  person tests and values of the army and
//                              success-rate rules (stand-in)
//   persons/PersonRules.h      person rules (stand-in)
//   persons/PersonServices.h   relation and kin tests, merit, governor and
//                              move operations (stand-in, calls recorded)
//   forces/ForceServices.h     relation levels, soldiers, borders, commander
//                              slots (stand-in)
//   map/MapRules.h             foothold caps, force limit, hex rings, routes,
//                              monthly and damage rules (stand-in)
