// The natural comparison for BM_HostCallVectorAdd of bench_script_frame: a
// Lua 5.4 script calls a C function with three table arguments, which adds
// the first two tables' 4 x n numbers into the third.

#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <stdexcept>

namespace {

int AddVectors(lua_State* L)
{
    const lua_Integer n = luaL_checkinteger(L, 4) * 4;
    for (lua_Integer k = 1; k <= n; ++k) {
        lua_rawgeti(L, 2, k);
        lua_rawgeti(L, 3, k);
        const lua_Number sum = lua_tonumber(L, -1) + lua_tonumber(L, -2);
        lua_pop(L, 2);
        lua_pushnumber(L, sum);
        lua_rawseti(L, 1, k);
    }
    return 0;
}

constexpr const char* kSource = R"(
function make(n)
  local t = {}
  for k = 1, 4 * n do t[k] = k end
  return t
end
function prepare(n)
  count = n
  d, x, y = make(n), make(n), make(n)
end
function step()
  add(d, x, y, count)
end
)";

void BM_LuaHostCallVectorAdd(benchmark::State& state)
{
    lua_State* const L = luaL_newstate();
    luaL_openlibs(L);
    lua_pushcfunction(L, AddVectors);
    lua_setglobal(L, "add");
    if (luaL_loadstring(L, kSource) != 0 || lua_pcall(L, 0, 0, 0) != 0)
        throw std::runtime_error("lua source");
    lua_getglobal(L, "prepare");
    lua_pushinteger(L, state.range(0));
    if (lua_pcall(L, 1, 0, 0) != 0)
        throw std::runtime_error("lua prepare");
    for (auto _ : state) {
        lua_getglobal(L, "step");
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError("lua error");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    lua_close(L);
}
BENCHMARK(BM_LuaHostCallVectorAdd)->Arg(1)->Arg(16)->Arg(256);

} // namespace
