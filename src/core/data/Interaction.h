#pragma once

#include <QString>

// The only way logic talks to the person in front of the client. The windows
// implement it with message boxes and the progress window; tests and the
// command-line companion answer from a script.
class Interaction
{
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Interaction() = default;

    virtual void information(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    // A caution the user must notice but that stops nothing (a warning box).
    virtual void warning(const QString &text) = 0;
    // Warning-style Yes/No question; anything but Yes means no.
    virtual bool askYesNo(const QString &text) = 0;
    virtual Answer askYesNoCancel(const QString &text) = 0;
    // Asked before an existing file is replaced by a copy; false aborts the copy.
    virtual bool confirmReplace(const QString &targetPath) = 0;

    // Progress of long picture work: a file line, an operation line and a bar.
    virtual void progressShow(int maximum) { Q_UNUSED(maximum) }
    virtual void progressText(const QString &file, const QString &operation)
    {
        Q_UNUSED(file) Q_UNUSED(operation)
    }
    virtual void progressValue(int value) { Q_UNUSED(value) }
    virtual void progressHide() {}
};
