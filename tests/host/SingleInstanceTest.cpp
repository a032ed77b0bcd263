#include "host/SingleInstance.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using host::SingleInstanceLock;
using testsupport::CTempFolder;

TEST(SingleInstance, ASecondCopyIsRefusedAndRaisesTheFirstOnlyWhenAsked)
{
    CTempFolder folder;
    auto first = SingleInstanceLock::Acquire("GAME", folder.Path(), true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPath(), folder.Path() / "GAME.lock");
    EXPECT_FALSE(first->TakeRaiseRequests());

    bool bHeld = false;
    EXPECT_EQ(SingleInstanceLock::Acquire("GAME", folder.Path(), false, &bHeld), nullptr);
    EXPECT_TRUE(bHeld);
    EXPECT_FALSE(first->TakeRaiseRequests()) << "a copy that did not ask raised the first";

    // Two refused copies make one raise for the first.
    EXPECT_EQ(SingleInstanceLock::Acquire("GAME", folder.Path(), true), nullptr);
    EXPECT_EQ(SingleInstanceLock::Acquire("GAME", folder.Path(), true), nullptr);
    EXPECT_TRUE(first->TakeRaiseRequests());
    EXPECT_FALSE(first->TakeRaiseRequests());

    // Another name or another folder is another program.
    CTempFolder other;
    EXPECT_NE(SingleInstanceLock::Acquire("LAUNCHER", folder.Path(), true), nullptr);
    EXPECT_NE(SingleInstanceLock::Acquire("GAME", other.Path(), true), nullptr);
    EXPECT_FALSE(first->TakeRaiseRequests());

    // Once the first has ended, the next copy runs.
    first.reset();
    EXPECT_NE(SingleInstanceLock::Acquire("GAME", folder.Path(), true, &bHeld), nullptr);
    EXPECT_FALSE(bHeld);
}

TEST(SingleInstance, ALockGoesWithItsProcessHoweverItEnds)
{
    CTempFolder folder;
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto lock = SingleInstanceLock::Acquire("GAME", folder.Path(), false);
        const char state = lock ? 'y' : 'n';
        (void)!::write(toParent[1], &state, 1);
        char go;
        (void)!::read(toChild[0], &go, 1);
        ::_exit(0); // no destructor runs
    }
    char state = 0;
    ASSERT_EQ(::read(toParent[0], &state, 1), 1);
    ASSERT_EQ(state, 'y');
    bool bHeld = false;
    EXPECT_EQ(SingleInstanceLock::Acquire("GAME", folder.Path(), false, &bHeld), nullptr);
    EXPECT_TRUE(bHeld);
    ASSERT_EQ(::write(toChild[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_NE(SingleInstanceLock::Acquire("GAME", folder.Path(), false), nullptr);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
}

TEST(SingleInstance, AFolderThatCannotBeMadeIsNoOtherCopy)
{
    CTempFolder folder;
    std::ofstream(folder.Path() / "file") << "x";
    bool bHeld = true;
    EXPECT_EQ(SingleInstanceLock::Acquire("GAME", folder.Path() / "file" / "sub", true, &bHeld), nullptr);
    EXPECT_FALSE(bHeld);
}

} // namespace
