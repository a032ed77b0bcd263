#include "game/services/messages/DataMessages.h"

#include "engine/platform/streams/MemoryStream.h"
#include "game/services/baselib/GameAllocation.h"
#include "game/services/data/DataFiles.h"

namespace {

constexpr char kEmpty[] = "";

// Rows of table 0 that the category accessors may read.
constexpr std::int32_t kLastTable0Row = 2483;
constexpr std::int32_t kTable1Rows = 3000;
constexpr std::int32_t kTable3Rows = 1000;

PersonCustomNameSource g_personCustomNameSource = nullptr;

// Row base + n of table 0 when n lies in first..last.
const char* CategoryText(std::int32_t nBase, std::int32_t n, std::int32_t nFirst, std::int32_t nLast)
{
    if (n < nFirst || n > nLast || nBase + n > kLastTable0Row) return kEmpty;
    return GetDataMessageTables().GetText(0, static_cast<std::uint32_t>(nBase + n));
}

} // namespace

DataMessageTables::DataMessageTables()
{
    InitTableRecord(m_view);
}

DataMessageTables::~DataMessageTables()
{
    Unload();
}

bool DataMessageTables::Load()
{
    if (m_bLoaded) return true;
    const void* pFile = nullptr;
    std::uint32_t nSize = 0;
    if (!LoadDataFileByName(GetDataFileLoader(), "0001" "_JP" "/" "msgdata.bin", &pFile, &nSize)) return false;
    return LoadFromImage(pFile, nSize);
}

bool DataMessageTables::LoadFromImage(const void* pImage, std::size_t nSize)
{
    Unload();
    if (pImage == nullptr) return false;

    TableRecord outer;
    outer.Attach(0, pImage, nSize);
    if (outer.GetCount() != 1) return false;
    const std::uint8_t* const pInner = outer.GetEntry(0);
    const std::uint32_t nInnerSize = outer.GetEntrySize(0);
    if (pInner == nullptr || nInnerSize == 0) return false;

    auto* const pCopy = static_cast<std::uint8_t*>(GameAllocate(nInnerSize));
    if (pCopy == nullptr) return false;
    vexa::CMemoryInputStream stream;
    stream.Open(pImage, 0, nSize);
    stream.SetPosition(static_cast<std::uint64_t>(pInner - static_cast<const std::uint8_t*>(pImage)));
    stream.Read(pCopy, 0, nInnerSize);
    stream.Close();

    m_pCopy = pCopy;
    m_view.Attach(0, m_pCopy, nInnerSize);
    bool bOk = m_view.GetCount() == kTableCount;
    for (std::size_t i = 0; bOk && i < kTableCount; ++i) {
        const auto k = static_cast<std::uint32_t>(i);
        bOk = m_tables[i].Attach(m_view.GetEntry(k), m_view.GetEntrySize(k));
    }
    if (!bOk) {
        Unload();
        return false;
    }
    m_bLoaded = true;
    return true;
}

void DataMessageTables::Unload()
{
    m_view.Release();
    for (CXLSBinary& table : m_tables) table.Detach(false);
    GameFree(m_pCopy);
    m_pCopy = nullptr;
    m_bLoaded = false;
}

const char* DataMessageTables::GetText(std::size_t nTable, std::uint32_t nRow) const
{
    if (!m_bLoaded || nTable >= kTableCount) return kEmpty;
    return m_tables[nTable].GetCellText(nRow, 0);
}

DataMessageTables& GetDataMessageTables()
{
    static DataMessageTables s_tables;
    return s_tables;
}

bool LoadDataMessages()
{
    return GetDataMessageTables().Load();
}

void UnloadDataMessages()
{
    GetDataMessageTables().Unload();
}

const char* GetMessageText(std::int32_t nId)
{
    if (nId < 0 || nId >= kTable1Rows) return kEmpty;
    return GetDataMessageTables().GetText(1, static_cast<std::uint32_t>(nId));
}

