#pragma once
// Districts (a force's administrative units), states and regions (the fixed
// geographic division of the map: a city lies in a state, a state in a
// region).

#include "game/data/records/RecordBase.h"

#include <array>
#include <cstdint>
#include <string_view>

class CDistrictArmyUnitIterator;
class CDistrictCityIterator;
class CDistrictCmdActionIterator;
class CDistrictFootholdIterator;
class CDistrictPersonIterator;
class CDistrictTroopsIterator;
template <class TIterator> class CRelationRange;

class CFootholdData;
class CForceData;
class CPersonData;

class CDistrictData : public CBasicRecord {
public:
    // The begin and end of the walk over what this record owns (see
    // RelationIterators.h).
    void BeginArmyUnits(CDistrictArmyUnitIterator& iterator) const;
    void EndArmyUnits(CDistrictArmyUnitIterator& iterator) const;
    void BeginCities(CDistrictCityIterator& iterator) const;
    void EndCities(CDistrictCityIterator& iterator) const;
    void BeginFootholds(CDistrictFootholdIterator& iterator) const;
    void EndFootholds(CDistrictFootholdIterator& iterator) const;
    void BeginPersons(CDistrictPersonIterator& iterator, int nFilterValue = 0) const;
    void EndPersons(CDistrictPersonIterator& iterator, int nFilterValue = 0) const;
    void BeginTroops(CDistrictTroopsIterator& iterator) const;
    void EndTroops(CDistrictTroopsIterator& iterator) const;
    void BeginCmdActions(CDistrictCmdActionIterator& iterator) const;
    void EndCmdActions(CDistrictCmdActionIterator& iterator) const;
    CRelationRange<CDistrictPersonIterator> GetPersonRange(int nFilterValue = 0) const;

    static constexpr int kMaxPoints = 200;
    static constexpr std::uint32_t kResetMask = 0x7FFFFFFF;

    CDistrictData() { Reset(); }
    DataTypeCode GetDataType() const override { return DataTypeCode::District; }
    // In use: not district 0, with a force, a kind and a head.
    bool IsValid() const override;
    // The colour of the district's markers: the marker colour of its order
    // (the kind, 1..8), adjusted; the "no force" colour for a district not
    // in use (game/rules/map/ScreenOperations.cpp).
    std::uint32_t GetDistrictMarkerColor() const;
    // The stock of every city of the district, summed.
    int SumCityStocks() const;
    bool SerializeState(ArchiveStream& stream) override;
    // A district not in use after a load gets its reset values.
    void AfterLoad() override;
    int GetId() const;
    void Reset();

    int GetForceId() const { return m_nForceId; }
    // The district's score 0..200 by which the forces are ranked
    // (game/rules/forces/FootholdValues.cpp).
    int ComputeScore() const;
    void SetForceId(int nForceId);
    // 0 not in use, 1 the force's main district, other values ordinary.
    int GetKind() const { return m_nKind; }
    void SetKind(int nKind);
    int GetHead() const { return m_nHead; }
    // How many departures the district may hold: twice its head's effective
    // ability 3, within 50..200 (game/rules/armies).
    int ComputeDepartureLimit() const;
    void SetHead(int nPersonId);
    int GetPoints() const { return m_nPoints; }
    void SetPoints(int nPoints);
    // Bytes A to D are named by letter until a rule shows what they mean;
    // no rule reads them yet.
    int GetByteA(int nIndex) const;
    void SetByteA(int nIndex, int nValue);
    // The second of the A bytes, sign-extended.
    int GetSignedByteValue() const { return static_cast<std::int8_t>(m_bytesA[1]); }
    // The first A byte is the district's purpose, signed; the district's
    // purpose node writes it and the district's conditions read it.
    int GetPurpose() const { return static_cast<std::int8_t>(m_bytesA[0]); }
    void SetPurpose(int nPurpose) { m_bytesA[0] = static_cast<std::uint8_t>(static_cast<std::int8_t>(nPurpose)); }
    // The instructions the player gives a district on the district setup
    // screens, which the district's tree follows: an 8-bit switch byte and
    // a 32-bit switch word of the AI switches (a reset sets every bit of the
    // byte and bits 0..30 of the word), a setting byte (0..5, 1 after a
    // reset) and three mode bytes (0..2, 0 after a reset). Working state:
    // the setup screens that keep them are not built yet.
    int GetAISwitchByte() const { return m_nAISwitchByte; }
    std::uint32_t GetAISwitchWord() const { return m_nAISwitchWord; }
    void SetAISwitches(int nByte, std::uint32_t nWord)
    {
        m_nAISwitchByte = static_cast<std::uint8_t>(nByte);
        m_nAISwitchWord = nWord;
    }
    int GetAISetting() const { return m_nAISetting; }
    void SetAISetting(int nSetting) { m_nAISetting = static_cast<std::uint8_t>(nSetting); }
    // Mode byte 0 the first, 1 the second, 2 the third; 0 for another index.
    int GetAIMode(int nIndex) const
    {
        return nIndex >= 0 && nIndex < 3 ? m_aiModes[static_cast<std::size_t>(nIndex)] : 0;
    }
    void SetAIMode(int nIndex, int nMode)
    {
        if (nIndex >= 0 && nIndex < 3) m_aiModes[static_cast<std::size_t>(nIndex)] = static_cast<std::uint8_t>(nMode);
    }
    // The points byte read as the departures left to the district (0 blocks
    // every departure).
    int GetDepartureCount() const { return m_nPoints; }
    // The district's target: bytes A 4 to 6 are the completion byte, the
    // target id and the target kind (2 a foothold id, 5 a city, 6 a gate
    // number 1..10, 7 a force, 8 a district; 255 none).
    static constexpr int kNoTarget = 255;
    int GetTargetKind() const { return m_bytesA[6]; }
    int GetTargetId() const { return m_bytesA[5]; }
    int GetTargetDone() const { return m_bytesA[4]; }
    void SetTarget(int nKind, int nId);
    // The target was reached or lost: the completion word becomes 1 (one
    // 16-bit store, which also clears the target id) and the kind 255.
    void CompleteTarget();
    // The target names the foothold (kind 2 its id, kind 5 a city id 1..51,
    // kind 6 a gate number 1..10 + 51).
    bool TargetsFoothold(int nFootholdId) const;
    std::uint32_t GetMask() const { return m_nMask; }
    void SetMask(std::uint32_t nMask) { m_nMask = nMask; }
    // The mask read as the facilities the district may build: bit n for
    // facility n (all 31 bits for a new district).
    std::uint32_t GetFacilityPermissionMask() const { return m_nMask; }
    int GetByteB() const { return m_nByteB; }
    // The development focus the AI's area development follows (2, 3 and 4
    // name an area value; anything else none). pending: which stored byte
    // holds the focus is not settled; byte B stands for it until the
    // district setup screens write it.
    int GetDevelopmentFocus() const { return m_nByteB; }
    void SetDevelopmentFocus(int nFocus) { m_nByteB = static_cast<std::uint8_t>(nFocus); }
    int GetByteC() const { return m_nByteC; }
    int GetByteD() const { return m_nByteD; }
    // The district's delegation target, a kind (byte C: 2 a foothold, 7 a
    // force, 8 a district) and an id (byte D).
    int GetDelegationTargetKind() const { return m_nByteC; }
    int GetDelegationTargetId() const { return m_nByteD; }
    void SetDelegationTarget(int nKind, int nId)
    {
        m_nByteC = static_cast<std::uint8_t>(nKind);
        m_nByteD = static_cast<std::uint8_t>(nId);
    }
    // The AI's restart flag: a tree that sets it asks for another run of
    // the agent's decision in the same turn step. Working state, not stored.
    bool GetRestartFlag() const { return m_bRestartFlag; }
    void SetRestartFlag(bool bOn) { m_bRestartFlag = bOn; }

