#pragma once

#include <QDialog>
#include <QString>

class Interaction;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace Updater {

// The updater's only window ("Aktualizace - Offline client"): it asks the user to
// close the client; "Další" waits until no client of the home folder runs any
// more, then unpacks the package and, on success, starts the client again with
// the argument "test" and closes. After a failure it stays open for another try.
class TMainF : public QDialog
{
    Q_OBJECT

public:
    struct Setup {
        QString programFolder; // where the package is and the files go
        QString homeFolder;    // where the clients hold their locks
        QString package;       // names in the program folder
        QString client;
    };
    TMainF(const Setup &setup, Interaction &ui, QWidget *parent = nullptr);

    // What "Další" does; also the start of an unattended run.
    void next();
    // Set when the update went through (the window then closes).
    bool succeeded() const { return m_succeeded; }

    static QString failedText() { return tr("Aktualizace nebyla úspěšná !"); }
    static QString succeededText() { return tr("Aktualizace proběhla v pořádku."); }
    static QString fileErrorText(const QString &file, const QString &reason);
    static QString waitingText();

Q_SIGNALS:
    void finished(bool succeeded);

private:
    void unpack();

    Setup m_setup;
    Interaction &m_ui;
    QLabel *m_label = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_next = nullptr;
    QProgressBar *m_bar = nullptr;
    QTimer *m_wait = nullptr;
    bool m_succeeded = false;
};

} // namespace Updater
