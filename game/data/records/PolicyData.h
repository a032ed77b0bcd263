#pragma once
// Policies, policy effects, kingdoms, battle tactics and army formations:
// fixed tables read from the fixed-data archive and never stored in saves.
// The rules read them through ids held by persons, forces and army units.
// Every field is 0 after construction and after a reset; record 0 of each
// pool is the none record and is never valid.

#include "game/data/records/RecordBase.h"

#include <array>
#include <cstdint>
#include <string_view>

class CPolicyData : public CBasicRecord {
public:
    static constexpr int kEffectSlots = 8;
    static constexpr int kMaxEffectId = 100;

    DataTypeCode GetDataType() const override { return DataTypeCode::Policy; }
    bool IsValid() const override { return GetId() != 0; }
    // name 11, text B 31, description 63, effects 8, icon value (byte A),
    // flags (byte B), value (2): 117 bytes.
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset();

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    std::string_view GetTextB() const { return FieldText(m_szTextB); }
    std::string_view GetDescription() const { return FieldText(m_szDescription); }
    void SetDescription(std::string_view text) { SetFieldText(m_szDescription, text); }

    // Effect slot n (0..7): a policy effect id 1..100, packed from the first
    // slot; a value outside 1..100 ends the list. 0 for another n.
    int GetEffect(int n) const;
    void SetEffect(int n, int nEffectId);
    // The number of effect slots before the first one outside 1..100.
    int CountEffects() const;

    // Byte A: the policy value that selects the policy's icon.
    int GetIconValue() const { return m_nIconValue; }
    void SetIconValue(int nValue);
    // The same byte read by the officer seats: the officer group (0..4) in
    // which a holder of the policy may sit.
    int GetOfficerGroup() const { return m_nIconValue; }
    // Bit 0 of the policy flags.
    bool HasFlag() const { return (m_nFlags & 1u) != 0; }
    int GetFlags() const { return m_nFlags; }
    void SetFlags(int nValue);
    // Base value of the policy; a person's policy rating starts from it.
    int GetValue() const { return m_nValue; }
    void SetValue(int nValue);

private:
    TextField<11> m_szName{};
    TextField<31> m_szTextB{};
    TextField<63> m_szDescription{};
    std::array<std::uint8_t, kEffectSlots> m_effects{};
    std::uint8_t m_nIconValue = 0; // byte A
    std::uint8_t m_nFlags = 0;     // byte B
    std::uint16_t m_nValue = 0;
};

class CPolicyEffectData : public CBasicRecord {
public:
    static constexpr int kValueCount = 10;

    DataTypeCode GetDataType() const override { return DataTypeCode::PolicyEffect; }
    bool IsValid() const override { return GetId() != 0; }
    // name 21, description 61, ten values (2 each): 102 bytes.
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset();

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    // The format text the effect is described with (one number in it).
    std::string_view GetDescription() const { return FieldText(m_szDescription); }
    void SetDescription(std::string_view text) { SetFieldText(m_szDescription, text); }
    // The effect's value for a force with n + 1 adopted policies carrying it
    // (n = 0..9); 0 for another n.
    int GetValueByCount(int n) const;
    void SetValueByCount(int n, int nValue);

private:
    TextField<21> m_szName{};
    TextField<61> m_szDescription{};
    std::array<std::uint16_t, kValueCount> m_values{};
};

class CKingdomData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Kingdom; }
    bool IsValid() const override { return GetId() != 0; }
    // name 5, text B 13, description 61, bytes A (2), byte B: 82 bytes.
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset();

    // The first two bytes of the name are the kingdom's mark in the game log.
    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    std::string_view GetTextB() const { return FieldText(m_szTextB); }
    std::string_view GetDescription() const { return FieldText(m_szDescription); }
    // Kingdom values, named by letter until a rule reads them (none does
    // yet). Byte A n (0..1); 0 for another n.
    int GetByteA(int n) const;
    int GetByteB() const { return m_nByteB; }
    // Bytes A are the two cities (1..46) a computer force must own to found
    // the kingdom; byte B the kingdom flags, bit 0: any force may found it.
    static constexpr int kFlagOpenToAll = 0x01;
    int GetRequiredCityId(int n) const { return GetByteA(n); }
    int GetKingdomFlags() const { return m_nByteB; }
    void SetFoundingTerms(int nCity1, int nCity2, int nFlags)
    {
        m_bytesA = {static_cast<std::uint8_t>(nCity1), static_cast<std::uint8_t>(nCity2)};
        m_nByteB = static_cast<std::uint8_t>(nFlags);
    }

