#include "engine/framework/FunctionCurves.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/FrameworkStreams.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace pelk {

namespace {

constexpr vexa::SAllocationTag kCurveTag{vexa::kTagFramework, 0, 0};
constexpr std::uint32_t kCurveStringCapacity = 256;
constexpr std::uint32_t kKeyTimesFromKeyCount = 5;
constexpr std::size_t kKeyTimesAlignment = 64;
// The tangents of keys that give none: a flat handle just beside the key.
constexpr double kDefaultTangentTime = 1e-05;
// Below this a Bezier coefficient counts as zero (the double 0x3ee9000000000000).
constexpr double kNearZero = 1.1920928955078125e-05;

const std::uint32_t g_dataBase[] = {kAnimationDataTypeHash};
const std::uint32_t g_utilBase[] = {kAnimationUtilTypeHash};
const std::uint32_t g_rigBase[] = {kRTRigTypeHash};

const PropertyDescriptor g_fcurveProperties[] = {
    {0x01000000u, kByteCodeHash, "ByteCode", ""},
};
const PropertyDescriptor g_validatorProperties[] = {
    {0x05000001u, kRealtimeRigNativeCodeObjectHashHash, "RealtimeRigNativeCodeObjectHash", ""},
    {0x05000001u, kRealtimeRigScriptCodeObjectHashHash, "RealtimeRigScriptCodeObjectHash", ""},
    {0x05000001u, kRtRigCodeHashHash, "RtRigCodeHash", ""},
    {0x05000001u, kRtRigParameterHashHash, "RtRigParameterHash", ""},
};

bool IsNearZero(double dValue)
{
    return dValue >= -kNearZero && dValue <= kNearZero;
}

// The value clamped into [minimum, maximum]; a value that is not below the
// maximum (NaN included) gives the maximum.
double ClampToRange(double dValue, double dMinimum, double dMaximum)
{
    if (!(dValue < dMaximum)) return dMaximum;
    if (!(dMinimum < dValue)) return dMinimum;
    return dValue;
}

// The smaller of two roots that lie in [0, 1], or the fallback.
double SmallerRootInUnit(double dFirst, double dSecond, double dFallback)
{
    const bool bFirst = dFirst >= 0.0 && dFirst <= 1.0;
    const bool bSecond = dSecond >= 0.0 && dSecond <= 1.0;
    if (bFirst && bSecond) return std::min(dFirst, dSecond);
    if (bFirst) return dFirst;
    return bSecond ? dSecond : dFallback;
}

// The parameter s of the Bezier segment whose time X(s) is dTime:
// a s^3 + b s^2 + c s + d = 0 over the four handle times.
double SolveBezierParameter(double dX0, double dX1, double dX2, double dX3, double dTime)
{
    const double a = dX3 - 3.0 * dX2 + 3.0 * dX1 - dX0;
    const double b = 3.0 * dX2 - 6.0 * dX1 + 3.0 * dX0;
    const double c = 3.0 * dX1 - 3.0 * dX0;
    const double d = dX0 - dTime;
    if (IsNearZero(a)) {
        if (IsNearZero(b)) return IsNearZero(c) ? 0.0 : -d / c;
        const double r = c * c - 4.0 * b * d;
        if (r < 0.0) return 0.0;
        const double dRoot = std::sqrt(r);
        return SmallerRootInUnit((-c + dRoot) / (2.0 * b), (-c - dRoot) / (2.0 * b), 1.0);
    }
    const double D = 18.0 * a * b * c * d - 4.0 * b * b * b * d + b * b * c * c - 4.0 * a * c * c * c -
                     27.0 * a * a * d * d;
    const double D1 = 2.0 * b * b * b - 9.0 * a * b * c + 27.0 * a * a * d;
    if (IsNearZero(D)) {
        const double K = std::cbrt(-4.0 * D1);
        return SmallerRootInUnit((2.0 * K - 2.0 * b) / (6.0 * a), (-K - 2.0 * b) / (6.0 * a), 1.0);
    }
    if (D > 0.0) {
        // Three real roots: the trigonometric form.
        const double B = b / a;
        const double C = c / a;
        const double Dd = d / a;
        const double p = C - B * B / 3.0;
        if (!(-p > 0.0)) return 0.0;
        const double q = Dd - B * C / 3.0 + 2.0 * B * B * B / 27.0;
        const double m = 2.0 * std::sqrt(-p / 3.0);
        const double w = 3.0 * q / (p * m);
        if (!(w >= -1.0 && w <= 1.0)) return 0.0;
        const double theta = std::acos(w) / 3.0;
        const double roots[] = {m * std::cos(theta) - B / 3.0,
                                m * std::cos(theta + 2.0943951023931953) - B / 3.0,
                                m * std::cos(theta + 4.1887902047863905) - B / 3.0};
        double dBest = 0.0;
        bool bFound = false;
        for (const double dRoot : roots) {
            if (dRoot >= 0.0 && dRoot <= 1.0 && (!bFound || dRoot < dBest)) {
                dBest = dRoot;
                bFound = true;
            }
        }
        return dBest;
    }
    // One real root: Cardano's form.
    const double R = 3.0 * a * std::sqrt(-3.0 * D);
    return (std::cbrt(4.0 * (R - D1)) + std::cbrt(4.0 * (-D1 - R)) - 2.0 * b) / (6.0 * a);
}

// Reads the strings of a curve description; the first failure sticks.
class CCurveTextReader {
public:
    explicit CCurveTextReader(const CreationParameter* pParameter)
        : m_stream(pParameter), m_nLeft(GetParameterValueBytes(pParameter->m_nFlags))
    {
    }

