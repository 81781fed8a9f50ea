#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

class PictureBox;
class ThumbnailLoader;

// The client's dialog for choosing picture files. The first time it opens in the user's
// Pictures folder, later in the folder last chosen from (while that still exists); beside
// the list it shows the picture under the cursor, decoded small in the background.
// Qt's own dialog, not the desktop's, because only that one can carry the preview.
class PictureFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    explicit PictureFileDialog(QWidget *parent = nullptr, const QString &caption = {},
                               const QString &filter = {});
    ~PictureFileDialog() override;

    // The client's list of picture types for opening: all graphics first, then each type.
    static QString openFilter();

    // Where the dialog opens: the folder last chosen from while it exists, else the
    // user's Pictures folder, else the home folder.
    static QString startFolder();
    // Kept in the client's settings, group "PictureFileDialog".
    static void rememberFolder(const QString &folder);

    // Pictures the user chose, several at a time; empty when cancelled.
    static QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &filter);

    // Ends the dialog; a folder chosen from becomes the next start.
    void done(int result) override;

    // The file whose picture the preview shows; empty while it shows none.
    QString previewedFile() const { return m_previewed; }
    const PictureBox *previewBox() const { return m_preview; }

Q_SIGNALS:
    // The preview has caught up with the cursor (file empty: nothing to show).
    void previewUpdated(const QString &file);

private:
    void showPreview(const QString &path);

    PictureBox *m_preview = nullptr;
    ThumbnailLoader *m_loader = nullptr;
    QString m_asked;
    QString m_previewed;
};
