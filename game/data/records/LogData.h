#pragma once
// One entry of the game log ring.
//
// Minimal form: type code and validity; the fields and the stored layout come
// with the game log's own work.

#include "game/data/records/RecordBase.h"

class CLogData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Log; }
    // Every log entry counts, entry 0 included.
    bool IsValid() const override { return true; }
    void Reset() {}
};
