#pragma once
// An advisor's proposal to the player.
//
// Minimal form: type code, validity and an empty stored layout; the fields,
// the stored layout and the Clear that drops a proposal's unstored state come
// with the proposal record's own work.

#include "game/data/records/RecordBase.h"

class CProposalData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Proposal; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
};
