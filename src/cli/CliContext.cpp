/*
 * Builds the context each command handler uses. The constructor turns --yes into the interaction's
 * default answers. The data module, archive and orders are created on first access, each built on
 * the one before, so orders() pulls in archiv(), which pulls in dm(). Option lookups read the maps
 * the constructor took.
 */
#include "CliContext.h"

#include "DM.h"
#include "Home.h"
#include "Orders.h"
#include "Sql.h"
#include "TArchiv.h"

CliContext::CliContext(bool answerYes, QMap<QString, QString> options, QMap<QString, QStringList> lists)
    : m_options(std::move(options)), m_lists(std::move(lists))
{
    // With --yes, yes/no questions and replace prompts both answer yes; without it, they answer No
    // and refuse the replace.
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

TArchiv &CliContext::archiv()
{
    if (!m_archiv)
        m_archiv = std::make_unique<TArchiv>(dm());
    return *m_archiv;
}

Orders &CliContext::orders()
{
    if (!m_orders) {
        auto orders = std::make_unique<Orders>(dm(), archiv());
        // This runs before m_orders is set, so if it throws, the member stays empty and the next
        // call tries again.
        orders->RemoveStalePackages();
        m_orders = std::move(orders);
    }
    return *m_orders;
}

QString CliContext::damagedDatabaseMessage()
{
    const QString file = m_dm ? m_dm->damagedDatabase() : QString();
    // Without a started data module or a recorded damaged file, the message names User.mdb in the
    // home folder.
    return Sql::faultMessage(Sql::Fault::Damaged, file.isEmpty() ? home() + QStringLiteral("User.mdb") : file);
}

std::optional<QString> CliContext::option(const char *name) const
{
    const auto it = m_options.constFind(QString::fromUtf8(name));
    if (it == m_options.cend())
        return std::nullopt;
    return *it;
}

QStringList CliContext::optionValues(const char *name) const
{
    return m_lists.value(QString::fromUtf8(name));
}
