#pragma once
// Where the characters of a small ASCII picture of the map lie: one row of
// text per map row from (nColumn, nRow) on, as CWorldBuilder::Paint reads
// it. Tests of movement draw a picture, paint its terrain with Paint and
// take the hexes of the units, gates and walls from here:
//
//   const worldbuild::CHexPicture map(30, 30, {"#G#",
//                                             "A.."});
//   map.Paint(m_world, {{'#', {kWall, 0, 0}}});
//   const int nGate = map.At('G');
//
// (Odd columns sit half a hex lower: read neighbours with the hex grid,
// not by eye.)

#include "tests/support/WorldBuilder.h"

#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace worldbuild {

class CHexPicture {
public:
    CHexPicture(int nColumn, int nRow, std::initializer_list<std::string_view> rows)
        : m_nColumn(nColumn), m_nRow(nRow), m_rows(rows)
    {
        int nAt = nRow;
        for (const std::string_view row : rows) {
            for (std::size_t n = 0; n < row.size(); ++n) {
                m_hexes[row[n]].push_back(HexIdAt(nColumn + static_cast<int>(n), nAt));
            }
            ++nAt;
        }
    }
    // Paints the picture's terrain, owners and areas (CWorldBuilder::Paint).
    void Paint(CWorldBuilder& world, const std::map<char, SHexPaint>& legend) const
    {
        for (std::size_t n = 0; n < m_rows.size(); ++n) {
            world.Paint(m_nColumn, m_nRow + static_cast<int>(n), {m_rows[n]}, legend);
        }
    }
    // The hex of the only (or the first) place of a character.
    int At(char c) const
    {
        const auto it = m_hexes.find(c);
        if (it == m_hexes.end() || it->second.empty()) throw std::out_of_range(std::string("no ") + c);
        return it->second.front();
    }
    // Every hex of a character, row by row.
    const std::vector<int>& All(char c) const
    {
        static const std::vector<int> none;
        const auto it = m_hexes.find(c);
        return it == m_hexes.end() ? none : it->second;
    }

private:
    int m_nColumn = 0;
    int m_nRow = 0;
    std::vector<std::string_view> m_rows;
    std::map<char, std::vector<int>> m_hexes;
};

} // namespace worldbuild
