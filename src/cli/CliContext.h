#pragma once

#include "CliInteraction.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Orders;
class TArchiv;
class TDM;

// What every command handler gets: the interaction, the command's options and,
// on first use, the data module started exactly as the client starts it.
class CliContext
{
public:
    explicit CliContext(bool answerYes, QMap<QString, QString> options = {}, QMap<QString, QStringList> lists = {});
    ~CliContext();
    CliContext(const CliContext &) = delete;
    CliContext &operator=(const CliContext &) = delete;

    CliInteraction &ui() { return m_ui; }
    QString home() const;
    // Throws PixlaneError when the client could not start (missing database …).
    TDM &dm();
    TArchiv &archiv();
    // The first use clears what an interrupted confirmation left in the transfer folder.
    Orders &orders();

    // Names the database file found damaged (for a command that met a damaged page).
    QString damagedDatabaseMessage();

    // The value given to --name, if the option was given (a flag has an empty value).
    std::optional<QString> option(const char *name) const;
    // Every value given to a list option, in order (empty when not given).
    QStringList optionValues(const char *name) const;

private:
    CliInteraction m_ui;
    QMap<QString, QString> m_options;
    QMap<QString, QStringList> m_lists;
    // Declared after m_ui and in the order of use: each goes before what it builds on.
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TArchiv> m_archiv;
    std::unique_ptr<Orders> m_orders;
};
