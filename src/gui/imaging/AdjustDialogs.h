#pragma once

#include "PictureEffects.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <vector>

class PictureBox;
class QGridLayout;
class QPushButton;
class QTabWidget;
class QThread;
class QTimer;

// The picture editor's "Úprava barev" and "Efekty" dialogs: one page per adjustment or effect,
// a live preview of the current page on a screen-sized copy of the picture, and OK applying the
// current page to the whole picture.
namespace AdjustDialogs {

// Each shows its dialog modally over parent. On OK the current page is applied to picture (in a
// worker thread, with a busy indicator) and true is returned; Cancel or Esc return false and
// leave picture as it was. A failure is shown to the user and the dialog stays open.
bool runColourAdjustment(QImage &picture, QWidget *parent);
bool runEffects(QImage &picture, QWidget *parent);

} // namespace AdjustDialogs

// The dialog itself, public for the tests and the benchmark. Its children are named:
// the tab widget "pcStranky", the pages "ts…", sliders "tb…" with spin boxes "ed…",
// the preview "imgNahled", the "Původní" toggle "btPuvodni", "btVychozi", "btOK", "btZrusit".
class AdjustDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { Colour, Effects };

    // The largest size of the preview copy.
    static constexpr int PreviewWidth = 800;
    static constexpr int PreviewHeight = 600;

    AdjustDialog(const QImage &picture, Kind kind, QWidget *parent = nullptr);
    ~AdjustDialog() override;

    Kind kind() const { return m_kind; }
    // The settings of the page shown now.
    PictureEffects::Settings currentSettings() const;
    // The screen-sized copy and the latest preview computed from it.
    const QImage &previewSource() const { return m_small; }
    const QImage &preview() const { return m_preview; }
    // How many previews have been shown so far.
    int previewsShown() const { return m_previewsShown; }
    bool previewPending() const;
    // The whole picture with the current page applied; valid after the dialog was accepted.
    const QImage &result() const { return m_result; }
    bool busy() const { return m_applyThread != nullptr; }

public Q_SLOTS:
    void accept() override;
    void reject() override;

Q_SIGNALS:
    void previewShown();

private:
    QGridLayout *addPage(const char *name, const QString &title);
    void finishPage(std::function<PictureEffects::Settings()> read, std::function<void()> reset);
    void watch(QObject *control);
    void buildColourPages();
    void buildEffectsPages();
    void schedulePreview();
    void startPreview();
    void previewFinished();
    void showPreview();
    void applyFinished();

    Kind m_kind;
    QImage m_picture;
    QImage m_small;
    double m_scale = 1.0;
    QImage m_preview;
    QImage m_result;
    int m_previewsShown = 0;

    QTabWidget *m_pages;
    PictureBox *m_view;
    QPushButton *m_original;
    QTimer *m_debounce;
    std::vector<std::function<PictureEffects::Settings()>> m_readers;
    std::vector<std::function<void()>> m_resetters;

    QThread *m_previewThread = nullptr;
    QImage m_previewResult;
    QString m_previewError;
    bool m_previewAgain = false;

    QThread *m_applyThread = nullptr;
    QImage m_applyResult;
    QString m_applyError;
    QTimer *m_busyDelay;
    QWidget *m_busy = nullptr;
};
