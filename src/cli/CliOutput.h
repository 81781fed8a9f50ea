#pragma once

#include <QString>

// Whole lines in UTF-8, flushed at once so that stdout and stderr interleave
// in the order they were written.
void cliOut(const QString &line);
void cliErr(const QString &line);
