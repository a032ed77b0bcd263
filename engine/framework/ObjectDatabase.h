#pragma once
// pending: object framework core (object and scene databases, resource
// table, task graph). What the game's scene code needs of it, kept small:
//
//   - objects under 32-bit name hashes, each with typed instance data and
//     32-bit and hash-list properties addressed by property hash; an object
//     is acquired by hash (an object reference) and released, and an object
//     reached through another object's slot is held by a slot reference;
//   - databases: named groups of objects that a push makes visible on the
//     scene database stack, each push leaving build steps pending, and a pop
//     removes the last one pushed;
//   - the resource table: resources by hash whose data may still be loading,
//     held by use references, from which objects are created that finish
//     building step by step.
//
// The database serialises pushes, pops, builds and look-ups itself; any
// thread may call it. Objects of a database stay in memory as long as the
// database object does; an object created from a resource is freed when its
// last object reference goes.
//
// The real object name tree, slots and object creation (ObjectNameTree.h,
// ObjectCreation.h) and the real resource table (ResourceTable.h) are
// built; this stand-in stays the scene code's view until scene databases,
// the resource scheduler and the task graph are built on them.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace pelk {

// pending: task graph. The task a per-frame operation runs in.
class CTask;

// Typed instance data of an object (setting records, cameras, stages ...).
class IObjectInstance {
public:
    virtual ~IObjectInstance() = default;
};

class CFrameworkObject {
public:
    CFrameworkObject(std::uint32_t nNameHash, std::unique_ptr<IObjectInstance> pInstance,
                     std::uint32_t nBuildSteps = 0);
    CFrameworkObject(const CFrameworkObject&) = delete;
    CFrameworkObject& operator=(const CFrameworkObject&) = delete;

    std::uint32_t GetNameHash() const { return m_nNameHash; }
    IObjectInstance* GetInstance() const { return m_pInstance.get(); }
    template <class T> T* GetInstanceAs() const { return dynamic_cast<T*>(m_pInstance.get()); }

    std::int32_t GetObjectRefCount() const { return m_nObjectRefs.load(); }
    std::int32_t GetSlotRefCount() const { return m_nSlotRefs.load(); }

    // Properties by property hash. A 32-bit property is created by its first
    // set; reading one that is missing gives false.
    bool GetProperty(std::uint32_t nHash, std::uint32_t& nValue) const;
    void SetProperty(std::uint32_t nHash, std::uint32_t nValue);
    std::vector<std::uint32_t> GetHashListProperty(std::uint32_t nHash) const;
    void SetHashListProperty(std::uint32_t nHash, std::vector<std::uint32_t> hashes);

    // One build step of an object being built; true when it is built.
    bool StepBuild();
    bool IsBuilt() const { return m_nBuildStepsLeft.load() == 0; }

private:
    friend class CObjectDatabase;

    const std::uint32_t m_nNameHash;
    const std::unique_ptr<IObjectInstance> m_pInstance;
    std::atomic<std::int32_t> m_nObjectRefs{0};
    std::atomic<std::int32_t> m_nSlotRefs{0};
    std::atomic<std::uint32_t> m_nBuildStepsLeft;
    bool m_bCreatedFromResource = false;
    mutable std::mutex m_propertyLock;
    std::map<std::uint32_t, std::uint32_t> m_properties;
    std::map<std::uint32_t, std::vector<std::uint32_t>> m_hashLists;
};

// A resource of the resource table.
class CResourceEntry {
public:
    using Factory = std::function<std::unique_ptr<IObjectInstance>(std::uint32_t nEntry)>;

    std::uint32_t GetHash() const { return m_nHash; }
    std::int32_t GetUseRefCount() const { return m_nUseRefs.load(); }
    // How many objects were created from it.
    std::uint32_t GetCreatedCount() const { return m_nCreated.load(); }

private:
    friend class CObjectDatabase;

    CResourceEntry(std::uint32_t nHash, std::uint32_t nLoadAfterQueries, std::uint32_t nBuildSteps,
                   Factory factory)
        : m_nHash(nHash), m_nQueriesUntilLoaded(nLoadAfterQueries), m_nBuildSteps(nBuildSteps),
          m_factory(std::move(factory))
    {
    }

    const std::uint32_t m_nHash;
    std::atomic<std::uint32_t> m_nQueriesUntilLoaded;
    const std::uint32_t m_nBuildSteps;
    const Factory m_factory;
    std::atomic<std::int32_t> m_nUseRefs{0};
    std::atomic<std::uint32_t> m_nCreated{0};
};

class CObjectDatabase {
public:
    CObjectDatabase() = default;
    ~CObjectDatabase();
    CObjectDatabase(const CObjectDatabase&) = delete;
    CObjectDatabase& operator=(const CObjectDatabase&) = delete;

