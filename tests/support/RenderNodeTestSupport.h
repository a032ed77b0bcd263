#pragma once
// A render-node type for tests: each node carries the id of its "Id"
// parameter (hash 0x1d, one unsigned 32-bit element), writes "run <id>" and
// "begin <id>" into a shared log when it runs and when a frame begins, and
// renders, suppresses its marker, builds late or fails as the type says.

#include "engine/framework/ParameterValues.h"
#include "engine/framework/RenderGraph.h"

#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

inline constexpr std::uint32_t kRenderNodeIdHash = 0x1d;

class CLogRenderNodeType final : public pelk::IRenderNodeTypeInfo {
public:
    CLogRenderNodeType(std::uint32_t nHash, std::vector<std::string>& log) : m_nHash(nHash), m_log(log) {}
    std::string& GetTypeName(std::string& out) override { return out = "LogNode"; }
    std::uint32_t GetTypeHash() override { return m_nHash; }
    pelk::IRenderNode* CreateNode(pelk::CTask*, pelk::CFrameworkContext*,
                                  const pelk::CreationParameterList& params) override
    {
        if (m_bRefuse) return nullptr;
        std::uint32_t nId = 0;
        if (const pelk::CreationParameter* p = pelk::FindCreationParameter(params, kRenderNodeIdHash, 5))
            std::memcpy(&nId, p->m_pValue, 4);
        ++m_nCreated;
        m_nLastParameterCount = params.m_nCount;
        return new CNode(*this, nId);
    }
    void DestroyNode(pelk::CFrameworkContext*, pelk::IRenderNode* pNode) override
    {
        ++m_nDestroyed;
        delete pNode;
    }

    bool m_bRefuse = false;
    bool m_bSuppressMarker = false;
    bool m_bFailBuild = false;
    int m_nNotReady = 0;
    std::vector<std::uint32_t> m_notRendering; // ids whose Execute returns false
    int m_nCreated = 0;
    int m_nDestroyed = 0;
    std::uint32_t m_nLastParameterCount = 0;

private:
    class CNode final : public pelk::IRenderNode {
    public:
        CNode(CLogRenderNodeType& type, std::uint32_t nId) : m_type(type), m_nId(nId) {}
        bool Execute(pelk::CFrameworkContext*, std::uint8_t, pelk::IFramePacket*) override
        {
            m_type.m_log.push_back("run " + std::to_string(m_nId));
            for (const std::uint32_t n : m_type.m_notRendering)
                if (n == m_nId) return false;
            return true;
        }
        bool Build(pelk::CTask*, pelk::CFrameworkContext*, bool& bFailed) override
        {
            if (m_type.m_bFailBuild) bFailed = true;
            return m_type.m_nNotReady-- <= 0;
        }
        bool SuppressesMarker() override { return m_type.m_bSuppressMarker; }
        void BeginFrame(pelk::CFrameworkContext*) override { m_type.m_log.push_back("begin " + std::to_string(m_nId)); }

    private:
        CLogRenderNodeType& m_type;
        std::uint32_t m_nId;
    };

    std::uint32_t m_nHash;
    std::vector<std::string>& m_log;
};

} // namespace testsupport
