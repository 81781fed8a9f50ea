/*
 * Implements the windows' Interaction. Every box goes through showMessage, which either answers
 * from PIXLANE_TEST_AUTOANSWER and logs the box to stderr, or opens a QMessageBox over the window
 * that boxParent picks, with text that boxText may turn into rich text. A LastActiveWindow
 * tracker, started by the first GuiInteraction, remembers the last window able to own a box. All
 * progress calls go to one TProgressF: the one set with setProgressWindow, else a private one made
 * on first use and deleted with the interaction.
 */
#include "GuiInteraction.h"

#include "TProgressF.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QWindow>

#include <cstdio>
#include <optional>

namespace
{

// Null when the seam is off; otherwise the answer every box gets.
std::optional<Interaction::Answer> autoAnswer()
{
    // Blanks around the value and letter case are ignored; any non-empty value other than yes or
    // cancel answers No.
    const QString value = qEnvironmentVariable("PIXLANE_TEST_AUTOANSWER").trimmed().toLower();
    if (value.isEmpty())
        return std::nullopt;
    if (value == QLatin1String("yes"))
        return Interaction::Answer::Yes;
    if (value == QLatin1String("cancel"))
        return Interaction::Answer::Cancel;
    return Interaction::Answer::No;
}

void reportToStderr(GuiInteraction::Kind kind, const QString &text)
{
    QString line = text;
    // CRLF is replaced before LF, so it becomes one escaped \n and not a stray carriage return
    // plus \n; the message then stays on one stderr line.
    line.replace(QLatin1String("\r\n"), QLatin1String("\\n"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    const QByteArray out = (QStringLiteral("PIXLANE-MESSAGE ") + GuiInteraction::kindName(kind) +
                            QStringLiteral(": ") + line + '\n')
                               .toUtf8();
    std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
    // Flushed at once so the line is out before the process carries on.
    std::fflush(stderr);
}

// Windows that only report or decorate never own a box: the progress window comes and
// goes during the work, the splash and pop-ups are gone a moment later.
bool canOwnBoxes(const QWidget *window)
{
    // Null, hidden and progress windows are refused before the window type is looked at.
    if (!window || !window->isVisible() || qobject_cast<const TProgressF *>(window))
        return false;
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
        return false;
    default:
        return true;
    }
}

// Remembers the last window the user worked in, for the moments when the progress
// window holds the focus.
class LastActiveWindow : public QObject
{
public:
    static QWidget *get()
    {
        // Made on the first call and parented to the application object, which deletes it; later
        // calls reuse the same tracker.
        static LastActiveWindow *tracker = new LastActiveWindow(qApp);
        return tracker->m_window;
    }

private:
    explicit LastActiveWindow(QObject *parent) : QObject(parent)
    {
        remember(QApplication::activeWindow());
        // The signal gives a QWindow, so the loop finds the top-level widget behind it; a null
        // focus, such as when the application loses focus, keeps the last remembered window.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
            if (!focus)
                return;
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->windowHandle() == focus)
                    remember(window);
        });
    }
    void remember(QWidget *window)
    {
        if (canOwnBoxes(window))
            m_window = window;
    }
    // QPointer, so a window that has been deleted reads as null instead of dangling.
    QPointer<QWidget> m_window;
};

// An absolute path (Unix, drive letter or network share) starting at `from` and running
// no further than `end`: the longest stretch that names an existing file or folder, else
// the longest whose folder exists, else up to the first blank.
qsizetype pathLength(const QString &line, qsizetype from, qsizetype end)
{
    // Each blank after the start is a candidate end; prepending puts them, and then `end`, in
    // order from the longest stretch to the shortest.
    QList<qsizetype> ends;
    for (qsizetype i = from + 1; i < end; ++i)
        if (line.at(i).isSpace())
            ends.prepend(i);
    ends.prepend(end);
    auto trimmed = [&](qsizetype to) {
        // Trailing punctuation is dropped, but at least one character after `from` is always kept.
        while (to > from + 1 && QStringLiteral(".,;:!?)").contains(line.at(to - 1)))
            --to;
        return to;
    };
    for (const qsizetype to : ends)
        if (QFileInfo::exists(line.mid(from, trimmed(to) - from)))
            return trimmed(to) - from;
    for (const qsizetype to : ends) {
        const QFileInfo candidate(line.mid(from, trimmed(to) - from));
        // The root is excluded because it always exists: for "/nosuch word" the folder of
        // "/nosuch" is the root, so that text does not count as a path.
        if (candidate.dir().exists() && candidate.dir() != QDir(QDir::rootPath()))
            return trimmed(to) - from;
    }
    // ends.last() is the shortest stretch: up to the first blank, or to `end` when there is no
    // blank.
    return trimmed(ends.last()) - from;
}

} // namespace