    // The district review after persons or footholds changed
    // (game/rules/forces/DistrictReview.cpp): a force left without a city
    // or a person is eliminated (by the destroyer force, which may be
    // null); a district with cities and persons gets a fitting head and
    // fresh governors; an emptied one is handed over to another district
    // of its force. Reviews a district that is valid, or (with nForceFlag)
    // one that is still active. 1 when reviewed, 0 when nothing was done.
    int Reorganize(CForceData* pDestroyer, int nForceFlag);
    // Hands the district's persons and cities over to the target (null:
    // district 0, which leaves the cities ownerless) and resets the
    // district. With bKeep a head who governs keeps his status and his
    // home foothold its governor. Always 0.
    int HandOverTo(CDistrictData* pTarget, bool bKeep);

    // Not district 0, with a force and a kind.
    bool IsActive() const;
    bool IsHeadRuler() const;
    bool IsPlayerDistrict() const;
    bool IsPlayerRulerDistrict() const;
    // The head's home foothold (the head's validity is not tested).
    CFootholdData* GetSeatFoothold() const;
    // Person record of the head (ids above 6000: person 0).
    CPersonData* GetLeaderPerson() const;
    // The head's names with title; empty when the head is not valid.
    const char* GetLeaderNameWithTitle() const;
    // The head's name with title and the icon of the district kind.
    const char* GetLabel() const;
    // Persons (filter 0) and cities of the district.
    int CountPersons() const;
    int CountCities() const;

private:
    std::uint8_t m_nForceId = 0;
    std::uint8_t m_nKind = 0;
    std::uint16_t m_nHead = 0;
    std::uint8_t m_nPoints = 0;
    std::array<std::uint8_t, 7> m_bytesA{};
    std::uint32_t m_nMask = 0;
    std::uint8_t m_nByteB = 0;
    std::uint8_t m_nByteC = 0;
    std::uint8_t m_nByteD = 0;
    bool m_bRestartFlag = false; // working state of the AI, not stored
    // The district setup instructions (working state, not stored).
    std::uint8_t m_nAISwitchByte = 0xFF;
    std::uint32_t m_nAISwitchWord = kResetMask;
    std::uint8_t m_nAISetting = 1;
    std::array<std::uint8_t, 3> m_aiModes{};
};

class CStateData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::State; }
    bool IsValid() const override { return GetId() != 0; }
    bool SerializeState(ArchiveStream& stream) override;
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset() { *this = CStateData(); }

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    std::string_view GetReading() const { return FieldText(m_szReading); }
    void SetReading(std::string_view text) { SetFieldText(m_szReading, text); }
    int GetStateByte(int nIndex) const;
    int GetRegionId() const { return m_nRegionId; }
    // Stores the region clamped to 0..11.
    void SetRegionId(int nRegionId);
    int GetStateValue() const { return m_nStateValue; }
    void SetStateValue(int nValue) { m_nStateValue = static_cast<std::uint8_t>(nValue); }

private:
    TextField<9> m_szName{};
    TextField<13> m_szReading{};
    std::array<std::uint8_t, 5> m_stateBytes{};
    std::uint8_t m_nRegionId = 0;
    std::uint8_t m_nStateValue = 0;
};

class CRegionData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Region; }
    bool IsValid() const override { return GetId() != 0; }
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset() { *this = CRegionData(); }

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    std::string_view GetReading() const { return FieldText(m_szReading); }
    void SetReading(std::string_view text) { SetFieldText(m_szReading, text); }

private:
    TextField<5> m_szName{};
    TextField<13> m_szReading{};
};
