#pragma once
// What the archive and world-file tests share: a world root with a running
// engine whose current folder, program data folder and user folder all lie
// in one temporary folder; a small but varied world; and helpers that take
// the world's bodies as bytes and move whole files.

#include "game/data/archive/GRVArchive.h"
#include "game/data/archive/SaveHeader.h"
#include "game/data/world/WorldFiles.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/environment/Environment.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace archivetest {

using Bytes = std::vector<std::uint8_t>;

// Bytes of a save's framing: the int32 version, the 213-byte header, the
// body's int32 version and the order block of an empty order book (1302
// free links, the free head, two empty order lists and the end marker).
inline constexpr std::size_t kSaveBodyOffset = 4 + kSaveHeaderSize;
inline constexpr std::size_t kEmptyOrderBlockBytes = 1302 * 2 + 2 + 4 + 4 + 4;
inline constexpr std::size_t kStateWordOffset = kSaveBodyOffset + 4 + kEmptyOrderBlockBytes;

class CArchiveTest : public worldtest::CWorldTest {
protected:
    void SetUp() override
    {
        worldtest::CWorldTest::SetUp();
        ASSERT_TRUE(m_engine.IsReady());
        SetProgramDataFolder(m_folder.Path().string());
        m_savedSettings = GetEnvironment().GetSettings();
    }
    void TearDown() override
    {
        GetEnvironment().SetGameSettings(m_savedSettings);
        SetProgramDataFolder("");
        worldtest::CWorldTest::TearDown();
    }

    // A world with values in many kinds of record: the player's force 3 with
    // its ruler (person id 100), district, city 4 and a person; force 5 with
    // city 6; hexes, an area, world dates, flags and dates.
    void BuildWorld()
    {
        CWorldData& world = World();
        GameDate start;
        MakeGameDate(start, 200, 1, 1, 0);
        GameDate current;
        MakeGameDate(current, 203, 5, 10, 6);
        world.SetStartDate(start);
        world.SetCurrentDate(current);
        world.SetPlayerForceId(3);
        world.SetScenarioKind(2);
        world.SetSeedValue(777);
        world.SetFlagBitA(5, true);
        world.SetEventFlag(900, true);
        world.SetPackedDate(12, 201, 3, 4);

        MakeForce(3, 3, 100, 10, 7);
        MakeForce(5, 5, 120, 11, 9);
        CPersonData& ruler = *Root().GetPersonAt(10);
        ruler.SetShortNameA("Arden");
        ruler.SetShortNameB("wick");
        ruler.SetFaceNumber(321);
        ruler.SetAbility(0, 77);
        ruler.SetBirthYear(170);
        PlaceCity(4, 3, 1000);
        PlaceCity(6, 5, 2000);
        for (int nHex = 0; nHex < 48400; nHex += 97) {
            CHexData& hex = *Root().GetHex(nHex);
            hex.SetTerrainId(nHex % 31);
            hex.SetAreaId(nHex % 501);
            hex.SetForceId(nHex % 52);
        }
        Root().GetDistrict(3)->SetPoints(9);
        Root().BuildPersonIdTable();
        Root().BuildFootholdList();
    }

    // Force nForce ruled by the person at pool position nPosition (person id
    // nPersonId), with district nDistrict in its hands and colour nColour.
    void MakeForce(int nForce, int nDistrict, int nPersonId, int nPosition, int nColour)
    {
        CForceData& force = *Root().GetForce(nForce);
        force.SetRuler(nPersonId);
        force.SetColourIndex(nColour);
        CDistrictData& district = *Root().GetDistrict(nDistrict);
        district.SetForceId(nForce);
        district.SetKind(1);
        district.SetHead(nPersonId);
        CPersonData& person = *Root().GetPersonAt(nPosition);
        person.SetPersonId(nPersonId);
        person.SetStatus(1);
        person.SetDistrictId(nDistrict);
    }

    // City nCity on hex nHex through its map object, in district nDistrict.
    void PlaceCity(int nCity, int nDistrict, int nHex)
    {
        Root().GetObject(nCity)->SetHexId(nHex);
        Root().GetObject(nCity)->SetFacilityId(1);
        Root().GetHex(nHex)->SetObjectId(nCity, true);
        CCityData& city = *Root().GetCity(nCity);
        city.SetFootholdId(nCity);
        city.SetCitySize(1);
        city.SetDistrictId(nDistrict);
    }

    // The world's state body (or fixed body) as written now, with the
    // stream's scenario flag as given.
    static Bytes StateBody(bool bScenario = false, std::int32_t nVersion = kArchiveDataVersion)
    {
        return Body(bScenario, nVersion, false);
    }
    static Bytes FixedBody() { return Body(true, kArchiveDataVersion, true); }

    static Bytes Body(bool bScenario, std::int32_t nVersion, bool bFixed)
    {
        Bytes buffer(std::size_t{8} << 20);
        ArchiveStream stream(nVersion);
        EXPECT_TRUE(stream.OpenMemory(static_cast<void*>(buffer.data()),
                                      static_cast<std::uint32_t>(buffer.size()), kArchiveModeWrite,
                                      bScenario));
        CGRVArchive archive;
        EXPECT_TRUE(bFixed ? SerializeFixedBody(archive, stream) : SerializeStateBody(archive, stream));
        EXPECT_EQ(stream.GetErrorCount(), 0);
        buffer.resize(stream.GetPosition());
        return buffer;
    }

    // A whole save through the root: begin, then finish; the result.
    int Save(int nSlot, const char* pszComment = "note")
    {
        CGRVArchive* const pArchive = Root().SaveWorld(nSlot, nullptr, pszComment, nullptr);
        if (!pArchive) return Root().GetErrorText().empty() ? -1 : kArchiveCreateFailed;
        return Root().FinishSave(pArchive);
    }

    // The plain (uncompressed) image of a save of the world now, as the
    // archive builds it in memory before the commit; the save is finished.
    Bytes PlainSaveImage(int nSlot)
    {
        CGRVArchive* const pArchive = Root().SaveWorld(nSlot, nullptr, "", nullptr);
        EXPECT_NE(pArchive, nullptr);
        if (!pArchive) return {};
        ArchiveStream& stream = *pArchive->GetStream();
        EXPECT_TRUE(stream.Consolidate());
        const auto block = stream.GetBlock(0);
        Bytes image(block.begin(), block.end());
        EXPECT_EQ(Root().FinishSave(pArchive), kArchiveOk);
        return image;
    }

    static Bytes ReadBytes(const std::filesystem::path& path)
    {
        const std::string text = testsupport::CTempFolder::ReadFile(path);
        return Bytes(text.begin(), text.end());
    }
    void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) const
    {
        std::filesystem::create_directories(path.parent_path());
        m_folder.WriteFile(std::filesystem::relative(path, m_folder.Path()).string(), bytes);
    }

    // An int32 of an image.
    static std::int32_t I32At(const Bytes& bytes, std::size_t nOffset)
    {
        std::int32_t nValue = 0;
        std::memcpy(&nValue, bytes.data() + nOffset, sizeof(nValue));
        return nValue;
    }
    static void PatchI32(Bytes& bytes, std::size_t nOffset, std::int32_t nValue)
    {
        std::memcpy(bytes.data() + nOffset, &nValue, sizeof(nValue));
    }

    testsupport::CTempFolder m_folder;
    testsupport::CEngineFixture m_engine{m_folder.Path()};
    GameSettings m_savedSettings;
};

} // namespace archivetest
