#pragma once
// pending: the AI manager's foothold pass. It writes each foothold's AI
// soldier target, AI values C to E and its two AI references through
// CFootholdData::SetAiSoldierTarget, SetAiValues, SetAiTarget and
// SetAiReference, and reads them back through the matching getters. Nothing
// here calls them yet.
