#pragma once

#include "MaskCatalog.h"

#include <QDialog>

#include <optional>

class PictureBox;
class QCheckBox;
class QTableWidget;
class TDM;
class ThumbnailLoader;

// "Výběr masky": the installed masks of the interface language in a read-only grid,
// with the background of the current one as a preview when asked for. A double click
// on a row is OK.
class TVyberMaskyF : public QDialog
{
    Q_OBJECT
public:
    explicit TVyberMaskyF(TDM &dm, QWidget *parent = nullptr);
    ~TVyberMaskyF() override;

    static constexpr QSize PreviewSize{201, 205};

    const QList<MaskCatalogEntry> &masks() const { return m_masks; }
    // The mask of the current row; none when the list is empty.
    std::optional<MaskCatalogEntry> currentMask() const;
    // The background file the preview shows or is loading; empty when it shows none.
    QString previewFile() const { return m_previewFile; }
    bool previewLoading() const;
    const PictureBox *preview() const { return m_preview; }

Q_SIGNALS:
    // The preview caught up with the current row and the box (empty: it shows nothing).
    void previewUpdated(const QString &file);

private:
    void fillGrid();
    // The current row changed or the box was clicked.
    void updatePreview();

    TDM &m_dm;
    QList<MaskCatalogEntry> m_masks;
    QTableWidget *m_grid = nullptr;
    QCheckBox *m_cbNahled = nullptr;
    PictureBox *m_preview = nullptr;
    ThumbnailLoader *m_loader = nullptr;
    QString m_previewFile;
};
