#pragma once
// What the handlers of the proposal kinds share: record look-ups by the ids
// a proposal stores (an id out of range gives the none record or null), the
// hexes of targets, and the report and game-log line of an execution.

#include "game/rules/proposals/ProposalHandlers.h"

#include <cstdint>

class CAreaData;
class CCityData;
class CFootholdData;
class CForceData;
class CPersonData;

namespace proposal_kind_support {

inline constexpr int kLogTextBytes = 1024;

CAreaData* AreaById(int nAreaId);
CFootholdData* FootholdById(int nFootholdId);
// The person carrying the id (null when nobody does); ids above 6000 name
// person 0.
CPersonData* PersonById(int nPersonId);
CForceData* ForceById(int nForceId);
CFootholdData* HomeFootholdOf(const CPersonData& person);
// The city with the id (null for an id outside 0..51).
CCityData* CityById(int nCityId);
// The city that owns the person's home foothold (null without one).
CCityData* HomeCityOf(const CPersonData& person);
// The proposer of a record (null when nobody carries his id).
CPersonData* ProposerOf(const CProposalData& record);
// Hex ids of targets; 48400 for none.
int HexOfArea(const CAreaData* pArea);
int HexOfFoothold(const CFootholdData* pFoothold);
// The foothold is a city (foothold ids 1..51), not a gate.
bool IsCityFoothold(const CFootholdData& foothold);
// The formatted game message with the parameters as they stand; the empty
// text without the message tables.
const char* MessageText(std::uint32_t nMessageId);
// The message parameters cleared and person 0 set to the proposer.
void SetLogPersons(const CProposalData& record);
// The game message formatted into a 1024-byte text and written as the
// proposal's game-log line at its target hex.
void WriteLog(const CProposalHandler& handler, const CProposalData& record, std::uint32_t nMessageId);
// The officer message dialog spoken by the person with the message.
void ShowOfficerMessage(int nPersonId, std::uint32_t nMessageId);

// An event picture shown over the map while the report dialog is open.
class CEventPictureScope {
public:
    explicit CEventPictureScope(int nPicture);
    ~CEventPictureScope();
    CEventPictureScope(const CEventPictureScope&) = delete;
    CEventPictureScope& operator=(const CEventPictureScope&) = delete;
};

} // namespace proposal_kind_support
