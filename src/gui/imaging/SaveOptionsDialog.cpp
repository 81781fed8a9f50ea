/*
 * Builds two dialogs for saving a picture: a small form that edits only the chosen format's part
 * of PictureEdit::SaveOptions, and Qt's save file dialog with a button that opens that form. The
 * file dialog keeps its own copy of the options. The form starts from that copy and, on OK only,
 * hands back a changed copy that the file dialog stores. The options button follows the selected
 * filter and is enabled only while the filter's format has options. After acceptance, chosenFile
 * adds the filter's first suffix to a name typed without one.
 */
#include "SaveOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using PictureEdit::SaveFormat;
using PictureEdit::SaveOptions;
using PictureEdit::TiffCompression;

namespace
{

// Creates a named spin box owned by parent, so it can be found by objectName.
QSpinBox *spin(QWidget *parent, const char *name, int low, int high, int value)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // The range is set before the value because QSpinBox's default range is 0–99. A JPEG quality
    // of 100 set first would be clamped to 99.
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

} // namespace

SaveOptionsDialog::SaveOptionsDialog(QWidget *parent, SaveFormat format, const SaveOptions &options)
    : QDialog(parent), m_format(format), m_options(options)
{
    setObjectName(QStringLiteral("SaveOptionsDialog"));
    auto *form = new QFormLayout;
    // Only the chosen format's widgets are created; the other widget pointers stay null. options()
    // relies on those null checks to know which part of the options to copy back.
    switch (format) {
    case SaveFormat::Jpeg:
        setWindowTitle(tr("Možnosti formátu JPEG"));
        m_quality = spin(this, "seKvalita", 1, 100, options.jpeg.quality);
        m_smoothing = spin(this, "seVyhlazeni", 0, 100, options.jpeg.smoothing);
        m_progressive = new QCheckBox(tr("&Progresivní (postupné zobrazování)"), this);
        m_progressive->setObjectName(QStringLiteral("cbProgresivni"));
        m_progressive->setChecked(options.jpeg.progressive);
        form->addRow(tr("&Kvalita (1–100):"), m_quality);
        form->addRow(tr("&Vyhlazení (0–100):"), m_smoothing);
        form->addRow(m_progressive);
        break;
    case SaveFormat::Png:
        setWindowTitle(tr("Možnosti formátu PNG"));
        // zlib's default level is 6.
        m_pngLevel = spin(this, "seKomprese", 0, 9, options.pngLevel < 0 ? 6 : options.pngLevel);
        // A stored pngLevel below zero shows as 6. Once accepted, the dialog returns 6 as an
        // explicit level.
        form->addRow(tr("Úroveň &komprese (0 = žádná, 9 = nejvyšší):"), m_pngLevel);
        break;
    case SaveFormat::Tiff:
        setWindowTitle(tr("Možnosti formátu TIFF"));
        m_tiff = new QComboBox(this);
        m_tiff->setObjectName(QStringLiteral("cbKomprese"));
        m_tiff->addItem(tr("Bez komprese"));
        m_tiff->addItem(QStringLiteral("LZW"));
        // Index 1 stands for LZW and index 0 for no compression. Any other TiffCompression value
        // shows as no compression, and options() maps the indexes back the same way.
        m_tiff->setCurrentIndex(options.tiff == TiffCompression::Lzw ? 1 : 0);
        form->addRow(tr("&Komprese:"), m_tiff);
        break;
    // A format without options gets only a label. options() then returns the given options
    // unchanged.
    default:
        setWindowTitle(tr("Možnosti formátu"));
        form->addRow(new QLabel(tr("Tento formát nemá žádné možnosti."), this));
        break;
    }
    auto *buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("buttons"));
    QPushButton *ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    buttons->addButton(tr("Zruš"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btZrus"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// This list must match the cases in the constructor's switch. A format added to one needs adding
// to the other, or its button stays off or its form stays empty.
bool SaveOptionsDialog::hasOptions(SaveFormat format)
{
    return format == SaveFormat::Jpeg || format == SaveFormat::Png || format == SaveFormat::Tiff;
}

SaveOptions SaveOptionsDialog::options() const
{
    // Starts from the constructor's copy, so the parts of the other formats pass through
    // untouched. In the PNG form, a JPEG quality of 75 comes back as 75.
    SaveOptions result = m_options;
    // A non-null m_quality means all three JPEG widgets exist, because the JPEG case creates them
    // together.
    if (m_quality) {
        result.jpeg.quality = m_quality->value();
        result.jpeg.smoothing = m_smoothing->value();
        result.jpeg.progressive = m_progressive->isChecked();
    }
    if (m_pngLevel)
        result.pngLevel = m_pngLevel->value();
    if (m_tiff)
        result.tiff = m_tiff->currentIndex() == 1 ? TiffCompression::Lzw : TiffCompression::None;
    return result;
}

// ---------------------------------------------------------------------------------------------

PictureSaveDialog::PictureSaveDialog(QWidget *parent, const QString &start, const SaveOptions &options)
    : QFileDialog(parent, tr("Uložit snímek"), start), m_options(options)
{
    setObjectName(QStringLiteral("PictureSaveDialog"));
    setAcceptMode(QFileDialog::AcceptSave);
    // Qt's own dialog: the desktop's cannot carry the options button.
    setOption(QFileDialog::DontUseNativeDialog);
    // chosenFile maps the index of the selected entry in this list to saveFilterEntries(). The
    // split order must therefore match that list.
    const QStringList filters = PictureEdit::saveFilter().split(QStringLiteral(";;"));
    setNameFilters(filters);
    // TIFF is offered first, as the editor always has.
    if (filters.size() > PictureEdit::DefaultSaveFilterIndex)
        selectNameFilter(filters.at(PictureEdit::DefaultSaveFilterIndex));

    m_optionsButton = new QPushButton(tr("&Možnosti formátu..."), this);
    m_optionsButton->setObjectName(QStringLiteral("btMoznosti"));
    // Not auto-default, so Enter in the file name field still accepts the dialog instead of
    // opening the options.
    m_optionsButton->setAutoDefault(false);
    // The button joins the dialog's button box when a child of that name is found. Otherwise it is
    // added to the dialog's layout, if there is one.
    if (auto *box = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
        box->addButton(m_optionsButton, QDialogButtonBox::ActionRole);
    else if (layout())
        layout()->addWidget(m_optionsButton);
    connect(m_optionsButton, &QPushButton::clicked, this, &PictureSaveDialog::showFormatOptions);
    connect(this, &QFileDialog::filterSelected, this, &PictureSaveDialog::formatChanged);
    // selectNameFilter() says nothing through filterSelected; the list of types does.
    if (auto *types = findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        connect(types, &QComboBox::currentIndexChanged, this, &PictureSaveDialog::formatChanged);
    // Sets the button for the preselected filter, because selecting it raised no signal.
    formatChanged();
}

SaveFormat PictureSaveDialog::chosenFormat() const
{
    // A filter with no known format counts as TIFF, so the options button and the options form
    // then behave as for TIFF.
    return PictureEdit::saveFormatForFilter(selectedNameFilter()).value_or(SaveFormat::Tiff);
}

void PictureSaveDialog::formatChanged()
{
    m_optionsButton->setEnabled(SaveOptionsDialog::hasOptions(chosenFormat()));
}

void PictureSaveDialog::showFormatOptions()
{
    // Also covers a direct call while the button is disabled: a format without options opens
    // nothing.
    if (!SaveOptionsDialog::hasOptions(chosenFormat()))
        return;
    SaveOptionsDialog dialog(this, chosenFormat(), m_options);
    // Cancelling the form leaves m_options as it was.
    if (dialog.exec() == QDialog::Accepted)
        m_options = dialog.options();
}

QString PictureSaveDialog::chosenFile() const
{
    // Before the dialog ends, or after it was cancelled, the result is an empty string.
    if (result() != QDialog::Accepted || selectedFiles().isEmpty())
        return {};
    QString chosen = selectedFiles().first();
    const QStringList filters = nameFilters();
    const int entry = int(filters.indexOf(selectedNameFilter()));
    // A name that has any suffix, even one belonging to another format, is kept as typed. For
    // example, "snimek" with the JPEG entry selected, whose first suffix is jpg, becomes
    // "snimek.jpg".
    if (QFileInfo(chosen).suffix().isEmpty() && entry >= 0 && entry < PictureEdit::saveFilterEntries().size())
        chosen += QLatin1Char('.') + PictureEdit::saveFilterEntries().at(entry).suffixes.first();
    return chosen;
}
