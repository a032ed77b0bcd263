#pragma once
// Function curves, the objects that hold them, and rig validators:
//
//   FCurve        (Animation::Data) a keyed curve of one double over time
//                 (CFCurve), made from the text description in its
//                 "ByteCode" parameter; evaluated with hold, linear and
//                 cubic Bezier segments and clamped to its value range.
//                 Animation players and the video player implement the same
//                 sampling interface (IPlayerInterface).
//   FCurveValue, FCurveValue2, FCurveValue3  (Animation::Util) hold one, two
//                 or three curve objects alive (a reference and a strong
//                 reference each) and publish what is read from them as
//                 "CurrentValue" (N floats).
//   Validator     (Animation::RTRig) the four hashes that bind a realtime
//                 rig to its code and parameters.
//
// The "ByteCode" description is a run of zero-terminated ASCII strings of at
// most 255 characters, integers in decimal and reals in C floating-point
// text:
//   header  10 strings: [1] key count, [4] default value, [5] minimum,
//           [6] maximum, [9] starting with a line feed; the rest ignored;
//   keys    each starts with its kind:
//     0  time, value, out-tangent time and value, in-tangent time and value,
//        (ignored), mode (0 keeps the current one), a line-feed string;
//     1  time, value, (ignored), an empty string;
//     2  time, outgoing value, incoming value, the four tangent offsets,
//        (ignored), mode, an empty string;
//     3  time, outgoing value, incoming value, (ignored), an empty string.
//   Kinds 1 and 3 take the tangents (1e-05, 0) out and (-1e-05, 0) in and
//   the current mode, which starts as 1 (hold). A key of another kind
//   consumes only its kind string and is left out of the curve.
//
// Concurrency: a curve never changes after creation; EvaluateFCurve holds
// the curve's spin lock for the whole evaluation. Value holders and
// validators take no lock.

#include "engine/framework/FixedObjectTypeInfo.h"
#include "engine/framework/LockWords.h"

#include <cstddef>
#include <cstdint>

namespace vexa {
class IMemoryAllocator;
}

namespace pelk {

class CFrameworkContext;
class CTask;
class ITypeInfo;
struct ObjectRecord;

inline constexpr std::uint32_t kFCurveTypeHash = 0xc27bf870u;
inline constexpr std::uint32_t kFCurveValueTypeHash = 0xb1d45d29u;
inline constexpr std::uint32_t kFCurveValue2TypeHash = 0xfb67fab7u;
inline constexpr std::uint32_t kFCurveValue3TypeHash = 0x35329c96u;
inline constexpr std::uint32_t kValidatorTypeHash = 0x7a06039fu;
inline constexpr std::uint32_t kAnimationDataTypeHash = 0xe102e299u; // "Data"
inline constexpr std::uint32_t kAnimationUtilTypeHash = 0x982545c1u; // "Util"
inline constexpr std::uint32_t kRTRigTypeHash = 0xaed6e751u;         // "RTRig"
inline constexpr std::uint32_t kNativeFunctionTypeHash = 0x31c3a540u;

inline constexpr std::uint32_t kByteCodeHash = 0x7ae38475u;
inline constexpr std::uint32_t kFCurveAnimationDataObjectNameHashHash = 0xa4746423u;
inline constexpr std::uint32_t kCurrentValueHash = 0x4cfa0098u;
inline constexpr std::uint32_t kRealtimeRigNativeCodeObjectHashHash = 0xd249c9eau;
inline constexpr std::uint32_t kRealtimeRigScriptCodeObjectHashHash = 0x2b6eb4f6u;
inline constexpr std::uint32_t kRtRigCodeHashHash = 0x95e287d7u;
inline constexpr std::uint32_t kRtRigParameterHashHash = 0xae7298e9u;

// What samples a span of data over time: a curve, an animation player, the
// video player. The implementer's flags word tells the channel count (bits
// 16-30) and three marks (bits 0-14, 31 and 15). An object whose instance
// implements it stores its instance as an IPlayerInterface pointer.
class IPlayerInterface {
public:
    IPlayerInterface() = default;
    virtual ~IPlayerInterface() = default;
    IPlayerInterface(const IPlayerInterface&) = delete;
    IPlayerInterface& operator=(const IPlayerInterface&) = delete;

    virtual std::uint32_t GetChannelCount() = 0;
    virtual std::uint32_t GetLowFlags() = 0; // bits 0-14
    virtual bool GetHighFlag() = 0;          // bit 31
    virtual bool GetMiddleFlag() = 0;        // bit 15
    virtual std::uint32_t GetChannelId(std::uint32_t nChannel, float fTime) = 0;
    // Writes the channel's values at the time; the number of values.
    virtual int Sample(std::uint32_t nChannel, float fTime, float* pOut) = 0;

