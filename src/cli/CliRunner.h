#pragma once

#include <QStringList>

// Parses the options, finds the command in the table, runs it and turns every
// failure into a message on stderr and an exit code. arguments exclude the program.
int runCli(const QStringList &arguments);
