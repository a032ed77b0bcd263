#pragma once
// pending: the AI's record evaluations over footholds, in the least form
// the AI planning needs until they are built. The real transport balance
// is b x (a x (e + s) / 100) - c x g - h - t: e the foothold's person score
// (a city adds the person scores of the footholds on its terrain-17
// areas), s and t the soldiers and second stock of the transports on their
// way to it, g its monthly second-stock balance / 3, h the second stock of
// its city; 0 for an id above 61. Stand-in: b x (a x soldiers / 100) - h
// (no person score, transports or monthly balance).

#include <cstdint>

class CFootholdData;

std::int32_t ComputeTransportBalance(const CFootholdData& foothold, int nA, int nB, int nC);
