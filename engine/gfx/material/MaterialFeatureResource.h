#pragma once
// pending: feature parameter updaters and light and shadow maths. The engine
// resource object that the material shader features share. It is built
// among the start-up globals with an empty resource record and releases that
// record when it is destroyed at exit; the material features fill and use it
// once they exist.

#include <cstdint>

namespace vexa {

class MaterialFeatureResourceObject {
public:
    MaterialFeatureResourceObject() = default;
    ~MaterialFeatureResourceObject() { Release(); }
    MaterialFeatureResourceObject(const MaterialFeatureResourceObject&) = delete;
    MaterialFeatureResourceObject& operator=(const MaterialFeatureResourceObject&) = delete;

    bool IsEmpty() const { return m_pResource == nullptr && m_nResourceKind == 0; }
    // Drops the record's resource; the record is empty again.
    void Release()
    {
        m_pResource = nullptr;
        m_nResourceKind = 0;
    }

private:
    void* m_pResource = nullptr;
    std::uint32_t m_nResourceKind = 0;
};

// The process's one object, built on the first call.
MaterialFeatureResourceObject& GetMaterialFeatureResourceObject();

} // namespace vexa
