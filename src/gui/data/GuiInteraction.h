#pragma once

#include "Interaction.h"
#include "PixlaneError.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <utility>

class TProgressF;

// The windows' side of Interaction: message boxes with Qt's Czech buttons, and
// the shared progress window for long picture work.
//
// Real-process tests set PIXLANE_TEST_AUTOANSWER to "yes", "no" or "cancel":
// every message is then also written to stderr as "PIXLANE-MESSAGE <kind>: <text>"
// and answered at once with that value, so a test never hangs on a box.
class GuiInteraction : public Interaction
{
public:
    enum class Kind { Information, Warning, Error, YesNo, YesNoCancel, Replace };

    explicit GuiInteraction(QWidget *parent = nullptr);
    ~GuiInteraction() override;

    // The window a box belongs to when no window of the client is active (see boxParent);
    // null while no window is shown yet.
    void setParentWidget(QWidget *parent) { m_parent = parent; }
    QWidget *parentWidget() const { return m_parent; }
    // The long-lived progress window; without one a private window is made on first use.
    void setProgressWindow(TProgressF *window);
    TProgressF *progressWindow();

    void information(const QString &text) override;
    void error(const QString &text) override;
    void warning(const QString &text) override;
    bool askYesNo(const QString &text) override;
    Answer askYesNoCancel(const QString &text) override;
    bool confirmReplace(const QString &targetPath) override;

    void progressShow(int maximum) override;
    void progressText(const QString &file, const QString &operation) override;
    void progressValue(int value) override;
    void progressHide() override;

    // The one place every box of the client goes through (also the test seam).
    static Answer showMessage(QWidget *parent, Kind kind, const QString &text);
    // "information", "warning", "error", "yesno", "yesnocancel", "replace": the words of the stderr line.
    static QString kindName(Kind kind);
    // The caption of every box: the application's title.
    static QString applicationTitle();
    // The window a box opens over: the one the user works in (the active window, or the
    // last one active while the progress window has the focus), else `fallback`'s window;
    // never a hidden window, so null when neither is shown.
    static QWidget *boxParent(QWidget *fallback);
    // The box's text: plain, or, when it names files or folders, rich text that puts each
    // path on a line of its own that is never wrapped.
    static QString boxText(const QString &text, Qt::TextFormat *format);

private:
    QPointer<QWidget> m_parent;
    QPointer<TProgressF> m_progress;
    QPointer<TProgressF> m_ownProgress;
};

// The standard error box: every refusal the user sees is shown here.
void showError(QWidget *parent, const PixlaneError &error);

// Runs an action handler; a refusal or a failure ends it in the standard error box
// and nothing else happens. Returns false when it failed.
template <typename F> bool runGuarded(QWidget *parent, F &&handler)
{
    try {
        std::forward<F>(handler)();
        return true;
    } catch (const PixlaneError &e) {
        showError(parent, e);
    } catch (const std::exception &e) {
        showError(parent, PixlaneError(QString::fromUtf8(e.what())));
    }
    return false;
}