QString GuiInteraction::applicationTitle()
{
    return QCoreApplication::translate("GuiInteraction", "Lumora - Offline client");
}

QWidget *GuiInteraction::boxParent(QWidget *fallback)
{
    if (QWidget *active = QApplication::activeWindow(); canOwnBoxes(active))
        return active;
    if (QWidget *last = LastActiveWindow::get(); canOwnBoxes(last) && QApplication::activeWindow())
        return last;
    QWidget *window = fallback ? fallback->window() : nullptr;
    return window && window->isVisible() ? window : nullptr;
}

QString GuiInteraction::boxText(const QString &text, Qt::TextFormat *format)
{
    // A path starts a line or follows a blank or an opening quote.
    static const QRegularExpression start(QStringLiteral(R"((?:^|(?<=[\s„"'(]))(?:/|[A-Za-z]:[\\/]|\\\\)\S)"));
    QStringList lines;
    bool anyPath = false;
    const QStringList source = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString &line : source) {
        QString html;
        qsizetype done = 0;
        QRegularExpressionMatchIterator it = start.globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype from = m.capturedStart();
            // A match that falls inside a path already taken, for example after a blank that
            // pathLength included, is skipped.
            if (from < done)
                continue;
            // Up to a closing quote, else to the end of the line.
            qsizetype end = line.size();
            for (const QChar quote : {QChar(u'“'), QChar(u'"'), QChar(u'\'')}) {
                const qsizetype q = line.indexOf(quote, from + 1);
                // q is always past `from`, so only a quote after the path's first character can
                // shorten it.
                if (q > 0 && q < end)
                    end = q;
            }
            qsizetype length = pathLength(line, from, end);
            // A full stop or comma right after the path stays with it rather than on a line of its own.
            qsizetype after = from + length;
            while (after < line.size() && QStringLiteral(".,;:!?").contains(line.at(after)))
                ++after;
            // pathLength drops a trailing full stop; it is taken back only when the path then ends
            // the line or is followed by a blank. For example, in "see /tmp/x." the full stop
            // stays on the path's line.
            if (after > from + length && (after == line.size() || line.at(after).isSpace()))
                length = after - from;
            // The text before the path goes into its own trimmed line; a blank stretch adds
            // nothing.
            const QString before = line.mid(done, from - done).trimmed();
            if (!before.isEmpty())
                html += QStringLiteral("<div>%1</div>").arg(before.toHtmlEscaped());
            html += QStringLiteral("<div style=\"white-space:pre\">%1</div>")
                        .arg(line.mid(from, length).toHtmlEscaped());
            done = from + length;
            anyPath = true;
        }
        const QString rest = line.mid(done).trimmed();
        // A line with no text and no path still gets an &nbsp; line, so empty lines keep their
        // height.
        if (!rest.isEmpty() || html.isEmpty())
            html += QStringLiteral("<div>%1</div>").arg(rest.isEmpty() ? QStringLiteral("&nbsp;") : rest.toHtmlEscaped());
        lines << html;
    }
    // With no path anywhere, the caller's text is returned unchanged, CRLF included.
    if (!anyPath) {
        *format = Qt::PlainText;
        return text;
    }
    *format = Qt::RichText;
    // Each div already forms a line, so the parts are joined with nothing between them.
    return lines.join(QString());
}

GuiInteraction::GuiInteraction(QWidget *parent) : m_parent(parent)
{
    // From now on the window the user last worked in is known.
    LastActiveWindow::get();
}

GuiInteraction::~GuiInteraction()
{
    // Only the private window is deleted; a window passed to setProgressWindow belongs to its
    // caller.
    delete m_ownProgress.data();
}

