#pragma once
// The hex map data file and three small rule operations other subsystems
// call: setting a person free, the flag test of the current game state, and
// the copy of a person's ten signed values (CPersonData::CopyPersonValues,
// declared with the person record).

#include <cstdint>

class CPersonData;

// Data file 3, "0000/Map.bin": a 4-byte header, skipped, then one 16-byte
// record per hex 0..48399 in hex id order, little-endian, with the terrain
// id as an unsigned 16-bit word at record offset 4 and the area id at
// offset 6; the rest of the record is not read.
inline constexpr std::uint32_t kMapDataFileIndex = 3;
inline constexpr std::uint32_t kMapDataHeaderBytes = 4;
inline constexpr std::uint32_t kMapDataRecordBytes = 16;
inline constexpr std::uint32_t kMapDataHexCount = 48400;
inline constexpr std::uint32_t kMapDataFileBytes = kMapDataHeaderBytes + kMapDataHexCount * kMapDataRecordBytes;

// Sets every hex's terrain id (above 30 stored as 30) and area id (above
// 500 stored as 500) from the map data; nothing else of a hex changes.
// False, with no hex changed, when the file cannot be loaded or is shorter
// than kMapDataFileBytes (774,404): a short file would otherwise leave the
// hexes past its end with the old map.
bool LoadHexMapData();

// The person becomes free (status 5). Nothing for no person.
void SetPersonFree(CPersonData* pPerson);

// The game-state manager has a current game state and its flag word is not
// 0 (asked of the game flow through the map overlay hook; no state without
// one).
bool IsCurrentGameStateFlagged();
