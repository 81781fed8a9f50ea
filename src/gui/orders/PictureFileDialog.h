#pragma once

#include <QFileDialog>

class QLabel;

// The order editor's picture open dialog: several existing pictures at a time,
// a preview of the picture under the cursor beside the file list, starting in
// the folder last used (or the user's Pictures folder).
class PictureFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    PictureFileDialog(QWidget *parent, const QString &filter, const QString &folder);

    // The dialog's filter list: all graphics first, then each type.
    static QString filter();
    // The folder a new dialog starts in: the last one used while it still exists,
    // else the user's Pictures folder, else the home folder.
    static QString startFolder(const QString &lastUsed);
    // The last folder pictures were taken from, kept in the user's settings.
    static QString lastFolder();
    static void rememberFolder(const QString &folder);
    // Shows the dialog; returns the chosen files and remembers their folder.
    static QStringList choose(QWidget *parent, const QString &filter);

    QLabel *preview() const { return m_preview; }

private:
    void showPreview(const QString &path);

    QLabel *m_preview = nullptr;
};
