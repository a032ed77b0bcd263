#include "tests/support/EventTextRecorder.h"

#include "game/services/messages/MessageManager.h"

namespace worldbuild {

std::vector<std::int32_t> CRecordingEventTexts::Ids(char kind) const
{
    std::vector<std::int32_t> ids;
    for (const SEventTextCall& call : m_calls)
        if (call.m_kind == kind) ids.push_back(call.m_nId);
    return ids;
}

const char* CRecordingEventTexts::Record(char kind, std::int32_t nId)
{
    SEventTextCall call;
    call.m_kind = kind;
    call.m_nId = nId;
    const CMessageParams& params = GetMessageManager().GetParams();
    for (int i = 0; i < 5; ++i) {
        call.m_persons[static_cast<std::size_t>(i)] = params.GetValue(EParamKind::Person, i);
        call.m_forces[static_cast<std::size_t>(i)] = params.GetValue(EParamKind::Force, i);
        call.m_numbers[static_cast<std::size_t>(i)] = params.GetValue(EParamKind::Number, i);
        call.m_footholds[static_cast<std::size_t>(i)] = params.GetValue(EParamKind::Foothold, i);
        call.m_strings[static_cast<std::size_t>(i)] = params.GetString(i);
    }
    m_calls.push_back(call);
    const auto it = m_texts.find({kind, nId});
    m_answers.push_back(it != m_texts.end() ? it->second
                                            : "<" + std::string(1, kind) + std::to_string(nId) + ">");
    return m_answers.back().c_str();
}

} // namespace worldbuild