    bool Failed() const { return m_bFailed; }
    // Bytes not read yet: every string still to come takes at least one.
    std::uint64_t BytesLeft() const { return m_nLeft; }

    const char* Next()
    {
        if (m_bFailed) return "";
        if (ReadZeroTerminatedString(m_stream, m_text, kCurveStringCapacity) == nullptr) {
            m_bFailed = true;
            return "";
        }
        const std::size_t nLength = std::strlen(m_text) + 1;
        m_nLeft = m_nLeft > nLength ? m_nLeft - nLength : 0;
        return m_text;
    }
    void Skip() { Next(); }
    // C integer conversion, saturating instead of overflowing.
    std::int32_t Integer()
    {
        const char* const pszText = Next();
        errno = 0;
        const long nValue = std::strtol(pszText, nullptr, 10);
        return static_cast<std::int32_t>(std::clamp<long>(nValue, INT_MIN, INT_MAX));
    }
    double Real() { return std::strtod(Next(), nullptr); }
    // The terminator strings: one that starts with a line feed, or the
    // empty one.
    void ExpectLineFeed()
    {
        if (Next()[0] != '\n') m_bFailed = true;
    }
    void ExpectEmpty()
    {
        if (Next()[0] != '\0') m_bFailed = true;
    }

private:
    ParameterValueStream m_stream;
    std::uint64_t m_nLeft;
    bool m_bFailed = false;
    char m_text[kCurveStringCapacity] = {};
};

// Reads one key; false (and no key) for a kind outside 0-3, which consumes
// only its kind string.
bool ReadCurveKey(CCurveTextReader& reader, FCurveKey& key, std::uint32_t& nMode)
{
    const std::int32_t nKind = reader.Integer();
    if (nKind < 0 || nKind > 3) return false;
    key = FCurveKey{};
    key.m_dTime = reader.Real();
    key.m_dOutgoingValue = reader.Real();
    key.m_dIncomingValue = nKind >= 2 ? reader.Real() : key.m_dOutgoingValue;
    if (nKind == 0 || nKind == 2) {
        key.m_dOutTangentTime = reader.Real();
        key.m_dOutTangentValue = reader.Real();
        key.m_dInTangentTime = reader.Real();
        key.m_dInTangentValue = reader.Real();
        reader.Skip();
        const std::int32_t nGivenMode = reader.Integer();
        if (nGivenMode != 0) nMode = static_cast<std::uint32_t>(nGivenMode);
        key.m_nMode = nMode;
        if (nKind == 0)
            reader.ExpectLineFeed();
        else
            reader.ExpectEmpty();
    } else {
        key.m_dOutTangentTime = kDefaultTangentTime;
        key.m_dInTangentTime = -kDefaultTangentTime;
        key.m_nMode = nMode;
        reader.Skip();
        reader.ExpectEmpty();
    }
    return true;
}

} // namespace

// ---- Curves ------------------------------------------------------------------

