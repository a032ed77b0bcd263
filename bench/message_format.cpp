// Speed of the message interpreter: a typical report line (a colour escape,
// parameters, a call to a shared name message and a condition) and, for
// scale, the longest run a message can make (9999 steps). Only there to
// catch a loop that went pathological; formatting is not a hot path.

#include "game/services/messages/MessageManager.h"
#include "tools/datawriters/MessageWriters.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using datawriters::Bytes;
using datawriters::CMessageAssembler;
using datawriters::CMessageFileWriter;

// Number slots "2".."9", ":", ";": attribute "2" shows the value, a bare
// reference gives it without text.
class CNumberParams : public IMessageParamSource {
public:
    std::int32_t EvaluateParameter(CBaseMsgMgr& manager, SOperandText& text, bool bDryRun) override
    {
        const std::uint8_t code = manager.ReadByte();
        if (code < '2' || code > ';') return 0;
        const std::int32_t nValue = m_numbers[code - '2'];
        const std::uint8_t attribute = manager.ReadByte();
        text.Clear();
        if (attribute < 0x20) {
            manager.StepBack(1);
            return nValue;
        }
        if (bDryRun) return 0;
        if (attribute == '2') text.Set(std::to_string(nValue));
        return nValue;
    }
    void SetParameterFromMessage(CBaseMsgMgr&) override {}

    std::array<std::int32_t, 10> m_numbers{};
};

struct SBenchManager {
    SBenchManager()
    {
        CMessageFileWriter writer;
        // "^05<town>^00 has grown to 1234 people; the harvest was good."
        writer.Set(12, CMessageAssembler().Escape('C', '4').Text("Arden Vale").Escape('C', '0').End());
        writer.Set(10010, CMessageAssembler()
                              .Call(12)
                              .Text(" has grown to ")
                              .Param('2', '2')
                              .Text(" people")
                              .If()
                              .Param('3', '3')
                              .Compare('>')
                              .Number(50)
                              .And()
                              .Param('4', '3')
                              .Compare('!')
                              .Number(0)
                              .Text("; the harvest was good.")
                              .End()
                              .Text(".")
                              .End());
        CMessageAssembler longest = CMessageAssembler().Text("a");
        for (int i = 0; i < 10000; ++i) longest.Byte(0);
        writer.Set(10011, longest.End());
        const Bytes image = writer.Build();
        m_pManager->LoadFromImage(image.data(), image.size());
        m_params.m_numbers = {1234, 80, 1};
        m_pManager->SetParamSource(&m_params);
    }

    std::unique_ptr<CMessageManager> m_pManager = std::make_unique<CMessageManager>();
    CNumberParams m_params;
};

void BM_FormatTypicalMessage(benchmark::State& state)
{
    SBenchManager bench;
    const std::string expected = "^05Arden Vale^00 has grown to 1234 people; the harvest was good.";
    if (bench.m_pManager->FormatMessage(10010) != expected) {
        state.SkipWithError("the message does not format as expected");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(bench.m_pManager->FormatMessage(10010));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatTypicalMessage);

void BM_FormatLongestRun(benchmark::State& state)
{
    SBenchManager bench;
    for (auto _ : state) benchmark::DoNotOptimize(bench.m_pManager->FormatMessage(10011));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatLongestRun);

} // namespace