QString GuiInteraction::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Information:
        return QStringLiteral("information");
    case Kind::Warning:
        return QStringLiteral("warning");
    case Kind::Error:
        return QStringLiteral("error");
    case Kind::YesNo:
        return QStringLiteral("yesno");
    case Kind::YesNoCancel:
        return QStringLiteral("yesnocancel");
    case Kind::Replace:
        return QStringLiteral("replace");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

Interaction::Answer GuiInteraction::showMessage(QWidget *parent, Kind kind, const QString &text)
{
    if (const auto answer = autoAnswer()) {
        reportToStderr(kind, text);
        // Only YesNoCancel can answer Cancel; for every other kind a cancel answer becomes No.
        if (kind == Kind::YesNoCancel)
            return *answer;
        return *answer == Answer::Yes ? Answer::Yes : Answer::No;
    }

    // With no suitable window the parent is null and the box opens on its own.
    QMessageBox box(boxParent(parent));
    box.setWindowTitle(applicationTitle());
    Qt::TextFormat format = Qt::PlainText;
    const QString shown = boxText(text, &format);
    box.setTextFormat(format);
    box.setText(shown);
    switch (kind) {
    case Kind::Information:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::YesNo:
    case Kind::Replace:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // A stray Enter must not agree to anything.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    case Kind::YesNoCancel:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    // An arrow cursor is forced while the box is open, so a busy cursor set during the work does
    // not show over it.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    QApplication::restoreOverrideCursor();
    const auto *clicked = box.clickedButton();
    if (clicked == box.button(QMessageBox::Yes))
        return Answer::Yes;
    if (clicked == box.button(QMessageBox::Cancel))
        return Answer::Cancel;
    // OK counts as No. A box left without a click counts as Cancel for YesNoCancel and No for the
    // rest.
    return kind == Kind::YesNoCancel && !clicked ? Answer::Cancel : Answer::No;
}

void GuiInteraction::information(const QString &text)
{
    showMessage(m_parent, Kind::Information, text);
}

void GuiInteraction::error(const QString &text)
{
    showMessage(m_parent, Kind::Error, text);
}

void GuiInteraction::warning(const QString &text)
{
    showMessage(m_parent, Kind::Warning, text);
}

bool GuiInteraction::askYesNo(const QString &text)
{
    return showMessage(m_parent, Kind::YesNo, text) == Answer::Yes;
}

Interaction::Answer GuiInteraction::askYesNoCancel(const QString &text)
{
    return showMessage(m_parent, Kind::YesNoCancel, text);
}

bool GuiInteraction::confirmReplace(const QString &targetPath)
{
    const QFileInfo target(targetPath);
    const QString text =
        QCoreApplication::translate("GuiInteraction", "Složka %1 již obsahuje soubor s názvem „%2“.\n\n"
                                                      "Chcete existující soubor nahradit?")
            .arg(QDir::toNativeSeparators(target.absolutePath()), target.fileName());
    return showMessage(m_parent, Kind::Replace, text) == Answer::Yes;
}

void GuiInteraction::setProgressWindow(TProgressF *window)
{
    m_progress = window;
}

TProgressF *GuiInteraction::progressWindow()
{
    if (!m_progress) {
        // The private window is made once, over m_parent, and is used whenever no window was set
        // or the set one has been deleted.
        if (!m_ownProgress)
            m_ownProgress = new TProgressF(m_parent);
        m_progress = m_ownProgress;
    }
    return m_progress;
}

void GuiInteraction::progressShow(int maximum)
{
    TProgressF *w = progressWindow();
    // A maximum of zero or less falls back to 100.
    w->setMaximum(maximum > 0 ? maximum : 100);
    w->setPosition(0);
    w->show();
    w->raise();
    w->refresh();
}

void GuiInteraction::progressText(const QString &file, const QString &operation)
{
    TProgressF *w = progressWindow();
    w->setFile(file);
    w->setOperation(operation);
    w->refresh();
}

void GuiInteraction::progressValue(int value)
{
    progressWindow()->setPosition(value);
}

void GuiInteraction::progressHide()
{
    // Even hiding goes through progressWindow, so it makes the private window if none exists yet.
    progressWindow()->hide();
}

void showError(QWidget *parent, const PixlaneError &error)
{
    // Going through showMessage means error boxes also obey the test auto-answer.
    GuiInteraction::showMessage(parent, GuiInteraction::Kind::Error, error.message());
}