private:
    TextField<5> m_szName{};
    TextField<13> m_szTextB{};
    TextField<61> m_szDescription{};
    std::array<std::uint8_t, 2> m_bytesA{};
    std::uint8_t m_nByteB = 0;
};

class CTacticsData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Tactics; }
    bool IsValid() const override { return GetId() != 0; }
    // name 9, text B 37, byte A, word A, byte B, words B (9 x 2), bytes C
    // (5), kind, byte D, pairs E, F, G (3 x 2), byte H, value I (4): 86 bytes.
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset();

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    std::string_view GetTextB() const { return FieldText(m_szTextB); }

    // The tactics ids 31..130 (the ones beyond the first table block).
    bool IsInIdRange31To130() const;
    // The stored kind is the effect kind of slot 0 (see GetEffectKind).
    int GetKind() const { return m_nKind; }
    void SetKind(int nKind);
    // The battle presentation's cut-in category (0..4) of the kind.
    int GetCutinCategory() const;

    // The tactics kind (tacticsKind, byte A): 0..8 index the aptitude tables of
    // formations and terrains (larger values read as 8), and it picks the
    // voice.
    static constexpr int kAptitudeKinds = 9;
    int GetTacticsKind() const { return m_nByteA; }
    void SetTacticsKind(int nKind) { m_nByteA = static_cast<std::uint8_t>(nKind); }
    // The wait a use adds (waitTime, word A); an execution averages it over its users.
    int GetWaitTime() const { return m_nWordA; }
    void SetWaitTime(int nWait) { m_nWordA = static_cast<std::uint16_t>(nWait); }
    // The tactics flags (tacticsFlags, byte B); bit 0: usable against cities and gates.
    static constexpr int kFlagAgainstFootholds = 0x01;
    int GetTacticsFlags() const { return m_nByteB; }
    void SetTacticsFlags(int nFlags) { m_nByteB = static_cast<std::uint8_t>(nFlags); }
    bool IsUsableAgainstFootholds() const { return (m_nByteB & kFlagAgainstFootholds) != 0; }
    // The two effect slots: the effect kind (effectKinds: 0 none, 1..23;
    // slot 0 the kind byte, slot 1 byte D), the range in rings
    // (effectRanges, pair E), the power (effectPowers, pair F) and the
    // value (effectValues, pair G). 0 for another slot; a setter of
    // another slot changes nothing.
    static constexpr int kEffectSlots = 2;
    int GetEffectKind(int nSlot) const;
    int GetEffectRange(int nSlot) const { return GetPair(0, nSlot); }
    int GetEffectPower(int nSlot) const { return GetPair(1, nSlot); }
    int GetEffectValue(int nSlot) const { return GetPair(2, nSlot); }
    void SetEffect(int nSlot, int nKind, int nRange, int nPower, int nValue);
    // Byte H (abilitySelector): 1 lets the user's ability 1 drive the tactics, any other
    // value ability 2.
    int GetAbilitySelector() const { return m_nByteH; }
    void SetAbilitySelector(int nSelector) { m_nByteH = static_cast<std::uint8_t>(nSelector); }
    // The ability (1 or 2) the selector names.
    int GetDrivingAbility() const { return m_nByteH == 1 ? 1 : 2; }

    // Tactics values no rule reads, named by letter.
    // Word B n (0..8), byte C n (0..4); 0 for another n.
    int GetWordB(int n) const;
    int GetByteC(int n) const;
    // Pair n (0 E, 1 F, 2 G), element m (0..1); 0 for another n or m.
    int GetPair(int n, int m) const;
    std::uint32_t GetValueI() const { return m_nValueI; }
    // Value I is the formation mask: bit n lets the tactics be used in
    // formation n.
    std::uint32_t GetFormationMask() const { return m_nValueI; }
    void SetFormationMask(std::uint32_t nMask) { m_nValueI = nMask; }

private:
    TextField<9> m_szName{};
    TextField<37> m_szTextB{};
    std::uint8_t m_nByteA = 0;
    std::uint16_t m_nWordA = 0;
    std::uint8_t m_nByteB = 0;
    std::array<std::uint16_t, 9> m_wordsB{};
    std::array<std::uint8_t, 5> m_bytesC{};
    std::uint8_t m_nKind = 0;
    std::uint8_t m_nByteD = 0;
    std::array<std::array<std::uint8_t, 2>, 3> m_pairs{};
    std::uint8_t m_nByteH = 0;
    std::uint32_t m_nValueI = 0;
};

class CFormationData : public CBasicRecord {
public:
    // The kind of a formation army units use on water.
    static constexpr int kWaterKind = 2;

