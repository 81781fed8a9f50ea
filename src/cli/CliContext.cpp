#include "CliContext.h"

#include "DM.h"
#include "Home.h"

CliContext::CliContext(bool answerYes)
{
    m_ui.defaultAnswer = answerYes ? Interaction::Answer::Yes : Interaction::Answer::No;
    m_ui.defaultReplace = answerYes;
}

CliContext::~CliContext() = default;

QString CliContext::home() const
{
    return Home::folder();
}

TDM &CliContext::dm()
{
    if (!m_dm) {
        // Kept only once started, so a failed start leaves no open connection behind.
        auto dm = std::make_unique<TDM>(home(), m_ui);
        dm->Start();
        m_dm = std::move(dm);
    }
    return *m_dm;
}