    // The time span the data covers; 0 until set.
    float GetLength() const { return m_fLength; }
    void SetLength(float fLength) { m_fLength = fLength; }

private:
    float m_fLength = 0.0f;
};

// Interpolation of the segment that starts at a key.
enum EFCurveMode : std::uint32_t {
    kFCurveHold = 1,
    kFCurveLinear = 2,
    kFCurveBezier = 3,
};

struct FCurveKey {
    std::uint32_t m_nMode = kFCurveHold;
    double m_dTime = 0.0;
    double m_dOutTangentTime = 0.0; // first Bezier handle, relative to this key
    double m_dOutTangentValue = 0.0;
    double m_dInTangentTime = 0.0; // second Bezier handle of the segment ending here
    double m_dInTangentValue = 0.0;
    double m_dOutgoingValue = 0.0; // where a segment starting here begins
    double m_dIncomingValue = 0.0; // where a segment ending here ends
};

// The instance of an FCurve object.
class CFCurve final : public IPlayerInterface {
public:
    static constexpr std::uint32_t kFlags = 0x80018000u; // one channel, bits 31 and 15

    // Takes over the keys (and key times, one per key or null) allocated
    // from pAllocator.
    CFCurve(vexa::IMemoryAllocator* pAllocator, FCurveKey* pKeys, double* pKeyTimes, std::uint32_t nKeyCount,
            double dDefault, double dMinimum, double dMaximum);
    ~CFCurve() override;

    std::uint32_t GetChannelCount() override { return (m_nFlags >> 16) & 0x7fffu; }
    std::uint32_t GetLowFlags() override { return m_nFlags & 0x7fffu; }
    bool GetHighFlag() override { return (m_nFlags & 0x80000000u) != 0; }
    bool GetMiddleFlag() override { return (m_nFlags & 0x8000u) != 0; }
    std::uint32_t GetChannelId(std::uint32_t, float) override { return 0; }
    int Sample(std::uint32_t nChannel, float fTime, float* pOut) override;

    std::uint32_t GetKeyCount() const { return m_nKeyCount; }
    const FCurveKey* GetKeys() const { return m_pKeys; }
    // The separate key-time array, kept with five keys or more.
    const double* GetKeyTimes() const { return m_pKeyTimes; }
    double GetDefault() const { return m_dDefault; }
    double GetMinimum() const { return m_dMinimum; }
    double GetMaximum() const { return m_dMaximum; }

private:
    friend double EvaluateFCurve(CFCurve* pCurve, double dTime);

    vexa::IMemoryAllocator* m_pAllocator;
    double* m_pKeyTimes;
    FCurveKey* m_pKeys;
    std::uint32_t m_nKeyCount;
    double m_dDefault;
    double m_dMinimum;
    double m_dMaximum;
    std::uint32_t m_nFlags = kFlags;
    LockWord m_lock{0};
};

// The curve's value at the time, clamped into [minimum, maximum]. Without
// keys it is the default. Otherwise the first key later than the time ends
// the segment that is interpolated; when that is the first key the value is
// its outgoing value, and when no key is later, the last key's incoming
// value. A segment of an unknown mode gives 0 before the clamp.
double EvaluateFCurve(CFCurve* pCurve, double dTime);
// The value between two keys at the time and how far along the segment it
// lies (the Bezier parameter for mode 3); false for a mode that has no
// value.
bool InterpolateFCurveSegment(const FCurveKey& earlier, double& dFraction, double& dValue, double dTime,
                              const FCurveKey& later);
// The curve's sampling: out[0] = the value at the time; 1.
int SampleFCurve(CFCurve* pCurve, std::uint32_t nChannel, float fTime, float* pOut);

// A float of any object whose instance implements IPlayerInterface: channel
// 0 sampled at the time clamped into [0, its length]; the default when the
// record or its instance is missing.
float QueryObjectFloat(CFrameworkContext* pContext, float fTime, ObjectRecord* pRecord, float fDefault);

// The instance of the three value types.
class CFCurveValue final {
public:
    static constexpr std::uint32_t kMaxCurves = 3;

    CFCurveValue(ObjectRecord* const* ppCurves, std::uint32_t nCurves);

    float m_afCurrentValue[kMaxCurves] = {}; // "CurrentValue": the first N in use
    ObjectRecord* m_apCurves[kMaxCurves] = {};
    std::uint32_t m_nCurveCount = 0;
};

// The instance of a Validator object.
class CValidator final {
public:
    std::uint32_t m_nNativeCodeObjectHash = 0; // "RealtimeRigNativeCodeObjectHash"
    std::uint32_t m_nScriptCodeObjectHash = 0; // "RealtimeRigScriptCodeObjectHash"
    std::uint32_t m_nRigCodeHash = 0;          // "RtRigCodeHash"
    std::uint32_t m_nRigParameterHash = 0;     // "RtRigParameterHash"
    std::uint64_t m_nReserved = 0;
};

// Type-info operations. A curve without "ByteCode", with a string that
// cannot be read (the data ends, or 256 bytes pass without a terminator), a
// wrong terminator string or a key count the data cannot hold, and any
// refused allocation, fail creation: no instance, nothing kept, the
// record's dependency list released. A key count below 1 makes a curve
// without keys. Every type here is built at creation.
bool CreateFCurveInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                          const CreationParameterList* pParams);
void DestroyFCurveInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord);
// Every one of the N names of "FCurveAnimationDataObjectNameHash" must name a
// live object; otherwise, or when memory runs out, creation fails and gives
// back the references taken.
bool CreateFCurveValueInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                               const CreationParameterList* pParams, std::uint32_t nCurves);
void DestroyFCurveValueInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord);
bool CreateValidatorInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                             const CreationParameterList* pParams);
void DestroyValidatorInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord);

