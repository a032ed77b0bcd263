#pragma once
// A framework object record with named parameters laid out by hand: a
// parameter data block (the instance) and a property table sorted by key,
// as the framework builds them, so the host functions find parameters with
// the real FindEntryByKey. Parameters may also lie in the record's own
// block (kParameterInRecord), which here is a second buffer addressed from
// the record.

#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/TypeInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <numeric>
#include <vector>

namespace scripttest {

class TestParamObject {
public:
    TestParamObject() { std::memset(m_data, 0, sizeof m_data); }
    TestParamObject(const TestParamObject&) = delete;
    TestParamObject& operator=(const TestParamObject&) = delete;

    // Adds a parameter of nCount elements of the value type in the data
    // block; call Seal once all are added.
    void Add(std::uint32_t nHash, std::uint32_t nType, std::uint32_t nCount)
    {
        const std::uint32_t nFlags = pelk::MakeValueFlags(nType, nCount) | pelk::kParameterOffsetForm;
        const std::uint32_t nAlign = std::max<std::uint32_t>(1, pelk::GetParameterValueAlignment(nFlags));
        m_nUsed = (m_nUsed + nAlign - 1) / nAlign * nAlign;
        pelk::ParameterDescriptor& d = m_descriptors.emplace_back();
        d.m_nFlags = nFlags;
        d.m_nNameHash = nHash;
        d.m_nOffset = m_nUsed;
        m_nUsed += static_cast<std::uint32_t>(pelk::GetParameterValueBytes(nFlags));
        EXPECT_LE(m_nUsed, sizeof m_data);
    }
    void Seal()
    {
        std::vector<std::size_t> order(m_descriptors.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return m_descriptors[a].m_nNameHash < m_descriptors[b].m_nNameHash; });
        m_keys.clear();
        m_pointers.clear();
        for (const std::size_t k : order) {
            m_keys.push_back(m_descriptors[k].m_nNameHash);
            m_pointers.push_back(&m_descriptors[k]);
        }
        m_table.m_ppDescriptors = m_pointers.data();
        m_table.m_pKeys = m_keys.data();
        m_table.m_nCount = static_cast<std::uint32_t>(m_keys.size());
        record.m_pInstance = m_data;
        record.m_pPropertyTable = &m_table;
    }

    // Element n of the parameter, as T.
    template <class T> T Get(std::uint32_t nHash, std::uint32_t n = 0) const
    {
        T v{};
        std::memcpy(&v, Address(nHash, n, sizeof(T)), sizeof(T));
        return v;
    }
    template <class T> void Set(std::uint32_t nHash, std::uint32_t n, T v)
    {
        std::memcpy(Address(nHash, n, sizeof(T)), &v, sizeof(T));
    }

    pelk::ObjectRecord record;

private:
    std::uint8_t* Address(std::uint32_t nHash, std::uint32_t n, std::size_t nSize) const
    {
        for (const pelk::ParameterDescriptor& d : m_descriptors)
            if (d.m_nNameHash == nHash)
                return const_cast<std::uint8_t*>(m_data) + d.m_nOffset + n * nSize;
        ADD_FAILURE() << "no parameter " << nHash;
        return const_cast<std::uint8_t*>(m_data);
    }

    alignas(16) std::uint8_t m_data[2048];
    std::uint32_t m_nUsed = 0;
    std::deque<pelk::ParameterDescriptor> m_descriptors;
    std::vector<std::uint32_t> m_keys;
    std::vector<pelk::ParameterDescriptor*> m_pointers;
    pelk::PropertyTable m_table;
};

} // namespace scripttest
