#pragma once
// Footholds: the cities and gates a force holds. Every foothold has a
// system-wide foothold id (cities 1..51, gates 52..61), which is also the id
// of the map object that gives it its hex.
//
// Minimal form: the foothold id, name and district, the hex through the map
// object, the district and force operations, validity and reset; the
// economy, the remaining virtual operations and the stored layouts come with
// the foothold records' own work.

#include "game/data/records/RecordBase.h"

#include <cstdint>
#include <string_view>

class CAreaData;
class CCityData;
class CDistrictData;
class CForceData;
class CHexData;
class CObjectData;

class CFootholdData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Foothold; }

    // The district of the foothold (a gate derives it; see CGateData).
    virtual int GetDistrictId() const { return m_nDistrictId; }
    // District record of GetDistrictId (above 51: district 0).
    CDistrictData* GetDistrict() const;
    // Stores the district id clamped to 0..51 (cities only; gates ignore it).
    virtual void SetDistrictId(int nDistrictId);
    // The id of the force that holds the foothold, 0 when none.
    virtual int GetForceId() const = 0;
    // Returns the foothold to its defaults.
    virtual void Reset();

    int GetFootholdId() const { return m_nFootholdId; }
    void SetFootholdId(int nId);
    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }

    // The map object whose id is the foothold id (above 3000: object 0).
    CObjectData* GetObject() const;
    // Hex record of the map object; hex 0 when the object is not valid or
    // its hex id lies beyond the map.
    CHexData* GetHex() const;
    // Hex id of the map object; 48400 when the object is not valid.
    int GetHexId() const;
    // The area of the foothold's hex (above 500: area 0).
    CAreaData* GetArea() const;
    // The city that owns the area of the foothold's hex; city 0 when that
    // area is not valid.
    CCityData* GetCity() const;

protected:
    CFootholdData() = default;
    // True when the map object of the foothold id is valid.
    bool HasValidObject() const;

    std::uint8_t m_nDistrictId = 0;

private:
    TextField<7> m_szName{};
    std::uint16_t m_nFootholdId = 0;
};

class CCityData : public CFootholdData {
public:
    CCityData() = default;
    DataTypeCode GetDataType() const override { return DataTypeCode::City; }
    bool IsValid() const override { return GetId() != 0 && HasValidObject(); }
    // The force of the city's district when that district is in use.
    int GetForceId() const override;
    int GetId() const;
};

class CGateData : public CFootholdData {
public:
    CGateData() = default;
    DataTypeCode GetDataType() const override { return DataTypeCode::Gate; }
    bool IsValid() const override { return GetId() != 0 && HasValidObject(); }
    // The district of the gate's city, when it belongs to the gate's force.
    int GetDistrictId() const override;
    void SetDistrictId(int) override {}
    // The force that owns the centre hex of the area the gate stands in.
    int GetForceId() const override;
    int GetId() const;
};
