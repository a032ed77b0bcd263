#pragma once
// The map: hexes, areas, terrains, map objects, facilities and the
// neighbour interpolation entries.
//
// Minimal form: the fields the foothold, person and reference operations
// read (a hex's terrain, area and owner; an area's name, cities and centre
// hex; a terrain's name; a map object's hex and facility), validity, reset
// and empty stored layouts. The other fields, operations and stored layouts
// come with these records' own work.

#include "game/data/records/RecordBase.h"

#include <array>
#include <cstdint>
#include <string_view>

class CHexData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Hex; }
    // Every hex is a usable hex, hex 0 (the top-left corner) included.
    bool IsValid() const override { return true; }
    int GetId() const;
    void Reset();

    int GetTerrainId() const { return m_nTerrainId; }
    void SetTerrainId(int nId);
    int GetAreaId() const { return m_nAreaId; }
    void SetAreaId(int nId);
    int GetForceId() const { return m_nForceId; }
    // Stores the owner clamped to 0..51.
    void SetForceId(int nForceId);

private:
    std::uint8_t m_nTerrainId = 0;
    std::uint16_t m_nAreaId = 0;
    std::uint8_t m_nForceId = 0;
};

class CAreaData : public CBasicRecord {
public:
    CAreaData() { Reset(); }
    DataTypeCode GetDataType() const override { return DataTypeCode::Area; }
    // An area belongs to a city by the fixed data; one without is not in use.
    bool IsValid() const override;
    int GetId() const;
    void Reset();

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    int GetHomeCity() const { return m_nHomeCity; }
    void SetHomeCity(int nCityId);
    // The city the area belongs to now (0..51).
    int GetCityId() const { return m_nCityId; }
    void SetCityId(int nCityId);
    int GetCentreHexId() const { return m_nCentreHex; }
    void SetCentreHex(int nHexId);
    // Force id of the centre hex (ids above 48399 read hex 0).
    int GetForceId() const;

private:
    TextField<9> m_szName{};
    std::uint8_t m_nHomeCity = 0;
    std::uint8_t m_nCityId = 0;
    std::uint16_t m_nCentreHex = 0;
};

class CTerrainData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Terrain; }
    // Every terrain counts, terrain 0 included.
    bool IsValid() const override { return true; }
    void Reset() { m_szName = {}; }

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }

private:
    TextField<5> m_szName{};
};

class CObjectData : public CBasicRecord {
public:
    CObjectData() { Reset(); }
    DataTypeCode GetDataType() const override { return DataTypeCode::Object; }
    // Standing on the map: not object 0, on a hex, and of some facility.
    bool IsValid() const override;
    int GetId() const;
    void Reset();

    int GetHexId() const { return m_nHex; }
    void SetHexId(int nHexId);
    int GetFacilityId() const { return m_nFacilityId; }
    void SetFacilityId(int nId);

private:
    std::uint16_t m_nHex = 0;
    std::uint8_t m_nFacilityId = 0;
};

class CFacilityData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Facility; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
    void Reset() {}
};

class CNeighborInterpData : public CBasicRecord {
public:
    CNeighborInterpData() { m_hexes.fill(record_ids::kNoHex); }
    DataTypeCode GetDataType() const override { return DataTypeCode::NeighborInterp; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;

private:
    // From hex, to hex and the five hexes in between.
    std::array<std::uint16_t, 7> m_hexes{};
};
