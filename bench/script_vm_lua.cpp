// The programs of ScriptBenchPrograms.h on a Lua interpreter: built once
// against Lua 5.4 (bench_script_vm_lua54) and once against LuaJIT with its
// JIT compiler off (bench_script_vm_luajit), for comparison with the script
// machine (bench_script_vm).

#include "ScriptBenchPrograms.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
#ifdef GORV_BENCH_LUAJIT
#include <luajit.h>
#endif
}

#include <stdexcept>

namespace {

int Add(lua_State* L)
{
    lua_pushinteger(L, lua_tointeger(L, 1) + lua_tointeger(L, 2));
    return 1;
}

class Lua {
public:
    Lua() : m_L(luaL_newstate())
    {
        luaL_openlibs(m_L);
#ifdef GORV_BENCH_LUAJIT
        luaJIT_setmode(m_L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
#endif
        lua_pushcfunction(m_L, Add);
        lua_setglobal(m_L, "add");
        if (luaL_loadstring(m_L, scriptbench::kLuaSource) != 0 || lua_pcall(m_L, 0, 0, 0) != 0)
            throw std::runtime_error("lua source");
    }
    ~Lua() { lua_close(m_L); }
    bool Call(const char* function, int argument)
    {
        lua_getglobal(m_L, function);
        lua_pushinteger(m_L, argument);
        const bool ok = lua_pcall(m_L, 1, 1, 0) == 0;
        lua_pop(m_L, 1);
        return ok;
    }

private:
    lua_State* m_L;
};

void RunLua(benchmark::State& state, const char* function, int argument, bool perItem)
{
    Lua lua;
    for (auto _ : state) {
        if (!lua.Call(function, argument))
            state.SkipWithError("lua error");
    }
    if (perItem)
        state.SetItemsProcessed(state.iterations() * argument);
}

void BM_LuaIntegerLoop(benchmark::State& state) { RunLua(state, "loop", scriptbench::kLoopCount, true); }
void BM_LuaFib25(benchmark::State& state) { RunLua(state, "fib", scriptbench::kFibArgument, false); }
void BM_LuaHostCalls(benchmark::State& state) { RunLua(state, "hostcalls", scriptbench::kLoopCount, true); }
void BM_LuaArrayElements(benchmark::State& state) { RunLua(state, "arrays", scriptbench::kLoopCount, true); }

BENCHMARK(BM_LuaIntegerLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaFib25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaHostCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaArrayElements)->Unit(benchmark::kMicrosecond);

} // namespace