const char* GetDataMessageTable3Text(std::int32_t nId)
{
    if (nId < 0 || nId >= kTable3Rows) return kEmpty;
    return GetDataMessageTables().GetText(3, static_cast<std::uint32_t>(nId));
}

const char* GetMessageTextBounded(std::int32_t n) { return CategoryText(0, n, 0, kLastTable0Row); }
const char* GetMessageTextCategory11(std::int32_t n) { return CategoryText(11, n, 0, 3); }
const char* GetMessageTextCategory15(std::int32_t n) { return CategoryText(15, n, 0, 2); }
const char* GetMessageTextCategory18(std::int32_t n) { return CategoryText(18, n, 0, 3); }
const char* GetMessageTextCategory22(std::int32_t n) { return CategoryText(22, n, 0, 1); }
const char* GetMessageTextCategory26(std::int32_t n) { return CategoryText(26, n, 0, 1); }
const char* GetMessageTextCategory28(std::int32_t n) { return CategoryText(28, n, 0, 1); }
const char* GetMessageTextCategory30(std::int32_t n) { return CategoryText(30, n, 0, 2); }
const char* GetMessageTextCategory33(std::int32_t n) { return CategoryText(33, n, 0, 3); }
const char* GetMessageTextCategory80(std::int32_t n) { return CategoryText(80, n, 0, 97); }
const char* GetMessageTextCategory195(std::int32_t n) { return CategoryText(195, n, 0, 9); }
const char* GetMessageTextCategory205(std::int32_t n) { return CategoryText(205, n, 1, 16); }
const char* GetMessageTextCategory223(std::int32_t n) { return CategoryText(222, n, 1, 2); }
const char* GetMessageTextCategory225(std::int32_t n) { return CategoryText(225, n, 1, 2); }
const char* GetMessageTextCategory236(std::int32_t n) { return CategoryText(236, n, 0, 3); }
const char* GetMessageTextCategory241(std::int32_t n) { return CategoryText(240, n, 1, 16); }
const char* GetMessageTextCategory257(std::int32_t n) { return CategoryText(257, n, 0, 5); }
const char* GetMessageTextCategory264(std::int32_t n) { return CategoryText(263, n, 1, 9); }
const char* GetMessageTextCategory273(std::int32_t n) { return CategoryText(273, n, 1, 23); }
const char* GetMessageTextCategory297(std::int32_t n) { return CategoryText(297, n, 0, 4); }
const char* GetMessageTextCategory308(std::int32_t n) { return CategoryText(308, n, 1, 5); }
const char* GetMessageTextCategory315(std::int32_t n) { return CategoryText(314, n, 1, 4); }
const char* GetMessageTextCategory322(std::int32_t n) { return CategoryText(322, n, 0, 4); }
const char* GetMessageTextCategory1629(std::int32_t n) { return CategoryText(1628, n, 1, 200); }
const char* GetMessageTextCategory1757(std::int32_t n) { return CategoryText(1757, n, 0, 3); }
const char* GetMessageTextCategory1762(std::int32_t n) { return CategoryText(1761, n, 1, 18); }
const char* GetMessageTextCategory1781(std::int32_t n) { return CategoryText(1780, n, 1, 5); }
const char* GetMessageTextCategory1787(std::int32_t n) { return CategoryText(1786, n, 1, 25); }
const char* GetMessageTextCategory1812(std::int32_t n) { return CategoryText(1812, n, 1, 2); }

const char* GetPersonOrMessageName(std::int32_t nId)
{
    if (nId < 1 || nId > 6000) return kEmpty;
    if (nId >= 3001 && nId <= 3150) {
        const char* const pszName = g_personCustomNameSource != nullptr ? g_personCustomNameSource(nId) : nullptr;
        return pszName != nullptr ? pszName : kEmpty;
    }
    return CategoryText(327, nId, 1, 6000);
}

void SetPersonCustomNameSource(PersonCustomNameSource source)
{
    g_personCustomNameSource = source;
}
