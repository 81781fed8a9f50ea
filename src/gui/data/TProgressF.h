#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QProgressBar;

// "Práce s obrázkem": the shared progress window of long picture work. It also
// lends its two work images (source and output) to the archive and the rendering.
// Every update repaints at once and lets pending events through, so the client
// never looks frozen while one long piece of work runs on the window thread.
class TProgressF : public QDialog
{
    Q_OBJECT
public:
    explicit TProgressF(QWidget *parent = nullptr);

    void setFile(const QString &text);
    void setOperation(const QString &text);
    void setMaximum(int maximum);
    void setPosition(int position);
    // A progress report of one of the work images, in percent.
    void reportPercent(int percent);
    // Repaints now and processes what is waiting.
    void refresh();

    QString file() const;
    QString operation() const;
    int position() const;
    int maximum() const;

    QImage &image() { return m_image; }
    QImage &imageNew() { return m_imageNew; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *m_lbFile;
    QLabel *m_lbOperation;
    QProgressBar *m_bar;
    QImage m_image;
    QImage m_imageNew;
};
