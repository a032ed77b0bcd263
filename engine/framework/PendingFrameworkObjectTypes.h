#pragma once
// pending: stand-ins for the framework's own types that are not built yet:
// the 2D map parameter object (Map::2D), the render-graph and scene-database
// objects (System::RenderGraph, System::SceneDatabase), the timeline script
// object (Timeline::Script) and the object-database file resource type.
// Each answers its identity (the object-database file also its "Flag"
// property) and refuses to make instances; the real types replace these
// rows in the framework's registrar table.

#include "engine/framework/ListedTypeInfos.h"

#include <span>

namespace pelk {

// The timeline script's type info keeps the object its registrar hands over
// (RegisterAllTypeInfos hands over none).
class CPendingTimelineScriptTypeInfo final : public CListedObjectTypeInfo {
public:
    CPendingTimelineScriptTypeInfo(const ListedType& row, void* pObject)
        : CListedObjectTypeInfo(row), m_pObject(pObject)
    {
    }
    void* GetObject() const { return m_pObject; }

private:
    void* m_pObject;
};

std::span<const TypeRegistrar> GetPendingFrameworkTypeRegistrars();

} // namespace pelk
