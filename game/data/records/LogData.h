#pragma once
// The game log: a ring of 2001 entries of the world root that the log
// screens show, stored with every save. The world state keeps the index of
// the entry written last; writing always takes the entry after it, wrapping
// from 2000 to 0.

#include "game/data/records/RecordBase.h"

#include <cstdint>
#include <string_view>

class CLogData : public CBasicRecord {
public:
    static constexpr int kRingSize = 2001;
    static constexpr int kMaxKind = 5;
    static constexpr int kEmptyKind = 255;
    static constexpr int kNoDistrictColour = 60;
    // Flag bits.
    static constexpr std::uint8_t kFlagMark = 1u << 0;
    static constexpr std::uint8_t kFlagWritten = 1u << 1;
    static constexpr std::uint8_t kFlagCleared = 1u << 2;
    static constexpr std::uint8_t kFlag3 = 1u << 3;
    static constexpr std::uint8_t kFlag4 = 1u << 4;
    static constexpr std::uint8_t kFlag5 = 1u << 5;

    CLogData() { Reset(); }

    DataTypeCode GetDataType() const override { return DataTypeCode::Log; }
    // Every log entry counts, entry 0 included.
    bool IsValid() const override { return true; }
    // title 61, stamp (2), flags, hex (2), district, kind, person (2), body
    // 121, colour index, mark 3: 195 bytes in every archive.
    bool SerializeState(ArchiveStream& stream) override;
    int GetId() const;

    // Stamp 0, district 0, empty texts, flags 0, hex 48400, kind 255,
    // person 0, colour index 0, mark zero.
    void Reset();

    std::string_view GetTitle() const { return FieldText(m_szTitle); }
    // Copy at most the field's width (61, 121, 3 bytes) without splitting a
    // double-byte character; the rest is zero-filled.
    void SetTitle(std::string_view text) { SetFieldText(m_szTitle, text); }
    std::string_view GetText() const { return FieldText(m_szText); }
    void SetText(std::string_view text) { SetFieldText(m_szText, text); }
    std::string_view GetMark() const { return FieldText(m_szMark); }
    void SetMark(std::string_view text) { SetFieldText(m_szMark, text); }

    int GetStamp() const { return m_nStamp; }
    int GetDistrictId() const { return m_nDistrictId; }
    int GetFlags() const { return m_nFlags; }
    int GetHexId() const { return m_nHexId; }
    int GetKind() const { return m_nKind; }
    int GetPersonId() const { return m_nPersonId; }
    int GetColourIndex() const { return m_nColourIndex; }

    // Fills the entry as the log writes it (see AddGameLogRecord); the
    // colour and mark are taken from the district's force only for an entry
    // with a title.
    void Write(int nKind, int nDistrictId, int nHexId, bool bMark, int nStamp, std::string_view title,
               std::string_view body, int nPersonId, bool bFlag3, bool bFlag4, bool bFlag5);

private:
    void TakeForceLook();

    std::uint16_t m_nStamp = 0;
    std::uint8_t m_nDistrictId = 0;
    TextField<61> m_szTitle{};
    std::uint8_t m_nFlags = 0;
    std::uint16_t m_nHexId = 0;
    std::uint8_t m_nKind = 0;
    std::uint16_t m_nPersonId = 0;
    TextField<121> m_szText{};
    std::uint8_t m_nColourIndex = 0;
    TextField<3> m_szMark{};
};

// Writes the next entry of the ring and, for an entry with a title, hands it
// to the main game state's log display. Null when an event script is running
// (nothing written, the ring does not move), or when an entry with a title
// finds no main game state (the entry stays written and the ring moved).
// Arguments out of range are clamped. Null as well without a world.
CLogData* AddGameLogRecord(int nKind, int nDistrictId, int nHexId, bool bMark, int nStamp, std::string_view title,
                           std::string_view body, int nPersonId, bool bFlag3, bool bFlag4, bool bFlag5);