CFCurve::CFCurve(vexa::IMemoryAllocator* pAllocator, FCurveKey* pKeys, double* pKeyTimes,
                 std::uint32_t nKeyCount, double dDefault, double dMinimum, double dMaximum)
    : m_pAllocator(pAllocator), m_pKeyTimes(pKeyTimes), m_pKeys(pKeys), m_nKeyCount(nKeyCount),
      m_dDefault(dDefault), m_dMinimum(dMinimum), m_dMaximum(dMaximum)
{
    const double dLast = nKeyCount != 0 ? pKeys[nKeyCount - 1].m_dTime : 0.0;
    SetLength(static_cast<float>(dLast > 0.0 ? dLast : 0.0));
    InitSpinLock(m_lock);
}

CFCurve::~CFCurve()
{
    if (m_pKeys != nullptr) m_pAllocator->Free(m_pKeys);
    if (m_pKeyTimes != nullptr) m_pAllocator->Free(m_pKeyTimes);
}

int CFCurve::Sample(std::uint32_t nChannel, float fTime, float* pOut)
{
    return SampleFCurve(this, nChannel, fTime, pOut);
}

bool InterpolateFCurveSegment(const FCurveKey& earlier, double& dFraction, double& dValue, double dTime,
                              const FCurveKey& later)
{
    if (!(dTime > earlier.m_dTime)) {
        dValue = earlier.m_dOutgoingValue;
        dFraction = 0.0;
        return true;
    }
    if (!(dTime < later.m_dTime)) {
        dValue = later.m_dIncomingValue;
        dFraction = 1.0;
        return true;
    }
    switch (earlier.m_nMode) {
    case kFCurveHold:
        dValue = earlier.m_dOutgoingValue;
        dFraction = 0.0;
        return true;
    case kFCurveLinear: {
        const double u = (dTime - earlier.m_dTime) / (later.m_dTime - earlier.m_dTime);
        dValue = (1.0 - u) * earlier.m_dOutgoingValue + u * later.m_dIncomingValue;
        dFraction = u;
        return true;
    }
    case kFCurveBezier: {
        double s = SolveBezierParameter(earlier.m_dTime, earlier.m_dTime + earlier.m_dOutTangentTime,
                                        later.m_dTime + later.m_dInTangentTime, later.m_dTime, dTime);
        if (!(s < 1.0))
            s = 1.0;
        else if (s < 0.0)
            s = 0.0;
        const double y0 = earlier.m_dOutgoingValue;
        const double y1 = earlier.m_dOutgoingValue + earlier.m_dOutTangentValue;
        const double y2 = later.m_dIncomingValue + later.m_dInTangentValue;
        const double y3 = later.m_dIncomingValue;
        const double r = 1.0 - s;
        dValue = r * r * r * y0 + 3.0 * r * r * s * y1 + 3.0 * r * s * s * y2 + s * s * s * y3;
        dFraction = s;
        return true;
    }
    default:
        return false;
    }
}

double EvaluateFCurve(CFCurve* pCurve, double dTime)
{
    AcquireSpinLock(pCurve->m_lock);
    const std::uint32_t nCount = pCurve->m_nKeyCount;
    const FCurveKey* const pKeys = pCurve->m_pKeys;
    double dValue = pCurve->m_dDefault;
    if (nCount != 0) {
        std::uint32_t i = 0;
        if (const double* const pTimes = pCurve->m_pKeyTimes) {
            while (i < nCount && !(pTimes[i] > dTime)) ++i;
        } else {
            while (i < nCount && !(pKeys[i].m_dTime > dTime)) ++i;
        }
        double dFraction = 0.0;
        if (i == 0)
            dValue = pKeys[0].m_dOutgoingValue;
        else if (i == nCount)
            dValue = pKeys[nCount - 1].m_dIncomingValue;
        else if (!InterpolateFCurveSegment(pKeys[i - 1], dFraction, dValue, dTime, pKeys[i]))
            dValue = 0.0;
    }
    const double dResult = ClampToRange(dValue, pCurve->m_dMinimum, pCurve->m_dMaximum);
    ReleaseSpinLock(pCurve->m_lock);
    return dResult;
}

int SampleFCurve(CFCurve* pCurve, std::uint32_t, float fTime, float* pOut)
{
    pOut[0] = static_cast<float>(EvaluateFCurve(pCurve, fTime));
    return 1;
}

