/*
 * A rotation dialog that previews a reduced copy of a picture turned by a chosen quarter turn,
 * optionally with antialiasing. `setPicture` scales the picture once to the preview's width and
 * resets the choices to 0° without antialiasing. Every click on an angle or the checkbox rotates
 * that copy again through `PictureEdit::rotate` and refits it to the label. `ask` runs the dialog
 * modally and hands back the angle and antialiasing only on OK.
 */
#include "TfRotate.h"

#include "PictureEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// Fixed size of the preview label; the snapshot takes its width, and every rotated result is
// fitted inside it.
constexpr QSize kPreview(185, 153);
}

TfRotate::TfRotate(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fRotate"));
    setWindowTitle(tr("Rotace"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(333, 254);

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    m_view = new QLabel(group);
    m_view->setObjectName(QStringLiteral("ImageEnView1"));
    m_view->setFixedSize(kPreview);
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setStyleSheet(QStringLiteral("background: white"));

    auto *rgUhel = new QGroupBox(tr("Úhel"), group);
    rgUhel->setObjectName(QStringLiteral("rgUhel"));
    auto *angleLayout = new QVBoxLayout(rgUhel);
    m_angles = new QButtonGroup(this);
    const char *const names[] = {"rb0", "rb90", "rb180", "rb270"};
    const QStringList texts{QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"),
                            QStringLiteral("270")};
    for (int i = 0; i < 4; ++i) {
        auto *button = new QRadioButton(texts[i], rgUhel);
        button->setObjectName(QLatin1String(names[i]));
        // Button ids 0 to 3 are quarter turns, which `angle()` multiplies by 90: rb180 has id 2,
        // giving 180.
        m_angles->addButton(button, i);
        angleLayout->addWidget(button);
    }
    m_antialiasing = new QCheckBox(tr("Antialiasing"), group);
    m_antialiasing->setObjectName(QStringLiteral("cbAntialiasing"));
    // The text stands left of the box.
    m_antialiasing->setLayoutDirection(Qt::RightToLeft);

    auto *right = new QVBoxLayout;
    right->addWidget(rgUhel);
    right->addWidget(m_antialiasing);
    right->addStretch();
    auto *groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_view);
    groupLayout->addLayout(right);

    auto *btOK = new QPushButton(tr("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    auto *btZrus = new QPushButton(tr("Zruš"), this);
    btZrus->setObjectName(QStringLiteral("btZrus"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btZrus);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    // Esc rejects as the dialog's own reject does.
    connect(btZrus, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_angles, &QButtonGroup::idClicked, this, [this] { showRotated(); });
    connect(m_antialiasing, &QCheckBox::clicked, this, [this] { showRotated(); });
    // Starts with no picture, so the preview is empty and 0° is checked.
    setPicture(QImage());
}

void TfRotate::setPicture(const QImage &picture)
{
    // The preview's width, the height in proportion, without a resampling filter.
    m_snapshot = picture.isNull() ? picture : picture.scaledToWidth(kPreview.width(), Qt::FastTransformation);
    m_angles->button(0)->setChecked(true);
    m_antialiasing->setChecked(false);
    showRotated();
}

void TfRotate::setAngleIndex(int index)
{
    // `button()` gives null for an index outside 0 to 3, so such an index changes nothing.
    if (QAbstractButton *b = m_angles->button(index)) {
        b->setChecked(true);
        showRotated();
    }
}

int TfRotate::angle() const
{
    // `checkedId` is -1 when no button is checked; the clamp turns that into 0°.
    return std::max(0, m_angles->checkedId()) * 90;
}

bool TfRotate::antialiasing() const
{
    return m_antialiasing->isChecked();
}

void TfRotate::showRotated()
{
    m_shown = m_snapshot.isNull() ? m_snapshot : PictureEdit::rotate(m_snapshot, angle(), antialiasing());
    if (m_shown.isNull()) {
        m_view->clear();
        return;
    }
    m_view->setPixmap(
        QPixmap::fromImage(m_shown.scaled(kPreview, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TfRotate::ask(QWidget *parent, const QImage &picture, int *angle, bool *antialiasing)
{
    TfRotate dialog(parent);
    dialog.setPicture(picture);
    // The outputs are written only on OK; on cancel or close the caller's values stay untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *angle = dialog.angle();
    *antialiasing = dialog.antialiasing();
    return true;
}
