/*
 * Builds the fixed-size driver check dialog: a column of caption labels and a column of bold
 * result labels, one pair per row, a bold note beside the first row, and a centred OK button that
 * accepts the dialog. The constructor then runs DriverCheck on the home folder and passes its rows
 * to showRows. showRows fills and sizes each label pair and colours each result green or red.
 */
#include "TTestMainF.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace
{

// Client area and label positions in pixels; row y is kFirstRowY + i × kRowStep, so the fifth row
// sits at 16 + 4 × 20 = 96, above the OK button at 128.
constexpr int kClientWidth = 367;
constexpr int kClientHeight = 168;
constexpr int kCaptionX = 16;
constexpr int kResultX = 148;
constexpr int kNoteX = 212;
constexpr int kFirstRowY = 16;
constexpr int kRowStep = 20;

// Takes the font by value and returns a bold copy, leaving the widget's own font unchanged.
QFont boldFont(QFont f)
{
    f.setBold(true);
    return f;
}

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace

TTestMainF::TTestMainF(const QString &homeFolder, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TestMainF"));
    setWindowTitle(tr("Test ovladačů Pixlane"));
    setFixedSize(kClientWidth, kClientHeight);
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint &
                   ~Qt::WindowMaximizeButtonHint);

    for (int i = 0; i < kRows; ++i) {
        const int y = kFirstRowY + i * kRowStep;
        m_captions[i] = new QLabel(this);
        m_captions[i]->setObjectName(QStringLiteral("lbCaption%1").arg(i + 1));
        m_captions[i]->move(kCaptionX, y);

        m_results[i] = new QLabel(this);
        m_results[i]->setObjectName(QStringLiteral("lbResult%1").arg(i + 1));
        m_results[i]->setFont(boldFont(font()));
        m_results[i]->move(kResultX, y);
    }

    m_note = new QLabel(DriverCheck::noteText(), this);
    m_note->setObjectName(QStringLiteral("lbNote"));
    m_note->setFont(boldFont(font()));
    m_note->move(kNoteX, kFirstRowY);
    m_note->adjustSize();
    m_note->hide();

    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("btOK"));
    // (367 − 75) / 2 = 146 centres the 75-pixel button horizontally.
    m_ok->setGeometry((kClientWidth - 75) / 2, 128, 75, 25);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    // The check is kept in m_check for the dialog's whole life.
    m_check = std::make_unique<DriverCheck>(homeFolder);
    showRows(m_check->rows());
}

TTestMainF::~TTestMainF() = default;

void TTestMainF::showRows(const QList<DriverCheck::Row> &rows)
{
    for (int i = 0; i < kRows; ++i) {
        // Positions past the end of the list get a default Row, which blanks that caption and
        // result.
        const DriverCheck::Row row = i < rows.size() ? rows.at(i) : DriverCheck::Row{};
        m_captions[i]->setText(row.caption);
        // The labels are placed with move() and not in a layout, so they keep their old size
        // unless resized to the new text.
        m_captions[i]->adjustSize();
        m_results[i]->setText(row.result);
        m_results[i]->adjustSize();
        setTextColour(m_results[i], row.good ? goodColour() : badColour());
    }
    // The note explains only a version that is too old or missing.
    m_note->setVisible(!rows.isEmpty() && !rows.first().good);
}
