#pragma once
// pending: the scenario's coalition flag, a rule of the death and succession
// of rulers. The real rule sets bit 4 of the world's scenario flags when a
// coalition succeeds against a force of the scenario's rulers while the
// scenario's flags and dates allow it. Stand-in: nothing is set.
void CheckScenarioCoalitionFlag();