float QueryObjectFloat(CFrameworkContext*, float fTime, ObjectRecord* pRecord, float fDefault)
{
    if (pRecord == nullptr || pRecord->m_pInstance == nullptr) return fDefault;
    auto* const pPlayer = static_cast<IPlayerInterface*>(pRecord->m_pInstance);
    const float fLength = pPlayer->GetLength();
    if (!(fTime > 0.0f))
        fTime = 0.0f;
    else if (fTime > fLength)
        fTime = fLength;
    float values[4] = {fDefault, 0.0f, 0.0f, 0.0f};
    pPlayer->Sample(0, fTime, values);
    return values[0];
}

bool CreateFCurveInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord,
                          const CreationParameterList* pParams)
{
    const CreationParameter* const pByteCode =
        pParams != nullptr ? FindCreationParameter(*pParams, kByteCodeHash, kValueUInt8) : nullptr;
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    if (pByteCode == nullptr || pAllocator == nullptr) {
        ClearRecordInstance(pContext, pRecord);
        return false;
    }
    CCurveTextReader reader(pByteCode);
    reader.Skip();
    const std::int32_t nDeclaredKeys = reader.Integer();
    reader.Skip();
    reader.Integer();
    const double dDefault = reader.Real();
    const double dMinimum = reader.Real();
    const double dMaximum = reader.Real();
    reader.Integer();
    reader.Skip();
    reader.ExpectLineFeed();
    // Every key takes at least its kind string: a count the bytes left
    // cannot hold is refused before anything is allocated.
    const std::uint32_t nKeys = nDeclaredKeys > 0 ? static_cast<std::uint32_t>(nDeclaredKeys) : 0;
    if (reader.Failed() || nKeys > reader.BytesLeft()) {
        ClearRecordInstance(pContext, pRecord);
        return false;
    }
    FCurveKey* pKeys = nullptr;
    if (nKeys != 0) {
        pKeys =
            static_cast<FCurveKey*>(pAllocator->Allocate(sizeof(FCurveKey) * std::size_t{nKeys}, &kCurveTag));
        if (pKeys == nullptr) {
            ClearRecordInstance(pContext, pRecord);
            return false;
        }
    }
    std::uint32_t nStored = 0;
    std::uint32_t nMode = kFCurveHold;
    for (std::uint32_t i = 0; i < nKeys && !reader.Failed(); ++i) {
        FCurveKey key;
        if (ReadCurveKey(reader, key, nMode)) new (pKeys + nStored++) FCurveKey(key);
    }
    void* pCurveBlock = nullptr;
    if (!reader.Failed()) pCurveBlock = pAllocator->Allocate(sizeof(CFCurve), &kCurveTag);
    if (pCurveBlock == nullptr) {
        if (pKeys != nullptr) pAllocator->Free(pKeys);
        ClearRecordInstance(pContext, pRecord);
        return false;
    }
    if (nStored == 0 && pKeys != nullptr) {
        pAllocator->Free(pKeys);
        pKeys = nullptr;
    }
    // Without room for the separate times the curve scans its keys.
    double* pKeyTimes = nullptr;
    if (nStored >= kKeyTimesFromKeyCount) {
        pKeyTimes = static_cast<double*>(pAllocator->AllocateAligned(sizeof(double) * std::size_t{nStored},
                                                                     kKeyTimesAlignment, &kCurveTag));
        for (std::uint32_t i = 0; pKeyTimes != nullptr && i < nStored; ++i) pKeyTimes[i] = pKeys[i].m_dTime;
    }
    IPlayerInterface* const pCurve =
        new (pCurveBlock) CFCurve(pAllocator, pKeys, pKeyTimes, nStored, dDefault, dMinimum, dMaximum);
    pRecord->m_pInstance = pCurve;
    pRecord->m_nStateWord.fetch_or(kBuildStagesMask);
    return true;
}

void DestroyFCurveInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    if (pRecord->m_pInstance != nullptr) {
        auto* const pCurve = static_cast<CFCurve*>(static_cast<IPlayerInterface*>(pRecord->m_pInstance));
        pCurve->~CFCurve();
        pContext->GetAllocatorA()->Free(pCurve);
    }
    ClearRecordInstance(pContext, pRecord);
}

// ---- Value holders and validators -----------------------------------------------

