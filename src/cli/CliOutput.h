#pragma once

#include <QString>

// Whole lines in UTF-8, flushed at once so that stdout and stderr interleave
// in the order they were written.
void cliOut(const QString &line);
void cliErr(const QString &line);

#include "TransferEngine.h"

// Each new operation of a download as one line on stderr; byte counts are left to the window.
class CliOperationObserver : public TransferObserver
{
public:
    void operation(const QString &text) override
    {
        if (!text.isEmpty() && text != m_last)
            cliErr(text);
        m_last = text;
    }

private:
    QString m_last;
};
