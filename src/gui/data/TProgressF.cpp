/*
 * Builds a fixed-size, non-modal progress window with a file line, an operation line and a bar
 * without text, and hands out two work images by reference. setPosition and reportPercent end in
 * refresh, which repaints a visible window at once and then processes pending events, so updates
 * show while long work holds the same thread. Showing centres the window over its visible parent;
 * hiding swaps the first work image for a small white one.
 */
#include "TProgressF.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

namespace
{

QImage emptyWorkImage()
{
    // Two by two, white: what the image components held when idle.
    QImage image(2, 2, QImage::Format_RGB32);
    // Both images start this way in the constructor; hideEvent resets only m_image to it, never
    // m_imageNew.
    image.fill(Qt::white);
    return image;
}

} // namespace

TProgressF::TProgressF(QWidget *parent)
    : QDialog(parent), m_lbFile(new QLabel(this)), m_lbOperation(new QLabel(this)),
      m_bar(new QProgressBar(this)), m_image(emptyWorkImage()), m_imageNew(emptyWorkImage())
{
    setObjectName(QStringLiteral("ProgressF"));
    setWindowTitle(tr("Práce s obrázkem"));
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_lbFile->setObjectName(QStringLiteral("lbFile"));
    m_lbOperation->setObjectName(QStringLiteral("lbOperation"));
    m_bar->setObjectName(QStringLiteral("PB"));
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    // Plain text, so a file name containing markup characters is shown exactly as given.
    for (QLabel *l : {m_lbFile, m_lbOperation})
        l->setTextFormat(Qt::PlainText);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Soubor :"), this), 0, 0);
    grid->addWidget(m_lbFile, 0, 1);
    grid->addWidget(new QLabel(tr("Operace :"), this), 1, 0);
    grid->addWidget(m_lbOperation, 1, 1);
    grid->addWidget(new QLabel(tr("Průběh"), this), 2, 0);
    grid->addWidget(m_bar, 2, 1);
    grid->setColumnStretch(1, 1);
    setFixedSize(315, 94);
}

void TProgressF::setFile(const QString &text)
{
    m_lbFile->setText(text);
}
void TProgressF::setOperation(const QString &text)
{
    m_lbOperation->setText(text);
}
QString TProgressF::file() const
{
    return m_lbFile->text();
}
QString TProgressF::operation() const
{
    return m_lbOperation->text();
}
int TProgressF::position() const
{
    return m_bar->value();
}
int TProgressF::maximum() const
{
    return m_bar->maximum();
}

void TProgressF::setMaximum(int maximum)
{
    m_bar->setMaximum(maximum);
}

void TProgressF::setPosition(int position)
{
    // A value the bar cannot take is ignored, as the bar always did.
    if (position >= m_bar->minimum() && position <= m_bar->maximum())
        m_bar->setValue(position);
    // Runs even when the value was rejected, so pending events are still processed on every call.
    refresh();
}

void TProgressF::reportPercent(int percent)
{
    // The maximum goes back to 100 first, so after setMaximum(40) a reportPercent(50) still moves
    // the bar instead of being dropped as out of range.
    m_bar->setMaximum(100);
    setPosition(percent);
}

void TProgressF::refresh()
{
    if (isVisible())
        repaint();
    QCoreApplication::processEvents();
}

void TProgressF::showEvent(QShowEvent *event)
{
    // Centred over the main window each time, wherever that has moved.
    if (QWidget *owner = parentWidget(); owner && owner->isVisible())
        move(owner->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TProgressF::hideEvent(QHideEvent *event)
{
    // A whole picture may sit here between jobs; give the memory back.
    m_image = emptyWorkImage();
    QDialog::hideEvent(event);
}
