/*
 * A fixed-size dialog, centred on the screen, that lists the offered catalogue masks in a
 * three-column grid. Each grid row is one entry of m_masks in the same order, so the current row
 * indexes that list directly. When the preview box is checked and the current mask names a
 * background, MaskFolder locates the file and a ThumbnailLoader decodes it at the preview size.
 * The loaded signal then puts the picture in the picture box and emits previewUpdated.
 */
#include "TVyberMaskyF.h"

#include "DM.h"
#include "MaskFolder.h"
#include "PictureBox.h"
#include "ThumbnailLoader.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

TVyberMaskyF::TVyberMaskyF(TDM &dm, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_masks(MaskCatalog::offeredMasks(dm.masterDb()))
{
    setObjectName(QStringLiteral("VyberMaskyF"));
    setWindowTitle(tr("Výběr masky"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // Rows are sized to the font's height plus 6 pixels rather than the style's default.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->setColumnCount(3);
    // The first column carries the field's own name, as the catalogue calls it.
    m_grid->setHorizontalHeaderLabels({QStringLiteral("JAZYK_MASKY"), tr("Název"), tr("Popis")});
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setMinimumSectionSize(8);
    m_grid->setColumnWidth(0, 25);
    m_grid->setColumnWidth(1, 100);
    m_grid->setColumnWidth(2, 190);
    m_grid->setWordWrap(false);
    // The minimum width adds the three column widths, both frame borders and 20 pixels; the height
    // matches the preview box.
    m_grid->setMinimumSize(25 + 100 + 190 + m_grid->frameWidth() * 2 + 20, PreviewSize.height());

    m_preview = new PictureBox(this);
    m_preview->setObjectName(QStringLiteral("imNahled"));
    m_preview->setFixedSize(PreviewSize);
    m_preview->setCursor(Qt::ArrowCursor);
    m_preview->setGround(palette().color(QPalette::Base));
    m_loader = new ThumbnailLoader(this);

    m_cbNahled = new QCheckBox(tr("&Náhled"), this);
    m_cbNahled->setObjectName(QStringLiteral("cbNahled"));
    m_cbNahled->setChecked(false);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_grid, 0, 0);
    grid->addWidget(m_preview, 0, 1, Qt::AlignTop);
    grid->addWidget(m_cbNahled, 1, 0);
    grid->addWidget(buttons, 1, 1);

    fillGrid();
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { updatePreview(); });
    // Double-clicking a cell accepts the dialog, with the current row as its choice.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
    connect(m_cbNahled, &QCheckBox::clicked, this, [this] { updatePreview(); });
    connect(m_loader, &ThumbnailLoader::loaded, this, [this](int, const QImage &image) {
        // A background that cannot be read clears the box and the remembered file, so previewFile
        // then reports nothing.
        if (image.isNull()) {
            m_preview->clear();
            m_previewFile.clear();
        } else {
            // The loader never enlarges; a small background still fills the box.
            m_preview->setImage(image.scaled(PreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        Q_EMIT previewUpdated(m_previewFile);
    });

    // A fixed dialog, centred on the screen.
    setFixedSize(sizeHint());
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

TVyberMaskyF::~TVyberMaskyF() = default;

void TVyberMaskyF::fillGrid()
{
    m_grid->setRowCount(int(m_masks.size()));
    for (int row = 0; row < m_masks.size(); ++row) {
        const MaskCatalogEntry &m = m_masks.at(row);
        const QStringList texts{m.language, m.name, m.description};
        for (int column = 0; column < texts.size(); ++column) {
            auto *cell = new QTableWidgetItem(texts.at(column));
            cell->setToolTip(texts.at(column));
            m_grid->setItem(row, column, cell);
        }
    }
    if (!m_masks.isEmpty())
        m_grid->setCurrentCell(0, 0);
}

std::optional<MaskCatalogEntry> TVyberMaskyF::currentMask() const
{
    const int row = m_grid->currentRow();
    // The bounds check also covers the -1 that currentRow returns when there is no current cell.
    if (row < 0 || row >= m_masks.size())
        return std::nullopt;
    return m_masks.at(row);
}

bool TVyberMaskyF::previewLoading() const
{
    return m_loader->isRunning();
}

void TVyberMaskyF::updatePreview()
{
    const std::optional<MaskCatalogEntry> mask = currentMask();
    QString file;
    // No file is looked up unless the box is checked, so unchecking it clears the preview through
    // the branch below.
    if (mask && !mask->podklad.isEmpty() && m_cbNahled->isChecked())
        file = MaskFolder::findBackground(mask->id, mask->podklad);
    m_previewFile = file;
    if (file.isEmpty()) {
        // Cancelling drops a decode still under way, so a late result cannot replace the cleared
        // box.
        m_loader->cancel();
        m_preview->clear();
        Q_EMIT previewUpdated(QString());
        return;
    }
    // A background may be a picture of many megapixels: it is decoded small, off the window thread.
    m_loader->start({ThumbnailLoader::Job{0, file, {}}}, PreviewSize);
}