    DataTypeCode GetDataType() const override { return DataTypeCode::Formation; }
    bool IsValid() const override { return GetId() != 0; }
    // name 5, text B 13, text C 7, description 81, kind, byte A, thresholds
    // (2), bytes B (5), words C (9 x 2), word D (2), bytes E (5), byte F:
    // 141 bytes.
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset();

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    std::string_view GetTextB() const { return FieldText(m_szTextB); }
    std::string_view GetTextC() const { return FieldText(m_szTextC); }
    std::string_view GetDescription() const { return FieldText(m_szDescription); }

    int GetKind() const { return m_nKind; }
    void SetKind(int nKind);
    bool IsWaterFormation() const { return m_nKind == kWaterKind; }
    // Formation values, named by letter until a rule reads them (none does
    // yet), here and below.
    int GetByteA() const { return m_nByteA; }
    // Byte A is the formation's rank, by which the AI ranks the persons who
    // can use it.
    int GetRankByte() const { return m_nByteA; }
    void SetRankByte(int nRank) { m_nByteA = static_cast<std::uint8_t>(nRank); }
    // Soldier threshold n (0..1) in soldiers (the stored hundreds x 100); 0
    // for another n.
    int GetSoldierThreshold(int n) const;
    void SetThreshold(int n, int nHundreds);
    int GetByteB(int n) const;
    int GetWordC(int n) const;
    // Words C are the tactics aptitudes (tacticsAptitudes) in per cent,
    // one per tactics kind 0..8; 0 for another kind, and a setter of
    // another kind changes nothing.
    int GetTacticsAptitude(int nKind) const { return GetWordC(nKind); }
    void SetTacticsAptitude(int nKind, int nPercent);
    int GetWordD() const { return m_nWordD; }
    // Word D is the stock cost (stockCost): the first stock a unit of the
    // formation costs its home foothold when it departs.
    int GetStockCost() const { return m_nWordD; }
    void SetStockCost(int nCost) { m_nWordD = static_cast<std::uint16_t>(nCost); }
    int GetByteE(int n) const;
    int GetByteF() const { return m_nByteF; }
    // Bytes E are the formation's factors for the army-unit parameters 0..4
    // and word D the requirement the automatic composition compares before
    // it uses the formation (both read by the AI). A factor of another n
    // changes nothing.
    int GetParameterFactor(int n) const { return GetByteE(n); }
    void SetParameterFactor(int n, int nFactor)
    {
        if (n >= 0 && n < static_cast<int>(m_bytesE.size()))
            m_bytesE[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(nFactor);
    }
    int GetRequirement() const { return m_nWordD; }
    void SetRequirement(int nValue) { m_nWordD = static_cast<std::uint16_t>(nValue); }
    // Bit 0 of byte F, the formation's flag byte: a ranged formation gives
    // its army unit attack range 2 instead of 1.
    bool IsRanged() const { return (m_nByteF & 1u) != 0; }
    void SetByteF(int nValue) { m_nByteF = static_cast<std::uint8_t>(nValue); }
    // Byte F as a whole, the formation flags (formationFlags); value 2 marks a formation the
    // personality conditions single out.
    static constexpr int kFlagSingledOut = 0x02;
    int GetFormationFlags() const { return m_nByteF; }
    // The ten parameter bytes the army ratings read: 2 mobility (byte A),
    // 3 and 4 the soldier thresholds in hundreds, 5..9 the B bytes (6 attack
    // on units, 7 attack on footholds, 8 siege, 9 defence); 0 for bytes 0, 1
    // and another n.
    static constexpr int kParamMobility = 2;
    static constexpr int kParamFirstThreshold = 3;
    static constexpr int kParamSecondThreshold = 4;
    static constexpr int kParamAttackOnUnits = 6;
    static constexpr int kParamAttackOnFootholds = 7;
    static constexpr int kParamSiege = 8;
    static constexpr int kParamDefence = 9;
    int GetParam(int n) const;
    // Parameter byte n (2..9); other n change nothing.
    void SetParam(int n, int nValue);

private:
    TextField<5> m_szName{};
    TextField<13> m_szTextB{};
    TextField<7> m_szTextC{};
    TextField<81> m_szDescription{};
    std::uint8_t m_nKind = 0;
    std::uint8_t m_nByteA = 0;
    std::array<std::uint8_t, 2> m_thresholds{};
    std::array<std::uint8_t, 5> m_bytesB{};
    std::array<std::uint16_t, 9> m_wordsC{};
    std::uint16_t m_nWordD = 0;
    std::array<std::uint8_t, 5> m_bytesE{};
    std::uint8_t m_nByteF = 0;
};