CFCurveValue::CFCurveValue(ObjectRecord* const* ppCurves, std::uint32_t nCurves)
    : m_nCurveCount(std::min(nCurves, kMaxCurves))
{
    std::copy(ppCurves, ppCurves + m_nCurveCount, m_apCurves);
}

bool CreateFCurveValueInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                               const CreationParameterList* pParams, std::uint32_t nCurves)
{
    nCurves = std::clamp<std::uint32_t>(nCurves, 1, CFCurveValue::kMaxCurves);
    IObjectTypeInfo* const pType = nCurves == 1   ? GetFCurveValueObjectTypeInfo()
                                   : nCurves == 2 ? GetFCurveValue2ObjectTypeInfo()
                                                  : GetFCurveValue3ObjectTypeInfo();
    std::uint32_t hashes[CFCurveValue::kMaxCurves] = {};
    if (pParams != nullptr) {
        void* const destinations[] = {hashes};
        const std::uint32_t sizes[] = {4 * nCurves};
        ReadPropertyValues(pType, destinations, sizes, 1, *pParams);
    }
    ObjectRecord* curves[CFCurveValue::kMaxCurves] = {};
    std::uint32_t nTaken = 0;
    auto giveBack = [&] {
        while (nTaken > 0) ReleaseObjectThroughSlot(curves[--nTaken], pContext);
        ClearRecordInstance(pContext, pRecord);
        return false;
    };
    for (; nTaken < nCurves; ++nTaken) {
        ObjectSlot* const pSlot = AcquireObjectByNameHash(pContext, pTask, hashes[nTaken]);
        if (pSlot == nullptr) return giveBack();
        ObjectRecord* const pCurve = GetSlotObject(pSlot);
        if (pCurve != nullptr) AddObjectReference(pCurve);
        ReleaseAcquiredObject(pSlot, pTask, pContext);
        if (pCurve == nullptr) return giveBack();
        curves[nTaken] = pCurve;
    }
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    void* const pBlock =
        pAllocator != nullptr ? pAllocator->Allocate(sizeof(CFCurveValue), &kCurveTag) : nullptr;
    if (pBlock == nullptr) return giveBack();
    pRecord->m_pInstance = new (pBlock) CFCurveValue(curves, nCurves);
    pRecord->m_nStateWord.fetch_or(kBuildStagesMask);
    return true;
}

void DestroyFCurveValueInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    if (auto* const pValue = static_cast<CFCurveValue*>(pRecord->m_pInstance)) {
        for (std::uint32_t i = 0; i < pValue->m_nCurveCount; ++i) {
            if (ObjectRecord* const pCurve = pValue->m_apCurves[i]) {
                pValue->m_apCurves[i] = nullptr;
                ReleaseObjectThroughSlot(pCurve, pContext);
            }
        }
        pValue->~CFCurveValue();
        pContext->GetAllocatorA()->Free(pValue);
    }
    ClearRecordInstance(pContext, pRecord);
}

bool CreateValidatorInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord,
                             const CreationParameterList* pParams)
{
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    void* const pBlock =
        pAllocator != nullptr ? pAllocator->Allocate(sizeof(CValidator), &kCurveTag) : nullptr;
    if (pBlock == nullptr) {
        ClearRecordInstance(pContext, pRecord);
        return false;
    }
    auto* const pValidator = new (pBlock) CValidator;
    if (pParams != nullptr) {
        void* const destinations[] = {&pValidator->m_nNativeCodeObjectHash,
                                      &pValidator->m_nScriptCodeObjectHash, &pValidator->m_nRigCodeHash,
                                      &pValidator->m_nRigParameterHash};
        const std::uint32_t sizes[] = {4, 4, 4, 4};
        ReadPropertyValues(GetValidatorObjectTypeInfo(), destinations, sizes, 4, *pParams);
    }
    pRecord->m_pInstance = pValidator;
    pRecord->m_nStateWord.fetch_or(kBuildStagesMask);
    return true;
}

void DestroyValidatorInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    if (auto* const pValidator = static_cast<CValidator*>(pRecord->m_pInstance)) {
        pValidator->~CValidator();
        pContext->GetAllocatorA()->Free(pValidator);
    }
    ClearRecordInstance(pContext, pRecord);
}

// ---- Type infos ------------------------------------------------------------------

