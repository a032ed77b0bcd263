#include "engine/script/PoseFunctions.h"

#include "engine/platform/math/EngineMath.h"
#include "engine/script/HostMathSupport.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace pelk::script::pose {

namespace {

using math::IntegerArgument;
using vexa::SMatrix44;
using vexa::SQuaternion;
using vexa::SVector4;

struct PoseSRT {
    SVector4 scale;  // lane 3: the parent index's bits
    SVector4 rotation;
    SVector4 translation;
};
static_assert(sizeof(PoseSRT) == 48);

// Lane 3 of a cache entry's scale until the entry is computed.
constexpr std::uint32_t kNotComputed = 0x7fffffffu;

std::int32_t ParentOf(const PoseSRT& e) { return std::bit_cast<std::int32_t>(e.scale.w); }

SQuaternion UnitQuaternionOf(const SMatrix44& m)
{
    SQuaternion q;
    vexa::MakeQuaternionFromMatrix(q, m);
    vexa::NormalizeQuaternion(q, q);
    return q;
}
SQuaternion AsQuaternion(const SVector4& v) { return {v.x, v.y, v.z, v.w}; }
SVector4 AsVector(const SQuaternion& q) { return {q.x, q.y, q.z, q.w}; }

// The vector array that argument nHandleArgument names, as PoseSRT
// entries from its start, when it holds entries first .. first + n - 1
// with first the next argument; null otherwise. first receives that index.
PoseSRT* PoseArray(const ScriptUserContext& context, std::int32_t nHandleArgument, std::int64_t n, std::int32_t& nFirst)
{
    std::int32_t nHandle = 0;
    if (!IntegerArgument(context, nHandleArgument, nHandle) || !IntegerArgument(context, nHandleArgument + 1, nFirst))
        return nullptr;
    const ScriptArrayHeader* const p = ResolveArrayHandle(context, nHandle);
    if (!p || !p->data || GetArrayElementType(p->descriptor) != kElementVector || nFirst < 0)
        return nullptr;
    if ((static_cast<std::int64_t>(nFirst) + n) * 3 > GetArrayElementCount(p->descriptor))
        return nullptr;
    return static_cast<PoseSRT*>(p->data);
}

// The global transforms of one call: a cache of global entries for bones
// 0 .. nBones - 1 and a chain stack, in scratch memory of the arena.
class GlobalCache {
public:
    GlobalCache(ScriptUserContext& context, const PoseSRT* pPose, std::int64_t nBones)
        : m_scratch(context, static_cast<std::uint64_t>(nBones) * (sizeof(PoseSRT) + 4)), m_pPose(pPose)
    {
        if (!m_scratch.Get())
            return;
        m_pCache = reinterpret_cast<PoseSRT*>(m_scratch.Get());
        m_pChain = reinterpret_cast<std::int32_t*>(m_pCache + nBones);
        for (std::int64_t b = 0; b < nBones; ++b)
            m_pCache[b].scale.w = std::bit_cast<float>(kNotComputed);
    }
    bool Ready() const { return m_pCache != nullptr; }

    // The global entry of bone b (its parents below b, checked beforehand);
    // a also receives its rigid matrix.
    const PoseSRT& Global(std::int32_t b, SMatrix44& a)
    {
        std::int32_t x = b, n = 0;
        if (!Computed(x)) {
            for (;;) {
                const std::int32_t p = ParentOf(m_pPose[x]);
                if (p < 0) {
                    m_pCache[x] = m_pPose[x];
                    break;
                }
                m_pChain[n++] = x;
                x = p;
                if (Computed(x))
                    break;
            }
        }
        const PoseSRT& top = m_pCache[x];
        SVector4 g = top.scale;
        vexa::MakeMatrixFromQuaternionTranslation(a, AsQuaternion(top.rotation), top.translation);
        while (n > 0) {
            const std::int32_t c = m_pChain[--n];
            const PoseSRT& local = m_pPose[c];
            const SVector4 scale = {g.x * local.scale.x, g.y * local.scale.y, g.z * local.scale.z, local.scale.w};
            SMatrix44 l;
            vexa::MakeMatrixFromQuaternionTranslation(
                l, AsQuaternion(local.rotation),
                {g.x * local.translation.x, g.y * local.translation.y, g.z * local.translation.z, 0.0f});
            a = vexa::TransformVectorByMatrix(l, a);
            const SVector4 t = a.Row(3);
            m_pCache[c] = {scale, AsVector(UnitQuaternionOf(a)), {t.x, t.y, t.z, local.translation.w}};
            g = scale;
        }
        return m_pCache[b];
    }

private:
    bool Computed(std::int32_t b) const { return std::bit_cast<std::uint32_t>(m_pCache[b].scale.w) != kNotComputed; }