    // ---- Contents (start-up loading; tests) ----------------------------------
    // An object visible from now on, outside every database (the system
    // databases' objects).
    CFrameworkObject* AddObject(std::uint32_t nHash, std::unique_ptr<IObjectInstance> pInstance);
    // Declares a database that a push makes visible, leaving nBuildSteps
    // build steps pending. Declaring it again changes its build steps.
    void DefineDatabase(std::uint32_t nHash, std::uint32_t nBuildSteps);
    // An object of a declared database (declared on first use).
    CFrameworkObject* AddDatabaseObject(std::uint32_t nDatabaseHash, std::uint32_t nHash,
                                        std::unique_ptr<IObjectInstance> pInstance);
    // A resource whose data reads as not loaded to its first
    // nLoadAfterQueries queries and as loaded from then on (0: loaded now); objects created from it take
    // nBuildSteps build steps and get their instance from the factory.
    CResourceEntry* AddResource(std::uint32_t nHash, std::uint32_t nLoadAfterQueries,
                                std::uint32_t nBuildSteps, CResourceEntry::Factory factory);

    // ---- Objects ------------------------------------------------------------
    // The visible object of that hash with one more object reference; null
    // when there is none (hash 0 never names one). A database pushed later
    // hides an object of the same hash pushed earlier.
    CFrameworkObject* AcquireObject(std::uint32_t nHash);
    void ReleaseObject(CFrameworkObject* pObject);
    // The object bound in the object's slot (here the object itself); no
    // reference is taken.
    CFrameworkObject* GetSlotObject(CFrameworkObject* pObject) const { return pObject; }
    void AddSlotReference(CFrameworkObject* pObject);
    void ReleaseSlotReference(CFrameworkObject* pObject);

    // ---- Scene databases ------------------------------------------------------
    // Pushes a declared database; false for an unknown or refused hash.
    bool PushDatabase(std::uint32_t nHash);
    // Pops the last pushed database; false while a pop is refused or when
    // nothing is pushed.
    bool PopSceneDatabase();
    bool IsBuildPending() const;
    // One pending build step (nothing while builds are held).
    void StepPendingBuild();

    // ---- Resource table ---------------------------------------------------
    CResourceEntry* FindResource(std::uint32_t nHash) const;
    void AddUseReference(CResourceEntry* pEntry);
    void ReleaseUseReference(CResourceEntry* pEntry);
    // Whether its data is loaded (each query counts towards loading).
    bool IsDataLoaded(CResourceEntry* pEntry);
    // A new object from the resource's entry nEntry, with one object
    // reference, still to be built; null when the data is not loaded or the
    // factory gives nothing.
    CFrameworkObject* CreateObjectFromResource(CResourceEntry* pEntry, std::uint32_t nEntry);

    // ---- Faults and records for tests -----------------------------------------
    void RefusePush(std::uint32_t nHash);
    // After nAllowFirst more pops succeed, the nCount pops after them are refused.
    void RefuseNextPops(std::uint32_t nCount, std::uint32_t nAllowFirst = 0);
    void HoldBuilds(bool bHold);
    std::vector<std::uint32_t> GetPushLog() const;
    std::uint32_t GetPopCount() const;
    // The pushed databases, first pushed first.
    std::vector<std::uint32_t> GetSceneStack() const;
    std::uint32_t GetPendingBuildSteps() const;

private:
    struct SDatabase {
        std::uint32_t m_nBuildSteps = 0;
        std::vector<std::unique_ptr<CFrameworkObject>> m_objects;
    };

    CFrameworkObject* FindVisibleLocked(std::uint32_t nHash) const;

    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<CFrameworkObject>> m_resident;
    std::map<std::uint32_t, SDatabase> m_databases;
    std::vector<std::uint32_t> m_sceneStack;
    std::vector<std::unique_ptr<CResourceEntry>> m_resources;
    std::vector<std::uint32_t> m_refusedPushes;
    std::vector<std::uint32_t> m_pushLog;
    std::uint32_t m_nPopRefusals = 0;
    std::uint32_t m_nPopsBeforeRefusals = 0;
    std::uint32_t m_nPops = 0;
    std::uint32_t m_nPendingBuildSteps = 0;
    bool m_bBuildsHeld = false;
};

// pending: list container objects. A list of objects that the renderer or
// the scripts walk; an object is held at most once.
class CListContainer final : public IObjectInstance {
public:
    // False when it was already held or is null.
    bool Add(CFrameworkObject* pObject);
    bool Remove(CFrameworkObject* pObject);
    bool Contains(const CFrameworkObject* pObject) const;
    std::vector<CFrameworkObject*> GetObjects() const;
    void Clear();

private:
    mutable std::mutex m_lock;
    std::vector<CFrameworkObject*> m_objects;
};

} // namespace pelk
