#pragma once
// A test over both back-ends: the parameter names the back-end, the shared
// device of it is device().
#include "tests/host/gpu/GpuTestDevices.h"

#include <gtest/gtest.h>

namespace gputest {

class GpuBackendTest : public ::testing::TestWithParam<GpuBackend> {
protected:
    void SetUp() override
    {
        std::string whyNot;
        m_pDevice = SharedDevice(GetParam(), &whyNot);
        if (!m_pDevice) {
            if (VulkanRequired()) FAIL() << whyNot;
            GTEST_SKIP() << whyNot;
        }
    }
    IGpuDevice* device() const { return m_pDevice; }
    IGpuContext* context() const { return m_pDevice->ImmediateContext(); }
    bool IsVulkan() const { return GetParam() == GpuBackend::Vulkan; }

private:
    IGpuDevice* m_pDevice = nullptr;
};

inline std::string BackendParamName(const ::testing::TestParamInfo<GpuBackend>& info)
{
    return BackendName(info.param);
}

}  // namespace gputest

#define GPU_BACKEND_SUITE(suite)                                                                      \
    INSTANTIATE_TEST_SUITE_P(Backends, suite,                                                         \
                             ::testing::Values(::host::gpu::GpuBackend::Headless, ::host::gpu::GpuBackend::Vulkan), \
                             ::gputest::BackendParamName)