    ScriptScratch m_scratch;
    const PoseSRT* m_pPose;
    PoseSRT* m_pCache = nullptr;
    std::int32_t* m_pChain = nullptr;
};

// Every bone 0 .. nBones - 1 has a parent below its own index or none.
bool HierarchyIsOrdered(const PoseSRT* pPose, std::int64_t nBones)
{
    for (std::int64_t b = 0; b < nBones; ++b) {
        if (ParentOf(pPose[b]) >= b)
            return false;
    }
    return true;
}

// The bone mask of argument 5: off unless it is a reference to a structure
// whose integer member is not 0.
class BoneMask {
public:
    BoneMask(ScriptHostCall& call, const ScriptUserContext& context, bool bMasked)
    {
        if (!bMasked || call.GetArgumentCount() <= 5)
            return;
        ScriptVariableRef ref;
        ScriptVariableRef members[2];
        std::int32_t nOn = 0;
        if (GetScriptVariableRef(context.ArgumentBuffer[5], ref, call) && ref.CopyFrom(members) &&
            members[0].ReadInteger(nOn) && nOn != 0) {
            m_bOn = true;
            m_words = members[1];
        }
    }
    // Whether bone b is processed; bFirst for the call's first bone.
    bool Selects(std::int32_t b, bool bFirst)
    {
        if (!m_bOn)
            return true;
        if (bFirst || b % 32 == 0) {
            ScriptVariableRef element;
            std::int32_t nWord = 0;
            if (b / 32 < 0xffff && m_words.GetElement(element, static_cast<std::uint16_t>(b / 32)) &&
                element.ReadInteger(nWord))
                m_nWord = static_cast<std::uint32_t>(nWord);
        }
        return (m_nWord >> (b % 32)) & 1u;
    }

private:
    bool m_bOn = false;
    ScriptVariableRef m_words;
    std::uint32_t m_nWord = 0;
};

// Local entries to global matrices (bMatrices) or global entries.
std::uint16_t LocalToGlobal(ScriptHostCall& call, bool bMatrices, bool bMasked)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    if (!pContext)
        return kHostCallFailed;
    const std::int32_t n = cursor.elementCount;
    std::uint8_t* pMatrices[1] = {};
    if (bMatrices && !ReadOperands(*pContext, "m", pMatrices))
        return kHostCallFailed;
    if (bMasked && call.GetArgumentCount() < 6)
        return kHostCallFailed;
    if (n <= 0)
        return 0;
    std::int32_t d = 0, s = 0;
    PoseSRT* const pOut = bMatrices ? nullptr : PoseArray(*pContext, 1, n, d);
    const PoseSRT* const pSource = PoseArray(*pContext, 3, n, s);
    if ((!bMatrices && !pOut) || !pSource)
        return kHostCallFailed;
    const std::int64_t nBones = static_cast<std::int64_t>(s) + n;
    if (!HierarchyIsOrdered(pSource, nBones))
        return kHostCallFailed;
    GlobalCache cache(*pContext, pSource, nBones + 1);
    if (!cache.Ready())
        return kHostCallFailed;
    BoneMask mask(call, *pContext, bMasked);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t b = s + i;
        if (!mask.Selects(b, i == 0))
            continue;
        SMatrix44 a;
        const PoseSRT global = cache.Global(b, a);
        if (bMatrices) {
            SMatrix44 m;
            vexa::MakeMatrixFromScaleQuaternionTranslation(m, global.scale, AsQuaternion(global.rotation),
                                                           global.translation);
            std::memcpy(pMatrices[0] + static_cast<std::int64_t>(i) * 64, &m, 64);
        } else {
            std::memcpy(&pOut[d + i], &global, sizeof(PoseSRT));
        }
    }
    return 0;
}

