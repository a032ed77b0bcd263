#pragma once
// Material features: named modules that add parameter rows, a shared
// parameter block and per-draw work to every shader whose archive lists
// them (see the archive's feature descriptors in ShaderArchive.h).
//
// A feature is one static `MaterialFeatureNode`, registered once per
// process under its name in a registry sorted by name hash. A shader built
// from an archive gets one `ShaderFeatureComponent` per listed feature,
// constructed in place in the shader's own memory and linked into a chain
// that engine/gfx/shaders/FeatureChain.h drives.
//
// Names hash as h = h * 27 + c over the name's bytes read as signed 8-bit
// values, in wrapping 32-bit arithmetic (ShaderOptionHash); the empty name
// hashes to 0.
//
// pending: the concrete feature modules ("EnvMap", "WaterDrop", "NormalMap",
// "AmbientOcc", "Dir", "OcBubble", the character features and the others)
// with their registrars, component classes, parameter ranges and defaults,
// shared parameter blocks and module settings; they build on the node and
// component bases here.
//
// Threads: registration runs at start-up, each feature's registrar through
// a thread-safe one-time static (RegisterMaterialFeatureOnce); inserts and
// unlinks are serialised by a lock, look-ups take none (the registry is
// only read once shaders are being built). Components are used by the
// thread that builds or draws their shader.

#include <cstdint>

namespace vexa {

class CResource;
class CShader;
class IMemoryAllocator;
class ShaderArchive;
struct ShaderParameterBlock;
struct ShaderParameterNameTable;
// The asynchronous compute target that compute-dispatching shaders bind on.
class CComputeTarget;

// ---- Components ------------------------------------------------------------

// The per-shader instance of a feature. The operations are virtual in this
// order: destroy, link, create a shared block, initialise, bind for a
// compute target, bind, unbind for a compute target, unbind, update for a
// compute target, update, enumerate parameters, take a system resource,
// match a name. The base answers: destroy ends the object's life (nothing
// freed: the memory belongs to the shader), link returns its argument, no
// shared block, initialise and both binds succeed, the other operations do
// nothing, and a name matches when hash and name equal the descriptor's.
class ShaderFeatureComponent {
public:
    ShaderFeatureComponent() = default;
    ShaderFeatureComponent(const ShaderFeatureComponent&) = delete;
    ShaderFeatureComponent& operator=(const ShaderFeatureComponent&) = delete;

    // Runs the component's destructors (derived classes release what they
    // hold there) and leaves the memory to its owner, whatever the flags.
    virtual void Destroy(std::uint32_t nFlags);
    // Appends the component's parameter rows to the descriptor chain: returns
    // the component's own node (linked after pPrevious), or pPrevious when it
    // has no rows.
    virtual const ShaderParameterNameTable* LinkParameterNodes(const ShaderParameterNameTable* pPrevious);
    // A parameter block that every shader with this feature shares, or null.
    virtual ShaderParameterBlock* CreateSharedParameterBlock(IMemoryAllocator* pAllocator);
    virtual bool Initialize(CShader* pShader);
    virtual bool BindCompute(CComputeTarget* pTarget, CShader* pShader);
    virtual bool Bind(CShader* pShader);
    virtual void UnbindCompute(CComputeTarget* pTarget, CShader* pShader);
    virtual void Unbind(CShader* pShader);
    virtual void UpdateParametersCompute(CComputeTarget* pTarget, CShader* pShader);
    virtual void UpdateParameters(CShader* pShader);
    virtual void EnumerateParameters(CShader* pShader);
    virtual void SetSystemResource(std::uint32_t nType, void* pView, CResource* pResource, CShader* pShader);
    virtual bool MatchName(const char* pszName, std::uint32_t nHash) const;

    ShaderFeatureComponent* m_pNext = nullptr;
    const std::uint8_t* m_pDescriptor = nullptr; // the archive descriptor it was built from

protected:
    virtual ~ShaderFeatureComponent() = default;
};

// Constructs a base component in pMemory (next and descriptor cleared).
ShaderFeatureComponent* ConstructShaderFeatureComponentBase(void* pMemory);

// The base name match: the hash against the descriptor's stored hash, then
// the name byte for byte against the descriptor's name. False without a
// descriptor.
bool MatchFeatureComponentName(const ShaderFeatureComponent* pComponent, const char* pszName,
                               std::uint32_t nHash);

// ---- Nodes and the registry -------------------------------------------------

// One feature, registered once. Operations in this order: destroy, parameter
// row count, component size, construct in place, construct again (forwards
// to construct in place; the operation chain builders call).
class MaterialFeatureNode {
public:
    MaterialFeatureNode() = default;
    MaterialFeatureNode(const MaterialFeatureNode&) = delete;
    MaterialFeatureNode& operator=(const MaterialFeatureNode&) = delete;

    // Unlinks the node; flag bit 0 also deletes it (only for a node made
    // with new; the static nodes of the features are never freed).
    virtual void Destroy(std::uint32_t nFlags);
    // Rows the shader reserves for the component of this descriptor (0).
    virtual std::uint32_t GetParameterCount(const std::uint8_t* pDescriptor) const;
    // Bytes of the component of this descriptor; 0: no component.
    virtual std::uint32_t GetComponentSize(const std::uint8_t* pDescriptor) const = 0;
    // Constructs the component in pMemory (16-byte aligned, at least the
    // size above); null when the descriptor is unusable.
    virtual ShaderFeatureComponent* ConstructComponent(void* pMemory, const std::uint8_t* pDescriptor,
                                                       const ShaderArchive* pArchive) = 0;
    virtual ShaderFeatureComponent* CreateComponent(void* pMemory, const std::uint8_t* pDescriptor,
                                                    const ShaderArchive* pArchive);

    std::uint32_t m_nNameHash = 0;
    const char* m_pszName = nullptr;
    MaterialFeatureNode* m_pNext = nullptr;

protected:
    // A static node leaves the registry at process exit.
    virtual ~MaterialFeatureNode();
};

// Names the node, hashes the name and inserts the node into the registry
// before the first node whose hash is at least its own (unsigned), so equal
// hashes stand side by side with the latest first. A node already in the
// registry is moved, never linked twice. Returns the node.
MaterialFeatureNode* RegisterMaterialFeatureNode(MaterialFeatureNode* pNode, const char* pszName);
// Removes the node from the registry when it is there; nothing else.
void UnlinkMaterialFeatureNode(MaterialFeatureNode* pNode);
// The registered node whose hash and name equal the descriptor's stored
// hash and name, or null. The walk stops at the first larger hash.
MaterialFeatureNode* FindMaterialFeatureNode(const std::uint8_t* pDescriptor);
// The first node of the registry (lowest hash), or null.
MaterialFeatureNode* FirstMaterialFeatureNode();

// A feature's registrar: registers the function-local static node of type
// T under pszName on the first call, through thread-safe one-time
// initialisation; later calls (from any thread) return the same node.
template <typename T> T* RegisterMaterialFeatureOnce(const char* pszName)
{
    static T s_node;
    static MaterialFeatureNode* const s_pRegistered = RegisterMaterialFeatureNode(&s_node, pszName);
    (void)s_pRegistered;
    return &s_node;
}

} // namespace vexa
