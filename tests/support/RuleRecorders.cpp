#include "tests/support/RuleRecorders.h"

namespace worldbuild {

std::vector<std::int32_t> CRecordingRuleDialogs::ShownMessages() const
{
    std::vector<std::int32_t> ids;
    for (const SRuleCall& call : m_calls) {
        if (call.m_name == "OpenMessageDialog") ids.push_back(static_cast<std::int32_t>(call.m_args[0]));
        if (call.m_name == "OpenOfficerMessageDialog") ids.push_back(static_cast<std::int32_t>(call.m_args[1]));
    }
    return ids;
}

} // namespace worldbuild
