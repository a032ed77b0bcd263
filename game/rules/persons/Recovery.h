#pragma once
// Two periodic recoveries: wounded soldiers of footholds left in peace
// return to service (every third day), and persons regain stamina up to
// the limit their wounds allow (every turn). The member operations are
// declared with their records (CFootholdData::CanRecoverWounded and
// RecoverWounded, CPersonData::RecoverStamina).

class CPersonData;

// The base rate of the wounded who return, by the wounded recovery option:
// 10 for 0 and 1, 15 for 2, 0 for anything else.
int GetWoundedRecoveryBaseRate(int nOption);
// The game's wounded recovery option.
// pending: the option's number among the environment's game options is not
// mapped yet; the rules read the value set here (0 at start, the normal
// rate), which the options screen will set from the environment.
int GetWoundedRecoveryOption();
void SetWoundedRecoveryOption(int nOption);

// The highest stamina a wound state allows: 100 healthy, 80 light, 50
// heavy, 30 critical (and 30 for any larger state).
int GetStaminaCap(int nWoundState);
// Stamina regained per turn: effective ability 1 / 3 in 5..30.
int GetStaminaRate(const CPersonData& person);

// Progress sub-step 16: every foothold whose wounded may return gets them.
void RunWoundedRecoveryStep();
// Turn step 26: every valid person below 100 stamina recovers; true.
bool RunStaminaRecoveryStep();