CFCurveTypeInfo::CFCurveTypeInfo()
    : CFixedObjectTypeInfo("FCurve", kFCurveTypeHash, g_dataBase, 1, g_fcurveProperties, 1)
{
}

namespace {

const char* FCurveValueName(std::uint32_t nCurves)
{
    return nCurves == 1 ? "FCurveValue" : nCurves == 2 ? "FCurveValue2" : "FCurveValue3";
}

std::uint32_t FCurveValueHash(std::uint32_t nCurves)
{
    return nCurves == 1 ? kFCurveValueTypeHash : nCurves == 2 ? kFCurveValue2TypeHash : kFCurveValue3TypeHash;
}

} // namespace

CFCurveValueTypeInfo::CFCurveValueTypeInfo(std::uint32_t nCurves)
    : CFixedObjectTypeInfo(FCurveValueName(nCurves), FCurveValueHash(nCurves), g_utilBase, 1, &m_property, 1),
      m_nCurves(std::clamp<std::uint32_t>(nCurves, 1, CFCurveValue::kMaxCurves)),
      m_property{0x05000000u | m_nCurves, kFCurveAnimationDataObjectNameHashHash,
                 "FCurveAnimationDataObjectNameHash", ""}
{
}

std::uint32_t CFCurveValueTypeInfo::EnumerateInstanceProperties(ParameterDescriptor* pOut,
                                                                std::uint32_t nCount, std::uint32_t nFirst)
{
    if (nFirst > 0 || nCount == 0) return 0;
    *pOut = ParameterDescriptor{0x88000000u | m_nCurves, kCurrentValueHash, "CurrentValue",
                                offsetof(CFCurveValue, m_afCurrentValue)};
    return 1;
}

CValidatorTypeInfo::CValidatorTypeInfo()
    : CFixedObjectTypeInfo("Validator", kValidatorTypeHash, g_rigBase, 1, g_validatorProperties, 4)
{
}

CFCurveTypeInfo* GetFCurveObjectTypeInfo()
{
    static CFCurveTypeInfo s_info;
    return &s_info;
}

CFCurveValueTypeInfo* GetFCurveValueObjectTypeInfo()
{
    static CFCurveValueTypeInfo s_info(1);
    return &s_info;
}

CFCurveValueTypeInfo* GetFCurveValue2ObjectTypeInfo()
{
    static CFCurveValueTypeInfo s_info(2);
    return &s_info;
}

CFCurveValueTypeInfo* GetFCurveValue3ObjectTypeInfo()
{
    static CFCurveValueTypeInfo s_info(3);
    return &s_info;
}

CValidatorTypeInfo* GetValidatorObjectTypeInfo()
{
    static CValidatorTypeInfo s_info;
    return &s_info;
}

// ---- Native rig code ----------------------------------------------------------------

bool InheritsFromNativeFunction(ITypeInfo* pInfo, CFrameworkContext* pContext)
{
    return InheritsFromTypeHash(pInfo, pContext, kNativeFunctionTypeHash);
}

bool BindNativeFunction(NativeRigCode* pCode, CFrameworkContext* pContext)
{
    if (pCode == nullptr) return false;
    ITypeInfo* const pInfo = FindTypeInfoByHash(pContext, pCode->m_nNativeFunctionTypeHash);
    if (pInfo == nullptr) return true;
    if (pInfo->GetTypeHash() != kNativeFunctionTypeHash && !InheritsFromNativeFunction(pInfo, pContext))
        return true;
    // The category itself, or a type that claims the base without
    // describing a function, has no check word to agree with.
    const auto* const pFunction = dynamic_cast<const INativeFunctionTypeInfo*>(pInfo);
    if (pFunction == nullptr || pFunction->GetCheckWord() != pCode->m_nExpectedCheckWord) return false;
    pCode->m_pCallback = pFunction->GetFunction();
    return true;
}

bool HasNativeRigCallback(const NativeRigCode* pCode)
{
    return pCode != nullptr && pCode->m_pCallback != nullptr;
}

std::uint64_t InvokeNativeRigCallback(const NativeRigCode* pCode, void* pFirst, void* pSecond, void* pThird)
{
    return HasNativeRigCallback(pCode) ? pCode->m_pCallback(pFirst, pSecond, pThird) : 0;
}

} // namespace pelk
