// The two message files read from the game's folder, and the global manager.

#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempFolder.h"
#include "tools/datawriters/MessageWriters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using datawriters::Bytes;
using datawriters::CDataMessageFileWriter;
using datawriters::CMessageAssembler;
using datawriters::CMessageFileWriter;

// The message files are game files read through the file service of a
// running engine, relative to its current folder (a temporary one here).
class MessageFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_engine.IsReady()); }
    void TearDown() override
    {
        UnloadGameMessages();
        UnloadDataMessages();
    }

    void Write(std::string_view path, const Bytes& bytes)
    {
        m_folder.WriteFile(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }

    static Bytes GameMessages(std::string_view text)
    {
        CMessageFileWriter writer;
        writer.Set(10010, CMessageAssembler().Text(text).End());
        return writer.Build();
    }

    testsupport::CTempFolder m_folder;
    testsupport::CEngineFixture m_engine{m_folder.Path()};
};

TEST_F(MessageFiles, GameMessagesLoadFromTheLanguageFolder)
{
    EXPECT_STREQ(FormatGameMessage(10010), "") << "nothing loaded yet";
    Write("0001/msggame.bin", GameMessages("plain folder"));
    EXPECT_FALSE(LoadGlobalGameMessages()) << "the file lives in 0001_JP";

    Write("0001_JP/msggame.bin", GameMessages("loaded"));
    ASSERT_TRUE(LoadGlobalGameMessages());
    EXPECT_STREQ(FormatGameMessage(10010), "loaded");
    UnloadGameMessages();
    EXPECT_STREQ(FormatGameMessage(10010), "");

    // Loading again starts afresh.
    Write("0001_JP/msggame.bin", GameMessages("again"));
    ASSERT_TRUE(LoadGlobalGameMessages());
    EXPECT_STREQ(FormatGameMessage(10010), "again");
}

TEST_F(MessageFiles, NamesInAnotherCaseAreFound)
{
    Write("0001_jp/MSGGAME.BIN", GameMessages("any case"));
    ASSERT_TRUE(LoadGlobalGameMessages());
    EXPECT_STREQ(FormatGameMessage(10010), "any case");
}

TEST_F(MessageFiles, BadGameMessageFileLeavesNoData)
{
    Write("0001_JP/msggame.bin", GameMessages("first"));
    ASSERT_TRUE(LoadGlobalGameMessages());
    Write("0001_JP/msggame.bin", Bytes{0, 0, 0, 0});
    EXPECT_FALSE(LoadGlobalGameMessages());
    EXPECT_FALSE(GetMessageManager().IsLoaded());
    EXPECT_STREQ(FormatGameMessage(10010), "");
}

TEST_F(MessageFiles, DataMessagesLoadOnce)
{
    EXPECT_FALSE(LoadDataMessages());
    CDataMessageFileWriter writer;
    writer.Set(1, 3, "three");
    Write("0001_JP/msgdata.bin", writer.Build());
    ASSERT_TRUE(LoadDataMessages());
    EXPECT_STREQ(GetMessageText(3), "three");

    Write("0001_JP/msgdata.bin", Bytes{1});
    EXPECT_TRUE(LoadDataMessages()) << "already loaded: the file is not read again";
    EXPECT_STREQ(GetMessageText(3), "three");
    UnloadDataMessages();
    EXPECT_FALSE(LoadDataMessages());
    EXPECT_STREQ(GetMessageText(3), "");
}

} // namespace