std::uint16_t GlobalToLocal(ScriptHostCall& call, bool bMasked)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    if (!pContext)
        return kHostCallFailed;
    const std::int32_t n = cursor.elementCount;
    cursor.nextArgument = 3;
    std::uint8_t* pMatrices[1] = {};
    if (!ReadOperands(*pContext, "M", pMatrices) || (bMasked && call.GetArgumentCount() < 6))
        return kHostCallFailed;
    if (n <= 0)
        return 0;
    std::int32_t s = 0;
    PoseSRT* const pAll = PoseArray(*pContext, 1, n, s);
    if (!pAll)
        return kHostCallFailed;
    const std::int64_t nBones = static_cast<std::int64_t>(s) + n;
    if (!HierarchyIsOrdered(pAll, nBones))
        return kHostCallFailed;
    GlobalCache cache(*pContext, pAll, nBones + 1);
    if (!cache.Ready())
        return kHostCallFailed;
    BoneMask mask(call, *pContext, bMasked);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t b = s + i;
        if (!mask.Selects(b, i == 0))
            continue;
        SMatrix44 m;
        std::memcpy(&m, pMatrices[0] + static_cast<std::int64_t>(i) * 64, 64);
        SVector4 rows[3];
        float length[3];
        for (int r = 0; r < 3; ++r) {
            rows[r] = m.Row(r);
            length[r] = std::sqrt(rows[r].x * rows[r].x + rows[r].y * rows[r].y + rows[r].z * rows[r].z);
        }
        PoseSRT& entry = pAll[b];
        const std::int32_t p = ParentOf(entry);
        SVector4 scale = {length[0], length[1], length[2], 0.0f}, translation;
        SQuaternion q;
        SMatrix44 nrm = m;
        for (int r = 0; r < 3; ++r)
            nrm.SetRow(r, {rows[r].x / length[r], rows[r].y / length[r], rows[r].z / length[r], rows[r].w / length[r]});
        if (p < 0) {
            translation = m.Row(3);
            q = UnitQuaternionOf(nrm);
        } else {
            SMatrix44 parent, inverse;
            const SVector4 g = cache.Global(p, parent).scale;
            vexa::InvertRigidMatrix(inverse, parent);
            const SMatrix44 rel = vexa::TransformVectorByMatrix(nrm, inverse);
            scale = {length[0] / g.x, length[1] / g.y, length[2] / g.z, 0.0f};
            const SVector4 t = rel.Row(3);
            translation = {t.x / g.x, t.y / g.y, t.z / g.z, 0.0f};
            q = UnitQuaternionOf(rel);
        }
        entry.scale = {scale.x, scale.y, scale.z, entry.scale.w};
        entry.rotation = AsVector(q);
        entry.translation = {translation.x, translation.y, translation.z, entry.translation.w};
    }
    return 0;
}

} // namespace

std::uint16_t LocalSRTToGlobalMatrix(ScriptHostCall& call) { return LocalToGlobal(call, true, false); }
std::uint16_t LocalSRTToGlobalMatrixWithBoneMask(ScriptHostCall& call) { return LocalToGlobal(call, true, true); }
std::uint16_t LocalSRTToGlobalSRT(ScriptHostCall& call) { return LocalToGlobal(call, false, false); }
std::uint16_t GlobalMatrixToLocalSRT(ScriptHostCall& call) { return GlobalToLocal(call, false); }
std::uint16_t GlobalMatrixToLocalSRTWithBoneMask(ScriptHostCall& call) { return GlobalToLocal(call, true); }

} // namespace pelk::script::pose
