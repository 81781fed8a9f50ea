#pragma once

#include "PictureEdit.h"

#include <QDialog>
#include <QFileDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

// The advanced options of one save format: JPEG's quality, smoothing and progressive
// order, PNG's compression level, TIFF's compression. Only the chosen format's part of
// the options is shown and changed.
class SaveOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    SaveOptionsDialog(QWidget *parent, PictureEdit::SaveFormat format, const PictureEdit::SaveOptions &options);

    // Whether the format has options to offer at all.
    static bool hasOptions(PictureEdit::SaveFormat format);

    // The options with this dialog's choices in them.
    PictureEdit::SaveOptions options() const;

private:
    PictureEdit::SaveFormat m_format;
    PictureEdit::SaveOptions m_options;
    QSpinBox *m_quality = nullptr;
    QSpinBox *m_smoothing = nullptr;
    QCheckBox *m_progressive = nullptr;
    QSpinBox *m_pngLevel = nullptr;
    QComboBox *m_tiff = nullptr;
};

// The picture editor's save dialog: Qt's own file dialog (asking before overwriting) with
// the seven save formats, TIFF preselected, and a button "Možnosti formátu..." for the
// chosen format's options. The options change only when the dialog is accepted.
class PictureSaveDialog : public QFileDialog
{
    Q_OBJECT
public:
    PictureSaveDialog(QWidget *parent, const QString &start, const PictureEdit::SaveOptions &options);

    // The chosen file with the filter's extension added when it had none; empty when cancelled.
    QString chosenFile() const;
    PictureEdit::SaveOptions options() const { return m_options; }
    // The format of the filter chosen now.
    PictureEdit::SaveFormat chosenFormat() const;

    // Opens the options of the chosen format.
    void showFormatOptions();

private:
    void formatChanged();

    PictureEdit::SaveOptions m_options;
    QPushButton *m_optionsButton = nullptr;
};
