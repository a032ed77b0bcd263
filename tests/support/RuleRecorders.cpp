#include "tests/support/RuleRecorders.h"

#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"

namespace worldbuild {

SMessageParamsSnapshot SMessageParamsSnapshot::Take()
{
    SMessageParamsSnapshot snapshot;
    const CMessageParams& params = GetMessageManager().GetParams();
    for (int i = 0; i < 10; ++i) {
        const auto n = static_cast<std::size_t>(i);
        snapshot.m_persons[n] = params.GetValue(EParamKind::Person, i);
        snapshot.m_forces[n] = params.GetValue(EParamKind::Force, i);
        snapshot.m_numbers[n] = params.GetValue(EParamKind::Number, i);
        snapshot.m_footholds[n] = params.GetValue(EParamKind::Foothold, i);
        snapshot.m_areas[n] = params.GetValue(EParamKind::Area, i);
    }
    return snapshot;
}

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
