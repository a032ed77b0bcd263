#pragma once
// The plain texts of "msgdata.bin": names of categories, status words,
// digits, units and other short texts, fetched by row number. The file is a
// package (layout 0) with exactly one entry, which is itself a package with
// exactly four entries, each an "XL" table; every text is column 0 of a row.
// Texts are returned as pointers into the loaded copy and stay valid until
// the tables are unloaded.

#include "game/services/data/TableRecord.h"
#include "game/services/data/XLSBinary.h"

#include <array>
#include <cstddef>
#include <cstdint>

class DataMessageTables {
public:
    static constexpr std::size_t kTableCount = 4;

    DataMessageTables();
    ~DataMessageTables();
    DataMessageTables(const DataMessageTables&) = delete;
    DataMessageTables& operator=(const DataMessageTables&) = delete;

    // Loads "0001_JP/msgdata.bin"; true at once when already loaded.
    bool Load();
    // Loads from a file image (the bytes are copied). False, with nothing
    // kept, when the outer package has not exactly one entry of non-zero
    // size inside the image, the inner package not exactly four entries
    // inside it, or an entry is not an "XL" version 19 table.
    bool LoadFromImage(const void* pImage, std::size_t nSize);
    void Unload();
    bool IsLoaded() const { return m_bLoaded; }

    // Column 0 of a row of table nTable; the empty text when the tables are
    // not loaded or the row is not in the table.
    const char* GetText(std::size_t nTable, std::uint32_t nRow) const;
    const CXLSBinary& GetTable(std::size_t nTable) const { return m_tables[nTable]; }

private:
    bool m_bLoaded = false;
    std::uint8_t* m_pCopy = nullptr;
    TableRecord m_view;
    std::array<CXLSBinary, kTableCount> m_tables;
};

DataMessageTables& GetDataMessageTables();
// Loads the global tables; true when they are loaded (also when they already were).
bool LoadDataMessages();
void UnloadDataMessages();

// Row id of table 1 for id < 3000, else the empty text.
const char* GetMessageText(std::int32_t nId);
// Row id of table 3 for id < 1000, else the empty text.
const char* GetDataMessageTable3Text(std::int32_t nId);

// Rows of table 0, which the game reads as 2484 rows (0..2483). Each
// accessor takes a small number n in its range and gives row base + n, or
// the empty text when n is out of range or the tables are not loaded.
const char* GetMessageTextBounded(std::int32_t n);    // rows n,         n 0..2483
const char* GetMessageTextCategory11(std::int32_t n); // rows 11 + n,    n 0..3
const char* GetMessageTextCategory15(std::int32_t n); // rows 15 + n,    n 0..2
const char* GetMessageTextCategory18(std::int32_t n); // rows 18 + n,    n 0..3
const char* GetMessageTextCategory22(std::int32_t n); // rows 22 + n,    n 0..1
const char* GetMessageTextCategory26(std::int32_t n); // rows 26 + n,    n 0..1
const char* GetMessageTextCategory28(std::int32_t n); // rows 28 + n,    n 0..1
const char* GetMessageTextCategory30(std::int32_t n); // rows 30 + n,    n 0..2
const char* GetMessageTextCategory33(std::int32_t n); // rows 33 + n,    n 0..3
const char* GetMessageTextCategory80(std::int32_t n); // rows 80 + n,    n 0..97
const char* GetMessageTextCategory195(std::int32_t n); // rows 195 + n,  n 0..9
const char* GetMessageTextCategory205(std::int32_t n); // rows 205 + n,  n 1..16
const char* GetMessageTextCategory223(std::int32_t n); // rows 222 + n,  n 1..2
const char* GetMessageTextCategory225(std::int32_t n); // rows 225 + n,  n 1..2
const char* GetMessageTextCategory236(std::int32_t n); // rows 236 + n,  n 0..3
const char* GetMessageTextCategory241(std::int32_t n); // rows 240 + n,  n 1..16
const char* GetMessageTextCategory257(std::int32_t n); // rows 257 + n,  n 0..5
const char* GetMessageTextCategory264(std::int32_t n); // rows 263 + n,  n 1..9
const char* GetMessageTextCategory273(std::int32_t n); // rows 273 + n,  n 1..23
const char* GetMessageTextCategory297(std::int32_t n); // rows 297 + n,  n 0..4
const char* GetMessageTextCategory308(std::int32_t n); // rows 308 + n,  n 1..5
const char* GetMessageTextCategory315(std::int32_t n); // rows 314 + n,  n 1..4
const char* GetMessageTextCategory322(std::int32_t n); // rows 322 + n,  n 0..4
const char* GetMessageTextCategory1629(std::int32_t n); // rows 1628 + n, n 1..200
const char* GetMessageTextCategory1757(std::int32_t n); // rows 1757 + n, n 0..3
const char* GetMessageTextCategory1762(std::int32_t n); // rows 1761 + n, n 1..18
const char* GetMessageTextCategory1781(std::int32_t n); // rows 1780 + n, n 1..5
const char* GetMessageTextCategory1787(std::int32_t n); // rows 1786 + n, n 1..25
const char* GetMessageTextCategory1812(std::int32_t n); // rows 1812 + n, n 1..2

// For id 1..6000: ids 3001..3150 give the free-text name of the person with
// that id (the empty text when no person has it); other ids give row
// id + 327 of table 0 when that is a row of it. Else the empty text.
const char* GetPersonOrMessageName(std::int32_t nId);

// The person records' free-text names (CPersonData::GetCustomName), which
// the world data installs while it exists. Gives the zero-terminated
// free-text name of person nPersonId, or null when no person record has that
// id. Without a source every such name is empty.
using PersonCustomNameSource = const char* (*)(std::int32_t nPersonId);
void SetPersonCustomNameSource(PersonCustomNameSource source);
