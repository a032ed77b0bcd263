// The event interpreter: instructions per second through the handler table
// for a flat block and for nested If and Or blocks (each block instruction
// rescans its block for its closer), beside the same flat stream through a
// switch over the opcodes, which prices the table look-up and the virtual
// call; and the cost of building the trigger information of an event (it
// clears its 1 MiB of lines on every build).
#include "game/events/EventCatalog.h"
#include "game/events/EventInterpreter.h"
#include "host/ByteOrder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr std::int32_t kFalse = 44; // a condition that always answers 0
constexpr std::int32_t kTrue = 90;  // an action that always answers 1

void Put(std::vector<std::uint8_t>& bytes, std::int32_t nOpcode)
{
    const std::size_t nAt = bytes.size();
    bytes.resize(nAt + kEventInstructionBytes, 0);
    host::StoreU32Le(bytes.data() + nAt + kInstructionOpcode * kEventWordBytes,
                     static_cast<std::uint32_t>(nOpcode));
}

std::vector<std::uint8_t> Flat(int nCount)
{
    std::vector<std::uint8_t> bytes;
    for (int n = 0; n < nCount; ++n) Put(bytes, n % 3 == 0 ? kFalse : kTrue);
    return bytes;
}

// If (Or (... condition ...) End Or) Then action End If, nDepth levels deep.
std::vector<std::uint8_t> Nested(int nDepth)
{
    std::vector<std::uint8_t> bytes;
    for (int n = 0; n < nDepth; ++n) {
        Put(bytes, kOpIf);
        Put(bytes, kOpOr);
    }
    Put(bytes, kTrue);
    for (int n = 0; n < nDepth; ++n) {
        Put(bytes, kOpEndOr);
        Put(bytes, kOpThen);
        Put(bytes, kTrue);
        Put(bytes, kOpEndIf);
    }
    return bytes;
}

void RunRange(benchmark::State& state, const std::vector<std::uint8_t>& bytes)
{
    CEventWorkState work;
    const EventInstructionPtr pBegin = bytes.data();
    const EventInstructionPtr pEnd = bytes.data() + bytes.size();
    std::int64_t nInstructions = 0;
    for (auto _ : state) {
        GRVEvent::CEventFuncDesc desc;
        desc.work = &work;
        desc.rangeBegin = pBegin;
        desc.rangeEnd = pEnd;
        benchmark::DoNotOptimize(ExecuteInstructionRange(EEventCombine::All, pBegin, pEnd, desc));
        nInstructions += CountInstructions(pBegin, pEnd);
    }
    state.counters["instructions/s"] =
        benchmark::Counter(static_cast<double>(nInstructions), benchmark::Counter::kIsRate);
}

void BM_FlatBlock(benchmark::State& state)
{
    RunRange(state, Flat(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_FlatBlock)->Arg(16)->Arg(64)->Arg(1024);

void BM_NestedIfOr(benchmark::State& state)
{
    RunRange(state, Nested(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_NestedIfOr)->Arg(2)->Arg(8)->Arg(32);

// The same flat stream through a switch: the answers the table gives, the
// setting test of the mode word kept.
void BM_FlatBlockSwitch(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = Flat(static_cast<int>(state.range(0)));
    std::int64_t nInstructions = 0;
    for (auto _ : state) {
        std::int32_t nCombined = 1;
        for (EventInstructionPtr p = bytes.data(); p < bytes.data() + bytes.size();
             p += kEventInstructionBytes) {
            std::int32_t nResult = 1;
            if (IsInstructionModeActive(InstructionMode(p))) {
                switch (InstructionOpcode(p)) {
                case kFalse:
                    nResult = 0;
                    break;
                case kTrue:
                    nResult = 1;
                    break;
                default:
                    nResult = 0;
                    break;
                }
            }
            if (nResult == 0) nCombined = 0;
        }
        benchmark::DoNotOptimize(nCombined);
        nInstructions += static_cast<std::int64_t>(bytes.size() / kEventInstructionBytes);
    }
    state.counters["instructions/s"] =
        benchmark::Counter(static_cast<double>(nInstructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlatBlockSwitch)->Arg(16)->Arg(64)->Arg(1024);

// A condition block of 64 instructions whose text is empty: what remains is
// the clearing of the lines and the condition run.
void BM_TriggerInfoBuild(benchmark::State& state)
{
    std::vector<std::uint8_t> file(68 + 12 + 52, 0);
    host::StoreU32Le(file.data() + 48, 1);   // one event
    host::StoreU32Le(file.data() + 64, 80);  // records after the offsets
    host::StoreU32Le(file.data() + 68, 132); // its condition block
    const std::vector<std::uint8_t> conditions = Flat(64);
    file.insert(file.end(), conditions.begin(), conditions.end());
    host::StoreU32Le(file.data() + 72, static_cast<std::uint32_t>(file.size()));
    host::StoreU32Le(file.data() + 76, static_cast<std::uint32_t>(file.size()));
    CreateEventCatalog();
    GetEventCatalog()->SetScript(LoadEventScript(file.data(), file.size()));
    EventCatalogEntry entry;
    entry.m_pRecord = GetEventCatalog()->GetScript()->GetRecordAt(0);
    EventTriggerInfoArray info;
    for (auto _ : state) benchmark::DoNotOptimize(info.Build(entry));
    DestroyEventCatalog();
}
BENCHMARK(BM_TriggerInfoBuild);

} // namespace
