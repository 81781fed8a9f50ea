/*
 * Shows one picture file in a window that is not modal and stays on top, either fitted to the
 * scroll area's viewport or at 100 % with scroll bars. ShowPreview reads the file synchronously
 * into m_picture and calls updateView, which redraws the label from m_picture. The zoom check box,
 * resizes of the dialog and resizes of the viewport all call updateView again. Hiding the window
 * saves its placement and swaps the picture for a tiny white placeholder. A double click on the
 * picture or its background closes the window.
 */
#include "TPreviewF.h"

#include "PictureReader.h"
#include "PixlaneError.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace
{

// A 2×2 white picture is held whenever no real picture is. Unlike a default QImage, it is not
// null.
QImage releasedPicture()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

TPreviewF::TPreviewF(QWidget *parent)
    : QDialog(parent), m_image(new QScrollArea(this)), m_canvas(new QLabel), m_cbZoom(new QCheckBox(this)),
      m_bar(new QProgressBar(this)), m_picture(releasedPicture())
{
    setObjectName(QStringLiteral("PreviewF"));
    setWindowTitle(tr("Náhled na obrázek"));
    setModal(false);
    // Title, system menu, min/max and close buttons on a dialog window that stays above the
    // others.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    m_image->setObjectName(QStringLiteral("Image"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setBackgroundRole(QPalette::Dark);
    m_canvas->setObjectName(QStringLiteral("lbCanvas"));
    m_canvas->setAlignment(Qt::AlignCenter);
    m_image->setWidget(m_canvas);
    // The filter sits on both the label and the viewport. Double clicks on the picture and on the
    // empty area around it are caught, and the viewport's resizes refit the picture.
    m_canvas->installEventFilter(this);
    m_image->viewport()->installEventFilter(this);

    m_cbZoom->setObjectName(QStringLiteral("cbZoom"));
    m_cbZoom->setText(QStringLiteral("100 %"));
    connect(m_cbZoom, &QCheckBox::toggled, this, [this] { updateView(); });

    auto *btClose = new QPushButton(tr("&Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setAutoDefault(false);
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);

    m_bar->setObjectName(QStringLiteral("PB"));
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(6);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cbZoom);
    buttons->addStretch();
    buttons->addWidget(btClose);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(6, 4, 6, 0);
    panelLayout->addLayout(buttons);
    panelLayout->addWidget(m_bar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_image, 1);
    layout->addWidget(panel);

    // A default size that the restored placement, when one is stored, overrides.
    resize(715, 524);
    WindowPlacement::restore(this);
}

TPreviewF::~TPreviewF() = default;

bool TPreviewF::actualSize() const
{
    return m_cbZoom->isChecked();
}

void TPreviewF::setActualSize(bool on)
{
    m_cbZoom->setChecked(on);
}

QSize TPreviewF::shownSize() const
{
    const QPixmap pixmap = m_canvas->pixmap();
    // A cleared label has a null pixmap, which gives an invalid QSize. At 100 % the size is the
    // picture's own size; when fitted it is the scaled size.
    return pixmap.isNull() ? QSize() : pixmap.size();
}

void TPreviewF::ShowPreview(const QString &fileName)
{
    show();
    raise();
    activateWindow();
    // The old picture is dropped and the window is shown empty before the read. processEvents lets
    // it paint before a possibly long decode.
    m_picture = QImage();
    m_canvas->clear();
    // Unchecking raises toggled, and updateView with the null picture only clears the label.
    m_cbZoom->setChecked(false);
    m_bar->setValue(0);
    QCoreApplication::processEvents();

    // The archive's own decoding: the format from our header check, and a picture
    // too big to decode refused with its size instead of Qt's bare failure.
    QString error;
    QImage loaded = readPicture(fileName, {}, &error);
    if (loaded.isNull()) {
        m_picture = releasedPicture();
        // The window stays open, showing the placeholder. The message is the reader's own, or else
        // a generic one that names the file in native separators.
        throw PixlaneError(
            error.isEmpty() ? tr("Obrázek %1 nelze načíst.").arg(QDir::toNativeSeparators(fileName)) : error);
    }
    // The bar only jumps to 100 and back to 0, because the read reports no steps.
    m_bar->setValue(100);
    m_picture = std::move(loaded);
    updateView();
    m_bar->setValue(0);
}

void TPreviewF::updateView()
{
    // A hidden window draws nothing. ShowPreview calls show() first, so it passes this check.
    if (m_picture.isNull() || !isVisible()) {
        m_canvas->clear();
        return;
    }
    // Scroll bars only at 100 %: a fitted picture needs none, and the viewport keeps its size.
    const Qt::ScrollBarPolicy bars = actualSize() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    m_image->setHorizontalScrollBarPolicy(bars);
    m_image->setVerticalScrollBarPolicy(bars);
    if (actualSize()) {
        // Not resizable, so the label keeps the picture's size and the scroll area scrolls it.
        m_image->setWidgetResizable(false);
        m_canvas->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_canvas->setPixmap(QPixmap::fromImage(m_picture));
        m_canvas->resize(m_picture.size());
    } else {
        // Ignored size policy: the fitted picture must never ask for scroll bars.
        m_canvas->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        m_image->setWidgetResizable(true);
        const QSize box = m_image->viewport()->size();
        // A 2000×1000 picture in a 700×500 viewport becomes 700×350; the free height is centred.
        const QSize fitted = m_picture.size().scaled(box, Qt::KeepAspectRatio);
        // A viewport collapsed to zero gives an empty size, and the last pixmap stays.
        if (fitted.isEmpty())
            return;
        m_canvas->setPixmap(
            QPixmap::fromImage(m_picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
}

void TPreviewF::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // At 100 % the drawing does not depend on the window's size.
    if (!actualSize())
        updateView();
}

bool TPreviewF::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the label or the viewport closes the window. Returning true keeps the
    // event from reaching them.
    if (event->type() == QEvent::MouseButtonDblClick) {
        close();
        return true;
    }
    if (watched == m_image->viewport() && event->type() == QEvent::Resize && !actualSize())
        updateView();
    return QDialog::eventFilter(watched, event);
}

void TPreviewF::hideEvent(QHideEvent *event)
{
    // Spontaneous hides come from the window system, for example minimizing. Only a hide by
    // close() or hide() saves the placement and releases the picture.
    if (!event->spontaneous()) {
        WindowPlacement::save(this);
        // No picture is kept between showings.
        m_canvas->clear();
        m_picture = releasedPicture();
    }
    QDialog::hideEvent(event);
}