class CFCurveTypeInfo final : public CFixedObjectTypeInfo {
public:
    CFCurveTypeInfo();
    bool CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList* pParams) override
    {
        return CreateFCurveInstance(pTask, pContext, pRecord, pParams);
    }
    void DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord) override
    {
        DestroyFCurveInstance(pTask, pContext, pRecord);
    }
    bool QueryTypeFlag() override { return true; }
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t&, bool&) override { return true; }
};

// FCurveValue, FCurveValue2 and FCurveValue3: N curves.
class CFCurveValueTypeInfo final : public CFixedObjectTypeInfo {
public:
    explicit CFCurveValueTypeInfo(std::uint32_t nCurves);
    bool CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList* pParams) override
    {
        return CreateFCurveValueInstance(pTask, pContext, pRecord, pParams, m_nCurves);
    }
    void DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord) override
    {
        DestroyFCurveValueInstance(pTask, pContext, pRecord);
    }
    bool QueryTypeFlag() override { return true; }
    // "CurrentValue": N floats of the instance.
    std::uint32_t EnumerateInstanceProperties(ParameterDescriptor* pOut, std::uint32_t nCount,
                                              std::uint32_t nFirst) override;
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t&, bool&) override { return true; }
    std::uint32_t GetCurveCount() const { return m_nCurves; }

private:
    std::uint32_t m_nCurves;
    PropertyDescriptor m_property;
};

class CValidatorTypeInfo final : public CFixedObjectTypeInfo {
public:
    CValidatorTypeInfo();
    bool CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList* pParams) override
    {
        return CreateValidatorInstance(pTask, pContext, pRecord, pParams);
    }
    void DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord) override
    {
        DestroyValidatorInstance(pTask, pContext, pRecord);
    }
    bool QueryTypeFlag() override { return true; }
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t&, bool&) override { return true; }
};

CFCurveTypeInfo* GetFCurveObjectTypeInfo();
CFCurveValueTypeInfo* GetFCurveValueObjectTypeInfo();
CFCurveValueTypeInfo* GetFCurveValue2ObjectTypeInfo();
CFCurveValueTypeInfo* GetFCurveValue3ObjectTypeInfo();
CValidatorTypeInfo* GetValidatorObjectTypeInfo();

// Native rig code: the function a realtime rig's native code object runs.
// The code object names a native-function type (a type deriving from
// "NativeFunction") and the check word it expects; binding copies the
// type's function when the words agree.
using NativeRigFunction = std::uint64_t (*)(void* pFirst, void* pSecond, void* pThird);

// The type info of a native function: the function and its check word.
class INativeFunctionTypeInfo : public IObjectTypeInfo {
public:
    INativeFunctionTypeInfo(NativeRigFunction pFunction, std::uint32_t nCheckWord)
        : m_pFunction(pFunction), m_nCheckWord(nCheckWord)
    {
    }
    NativeRigFunction GetFunction() const { return m_pFunction; }
    std::uint32_t GetCheckWord() const { return m_nCheckWord; }

private:
    NativeRigFunction m_pFunction;
    std::uint32_t m_nCheckWord;
};

// The binding fields of a native rig-code instance.
struct NativeRigCode {
    std::uint32_t m_nNativeFunctionTypeHash = 0;
    std::uint32_t m_nExpectedCheckWord = 0;
    NativeRigFunction m_pCallback = nullptr;
};

// Binds the code's callback from its native-function type: true, with
// nothing bound, when the type is not registered or is no native-function
// type; false when it is one whose check word differs or that carries no
// function description.
bool BindNativeFunction(NativeRigCode* pCode, CFrameworkContext* pContext);
bool HasNativeRigCallback(const NativeRigCode* pCode);
// The callback's result with the three arguments (the code itself is not
// passed); 0 without a callback.
std::uint64_t InvokeNativeRigCallback(const NativeRigCode* pCode, void* pFirst, void* pSecond, void* pThird);
// Whether a base of the type, at any depth, is "NativeFunction".
bool InheritsFromNativeFunction(ITypeInfo* pInfo, CFrameworkContext* pContext);

} // namespace pelk
