#pragma once
// The fixture of the tests that call one event handler at a time: a fresh
// world from the world builder, a working state, the recorder of the event
// texts, and the calls that point a descriptor at one instruction of an
// opcode with its arguments and run or describe it through the handler
// table.
//
//   EXPECT_EQ(Run(9, {12, 1}), 1);              // SCompareEventStateFlag
//   const worldbuild::SEventTextCall call = DescribeCall(9, {12, 1});

#include "game/events/EventInterpreter.h"
#include "tests/support/EventScriptWriter.h"
#include "tests/support/EventTextRecorder.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace worldbuild {

class CEventHandlerTest : public CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_work.Init();
    }
    void TearDown() override
    {
        m_work.Release();
        CWorldBuilderTest::TearDown();
    }

    // The handler of the opcode run on one instruction with these
    // arguments (A0.. in order, the rest 0).
    std::int32_t Run(std::int32_t nOpcode, std::initializer_list<std::int32_t> args)
    {
        const GRVEvent::CEventFuncDesc desc = Point(nOpcode, args);
        const GRVEvent::SEventFuncHandler* const pHandler = GRVEvent::GetEventHandler(nOpcode);
        EXPECT_NE(pHandler, nullptr) << nOpcode;
        return pHandler ? pHandler->Execute(desc) : -1;
    }

    // The same with the arguments of a table row (at most eight).
    std::int32_t Run(std::int32_t nOpcode, const std::vector<std::int32_t>& args)
    {
        const std::array<std::int32_t, 8> a = ArgsOf(args);
        return Run(nOpcode, {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
    }

    // The description of the instruction; the recorder keeps the texts it
    // asked for (cleared first).
    std::string Describe(std::int32_t nOpcode, std::initializer_list<std::int32_t> args)
    {
        m_texts.Clear();
        const GRVEvent::CEventFuncDesc desc = Point(nOpcode, args);
        char szBuffer[kEventDescriptionBytes] = {};
        if (const GRVEvent::SEventFuncHandler* const pHandler = GRVEvent::GetEventHandler(nOpcode))
            pHandler->Describe(szBuffer, desc);
        return szBuffer;
    }

    // The last game message the description asked for, with the message
    // parameters of that moment (a call of id 0 when there was none).
    SEventTextCall DescribeCall(std::int32_t nOpcode, std::initializer_list<std::int32_t> args)
    {
        Describe(nOpcode, args);
        SEventTextCall last;
        for (const SEventTextCall& call : m_texts.Calls())
            if (call.m_kind == 'G') last = call;
        return last;
    }

    SEventTextCall DescribeCall(std::int32_t nOpcode, const std::vector<std::int32_t>& args)
    {
        const std::array<std::int32_t, 8> a = ArgsOf(args);
        return DescribeCall(nOpcode, {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
    }

    bool Expired() const { return m_work.m_nExpired != 0; }
    void ClearExpired() { m_work.m_nExpired = 0; }

    CEventWorkState m_work;
    CRecordingEventTexts m_texts;

private:
    static std::array<std::int32_t, 8> ArgsOf(const std::vector<std::int32_t>& args)
    {
        EXPECT_LE(args.size(), 8U);
        std::array<std::int32_t, 8> a{};
        for (std::size_t i = 0; i < args.size() && i < a.size(); ++i) a[i] = args[i];
        return a;
    }

    GRVEvent::CEventFuncDesc Point(std::int32_t nOpcode, std::initializer_list<std::int32_t> args)
    {
        m_bytes = eventwrite::InstructionBytes({eventwrite::Op(nOpcode, args)});
        GRVEvent::CEventFuncDesc desc;
        desc.instruction = m_bytes.data();
        desc.work = &m_work;
        desc.rangeBegin = m_bytes.data();
        desc.rangeEnd = m_bytes.data() + m_bytes.size();
        return desc;
    }

    std::vector<std::uint8_t> m_bytes;
};

} // namespace worldbuild
