/*
 * Implements a dialog that previews and then applies one colour adjustment or effect, chosen by
 * the current tab page, to a picture. Each page registers a reader that turns its controls into
 * PictureEffects settings and a resetter that restores its starting values. Any control change
 * restarts a short debounce timer, whose timeout runs the effect on a downscaled copy in a worker
 * thread; only one preview runs at a time, and a rerun is flagged when values change meanwhile. OK
 * runs the effect on the full picture in another thread, disables the dialog's children, shows a
 * busy window after a delay, and accepts only when the work succeeded. runColourAdjustment and
 * runEffects wrap the dialog and replace the caller's picture on acceptance.
 */
#include "AdjustDialogs.h"

#include "GuiInteraction.h"
#include "PictureBox.h"
#include "PixlaneError.h"

#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace fx = PictureEffects;

namespace {

// Short enough to feel immediate, long enough to let a dragged slider's steps collapse into one.
constexpr int DebounceMs = 10;
// A quick result shows no busy window at all; a slow one shows it after this.
constexpr int BusyDelayMs = 200;

// A labelled slider with a spin box, each following the other. The slider is "tb" + name,
// the spin box "ed" + name.
struct SliderRow {
    QSlider *slider = nullptr;
    QSpinBox *spin = nullptr;
    // The value reset() returns to; the slider's signal carries it on to the spin box.
    int initial = 0;

    int value() const { return slider->value(); }
    void reset() const { slider->setValue(initial); }
};

SliderRow addSliderRow(QGridLayout *grid, const QString &label, const QString &name, int minimum, int maximum,
                       int initial, const QString &suffix = {})
{
    // Each row goes below every row already in the grid, so rows appear in call order.
    const int row = grid->rowCount();
    SliderRow r;
    r.initial = initial;
    auto *caption = new QLabel(label);
    r.slider = new QSlider(Qt::Horizontal);
    r.slider->setObjectName(QStringLiteral("tb") + name);
    r.slider->setRange(minimum, maximum);
    r.slider->setValue(initial);
    // The page step is one twentieth of the range, at least 1: -100..100 gives 10, -255..255 gives
    // 25, and 1..20 gives 0, which is raised to 1.
    r.slider->setPageStep(std::max(1, (maximum - minimum) / 20));
    r.spin = new QSpinBox;
    r.spin->setObjectName(QStringLiteral("ed") + name);
    r.spin->setRange(minimum, maximum);
    r.spin->setValue(initial);
    r.spin->setSuffix(suffix);
    // Without keyboard tracking, a typed number reaches the slider, and so the preview, only on
    // Enter or focus loss, not at each digit.
    r.spin->setKeyboardTracking(false);
    caption->setBuddy(r.spin);
    // These two connections cannot loop, because setValue with the value already held emits no
    // valueChanged.
    QObject::connect(r.slider, &QSlider::valueChanged, r.spin, &QSpinBox::setValue);
    QObject::connect(r.spin, &QSpinBox::valueChanged, r.slider, &QSlider::setValue);
    grid->addWidget(caption, row, 0);
    grid->addWidget(r.slider, row, 1);
    grid->addWidget(r.spin, row, 2);
    return r;
}

QGridLayout *pageGrid(QWidget *page)
{
    // The stretch below the grid keeps the rows at the top of a tall page.
    auto *outer = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    outer->addStretch(1);
    return grid;
}

void addNote(QGridLayout *grid, const QString &text)
{
    auto *note = new QLabel(text);
    note->setWordWrap(true);
    // Spans all three columns, below every existing row.
    grid->addWidget(note, grid->rowCount(), 0, 1, 3);
}

// Each result point is the weighted sum of its 3×3 neighbourhood divided by divisor, plus bias, as
// the page's note states.
struct Kernel {
    QString name;
    std::array<int, 9> values;
    int divisor;
    int bias;
};

const std::array<Kernel, 6> &kernelPresets()
{
    // Built once, on first call, so the names are translated at that moment. Entry 0 has a single
    // 1 at the centre and is the page's starting and reset state.
    static const std::array<Kernel, 6> presets{{
        {QCoreApplication::translate("AdjustDialogs", "Beze změny"), {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, 0},
        {QCoreApplication::translate("AdjustDialogs", "Zaostření"), {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1, 0},
        {QCoreApplication::translate("AdjustDialogs", "Rozostření"), {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0},
        {QCoreApplication::translate("AdjustDialogs", "Reliéf"), {-2, -1, 0, -1, 1, 1, 0, 1, 2}, 1, 0},
        {QCoreApplication::translate("AdjustDialogs", "Hrany"), {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1, 0},
        {QCoreApplication::translate("AdjustDialogs", "Vyrytí"), {-1, 0, 0, 0, 0, 0, 0, 0, 1}, 1, 128},
    }};
    return presets;
}

} // namespace

AdjustDialog::AdjustDialog(const QImage &picture, Kind kind, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_picture(picture)
{
    setObjectName(kind == Kind::Colour ? QStringLiteral("UpravaBarevDlg") : QStringLiteral("EfektyDlg"));
    setWindowTitle(kind == Kind::Colour ? tr("Úprava barev") : tr("Efekty"));

    // The preview works on a copy no larger than a screen's worth, so it stays quick on any picture.
    if (m_picture.width() > PreviewWidth || m_picture.height() > PreviewHeight) {
        // scaled keeps the aspect ratio inside the preview bounds, and expandedTo keeps at least
        // one pixel per side, so a very thin picture never scales to a zero width or height.
        const QSize size =
            m_picture.size().scaled(PreviewWidth, PreviewHeight, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        m_small = m_picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else
        m_small = m_picture;
    // The ratio of preview width to picture width, later handed to scaledForPreview; for example,
    // a 4000-pixel-wide picture whose copy is 1000 wide gives 0.25. A zero-width picture gives 1.0
    // instead of dividing by zero.
    m_scale = m_picture.width() > 0 ? double(m_small.width()) / m_picture.width() : 1.0;
    m_preview = m_small;

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("pcStranky"));
    // Each page adds its tab, its reader and its resetter in the same order, so tab index i
    // selects m_readers[i] and m_resetters[i].
    if (kind == Kind::Colour)
        buildColourPages();
    else
        buildEffectsPages();

    m_view = new PictureBox;
    m_view->setObjectName(QStringLiteral("imgNahled"));
    m_view->setMinimumSize(400, 300);
    m_view->setImage(m_preview);
    m_original = new QPushButton(tr("&Původní"));
    m_original->setObjectName(QStringLiteral("btPuvodni"));
    m_original->setCheckable(true);
    m_original->setAutoDefault(false);
    m_original->setToolTip(tr("Ukáže snímek bez úpravy"));
    // Toggling only redraws from the images already held; no new preview is computed.
    connect(m_original, &QPushButton::toggled, this, &AdjustDialog::showPreview);

    auto *reset = new QPushButton(tr("&Výchozí"));
    reset->setObjectName(QStringLiteral("btVychozi"));
    reset->setAutoDefault(false);
    reset->setToolTip(tr("Vrátí hodnoty této stránky na výchozí"));
    connect(reset, &QPushButton::clicked, this, [this] {
        const int page = m_pages->currentIndex();
        // Guards an index with no resetter, such as -1 when the widget has no tabs.
        if (page >= 0 && page < int(m_resetters.size()))
            m_resetters[size_t(page)]();
    });

    auto *buttons = new QDialogButtonBox;
    auto *ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    auto *cancel = buttons->addButton(tr("Zrušit"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btZrusit"));
    buttons->addButton(reset, QDialogButtonBox::ResetRole);
    // accept and reject are the overrides below, so OK starts the full-size work instead of
    // closing at once.
    connect(buttons, &QDialogButtonBox::accepted, this, &AdjustDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AdjustDialog::reject);

    auto *previewColumn = new QVBoxLayout;
    previewColumn->addWidget(m_view, 1);
    auto *previewButtons = new QHBoxLayout;
    previewButtons->addStretch(1);
    previewButtons->addWidget(m_original);
    previewColumn->addLayout(previewButtons);

    auto *top = new QHBoxLayout;
    top->addWidget(m_pages);
    top->addLayout(previewColumn, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);

    // Single-shot, so of a run of restarts only the last one fires.
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(DebounceMs);
    connect(m_debounce, &QTimer::timeout, this, &AdjustDialog::startPreview);
    // Switching tabs schedules a preview too, since another page means another effect.
    connect(m_pages, &QTabWidget::currentChanged, this, &AdjustDialog::schedulePreview);

    m_busyDelay = new QTimer(this);
    m_busyDelay->setSingleShot(true);
    m_busyDelay->setInterval(BusyDelayMs);
    connect(m_busyDelay, &QTimer::timeout, this, [this] {
        // The work may have finished while the timer ran; then no busy window appears.
        if (!m_applyThread)
            return;
        // Zero for both minimum and maximum gives an indeterminate bar, and with no cancel button
        // the work cannot be stopped from this window.
        auto *progress = new QProgressDialog(tr("Probíhá úprava snímku…"), QString(), 0, 0, this);
        progress->setObjectName(QStringLiteral("dlgPrubeh"));
        progress->setWindowTitle(windowTitle());
        progress->setCancelButton(nullptr);
        progress->setMinimumDuration(0);
        // Window-modal, so it blocks this dialog but not other top-level windows.
        progress->setWindowModality(Qt::WindowModal);
        progress->show();
        m_busy = progress;
    });

    // Computes the first preview for the first page's starting values once the debounce interval
    // passes.
    schedulePreview();
}

AdjustDialog::~AdjustDialog()
{
    // The workers read this dialog's members: let them finish first (a preview is short; a
    // running apply cannot be left behind either).
    for (QThread *thread : {m_previewThread, m_applyThread})
        if (thread) {
            thread->wait();
            delete thread;
        }
}

QGridLayout *AdjustDialog::addPage(const char *name, const QString &title)
{
    // The tab widget takes ownership of the page through addTab.
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    m_pages->addTab(page, title);
    return pageGrid(page);
}

void AdjustDialog::finishPage(std::function<fx::Settings()> read, std::function<void()> reset)
{
    // Must be called exactly once per addPage, in the same order; otherwise a tab index would
    // select another page's reader and resetter.
    m_readers.push_back(std::move(read));
    m_resetters.push_back(std::move(reset));
}

// Every control of a page asks for a new preview when it changes.
void AdjustDialog::watch(QObject *control)
{
    // Only these four control types are connected; any other object passed in is ignored without
    // notice.
    if (auto *slider = qobject_cast<QSlider *>(control))
        connect(slider, &QSlider::valueChanged, this, &AdjustDialog::schedulePreview);
    else if (auto *spin = qobject_cast<QSpinBox *>(control))
        connect(spin, &QSpinBox::valueChanged, this, &AdjustDialog::schedulePreview);
    else if (auto *real = qobject_cast<QDoubleSpinBox *>(control))
        connect(real, &QDoubleSpinBox::valueChanged, this, &AdjustDialog::schedulePreview);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        connect(combo, &QComboBox::currentIndexChanged, this, &AdjustDialog::schedulePreview);
}

void AdjustDialog::buildColourPages()
{
    {
        auto *grid = addPage("tsKontrast", tr("Kontrast"));
        const SliderRow brightness = addSliderRow(grid, tr("&Jas:"), QStringLiteral("Jas"), -100, 100, 0);
        const SliderRow contrast =
            addSliderRow(grid, tr("&Kontrast:"), QStringLiteral("Kontrast"), -100, 100, 0);
        watch(brightness.slider);
        watch(contrast.slider);
        // The lambdas capture the SliderRow values, which hold widget pointers; these stay valid
        // as long as the page lives.
        finishPage([=] { return fx::Settings(fx::BrightnessContrast{brightness.value(), contrast.value()}); },
                   [=] { brightness.reset(), contrast.reset(); });
    }
    {
        auto *grid = addPage("tsHsv", QStringLiteral("HSV"));
        const SliderRow hue = addSliderRow(grid, tr("&Odstín:"), QStringLiteral("HsvOdstin"), -180, 180, 0,
                                           QStringLiteral("°"));
        const SliderRow saturation = addSliderRow(grid, tr("&Sytost:"), QStringLiteral("HsvSytost"), -100,
                                                  100, 0, QStringLiteral(" %"));
        const SliderRow value = addSliderRow(grid, tr("&Hodnota:"), QStringLiteral("HsvHodnota"), -100, 100,
                                             0, QStringLiteral(" %"));
        for (const SliderRow &row : {hue, saturation, value})
            watch(row.slider);
        finishPage([=] { return fx::Settings(fx::HsvAdjust{hue.value(), saturation.value(), value.value()}); },
                   [=] { hue.reset(), saturation.reset(), value.reset(); });
    }
    {
        auto *grid = addPage("tsHsl", QStringLiteral("HSL"));
        const SliderRow hue = addSliderRow(grid, tr("&Odstín:"), QStringLiteral("HslOdstin"), -180, 180, 0,
                                           QStringLiteral("°"));
        const SliderRow saturation = addSliderRow(grid, tr("&Sytost:"), QStringLiteral("HslSytost"), -100,
                                                  100, 0, QStringLiteral(" %"));
        const SliderRow lightness = addSliderRow(grid, tr("S&větlost:"), QStringLiteral("HslSvetlost"), -100,
                                                 100, 0, QStringLiteral(" %"));
        for (const SliderRow &row : {hue, saturation, lightness})
            watch(row.slider);
        finishPage(
            [=] { return fx::Settings(fx::HslAdjust{hue.value(), saturation.value(), lightness.value()}); },
            [=] { hue.reset(), saturation.reset(), lightness.reset(); });
    }
    {
        auto *grid = addPage("tsRgb", QStringLiteral("RGB"));
        const SliderRow red = addSliderRow(grid, tr("Č&ervená:"), QStringLiteral("Cervena"), -255, 255, 0);
        const SliderRow green = addSliderRow(grid, tr("&Zelená:"), QStringLiteral("Zelena"), -255, 255, 0);
        const SliderRow blue = addSliderRow(grid, tr("&Modrá:"), QStringLiteral("Modra"), -255, 255, 0);
        for (const SliderRow &row : {red, green, blue})
            watch(row.slider);
        finishPage([=] { return fx::Settings(fx::RgbAdjust{red.value(), green.value(), blue.value()}); },
                   [=] { red.reset(), green.reset(), blue.reset(); });
    }
    {
        auto *grid = addPage("tsEkvalizace", tr("Ekvalizace"));
        addNote(grid, tr("Rozprostře jas každého barevného kanálu rovnoměrně po celém rozsahu "
                         "(vyrovnání histogramu)."));
        // Equalisation has no controls, so only switching to this page schedules a preview for it.
        finishPage([] { return fx::Settings(fx::Equalize{}); }, [] {});
    }
    {
        auto *grid = addPage("tsFft", tr("FFT filtr"));
        const SliderRow low = addSliderRow(grid, tr("&Dolní mez:"), QStringLiteral("FftDolni"), 0, 100, 0,
                                           QStringLiteral(" %"));
        const SliderRow high = addSliderRow(grid, tr("&Horní mez:"), QStringLiteral("FftHorni"), 0, 100, 100,
                                            QStringLiteral(" %"));
        addNote(grid, tr("Ponechá prostorové frekvence mezi dolní a horní mezí (v procentech nejvyšší "
                         "frekvence). Nízká horní mez rozostří, vyšší dolní mez ponechá jen jemné "
                         "detaily; průměrný jas zůstává."));
        watch(low.slider);
        watch(high.slider);
        // The bounds never cross.
        connect(low.slider, &QSlider::valueChanged, high.slider, [high](int v) {
            // Pushing the other slider emits its own valueChanged, which reschedules the preview;
            // the opposite connection then finds the bounds in order and changes nothing.
            if (high.slider->value() < v)
                high.slider->setValue(v);
        });
        connect(high.slider, &QSlider::valueChanged, low.slider, [low](int v) {
            if (low.slider->value() > v)
                low.slider->setValue(v);
        });
        // The whole percents are passed as doubles; for example, 20 and 60 give FftFilter{20.0,
        // 60.0}.
        finishPage([=] { return fx::Settings(fx::FftFilter{double(low.value()), double(high.value())}); },
                   [=] { low.reset(), high.reset(); });
    }
}

void AdjustDialog::buildEffectsPages()
{
    {
        auto *grid = addPage("tsUzivatelskyFiltr", tr("Uživatelský filtr"));
        auto *preset = new QComboBox;
        preset->setObjectName(QStringLiteral("cbPredvolba"));
        for (const Kernel &k : kernelPresets())
            preset->addItem(k.name);
        auto *presetLabel = new QLabel(tr("&Předvolba:"));
        presetLabel->setBuddy(preset);
        grid->addWidget(presetLabel, 0, 0);
        grid->addWidget(preset, 0, 1, 1, 2);

        auto *kernelGrid = new QGridLayout;
        std::array<QSpinBox *, 9> cells{};
        for (int i = 0; i < 9; ++i) {
            auto *cell = new QSpinBox;
            cell->setObjectName(QStringLiteral("edJadro%1").arg(i + 1));
            cell->setRange(-99, 99);
            // The cells start from the first preset, whose divisor 1 and bias 0 match the starting
            // values of the spin boxes below.
            cell->setValue(kernelPresets()[0].values[size_t(i)]);
            // Index i goes to row i / 3 and column i % 3, so cell 5 (edJadro6) lands in row 1,
            // column 2.
            kernelGrid->addWidget(cell, i / 3, i % 3);
            watch(cell);
            cells[size_t(i)] = cell;
        }
        auto *kernelLabel = new QLabel(tr("&Matice 3×3:"));
        kernelLabel->setBuddy(cells[0]);
        grid->addWidget(kernelLabel, 1, 0, Qt::AlignTop);
        grid->addLayout(kernelGrid, 1, 1, 1, 2);

        auto *divisor = new QSpinBox;
        divisor->setObjectName(QStringLiteral("edDelitel"));
        // The divisor never reaches zero, because its range starts at 1.
        divisor->setRange(1, 999);
        divisor->setValue(1);
        auto *bias = new QSpinBox;
        bias->setObjectName(QStringLiteral("edPosun"));
        bias->setRange(-255, 255);
        watch(divisor);
        watch(bias);
        auto *divisorLabel = new QLabel(tr("&Dělitel:"));
        divisorLabel->setBuddy(divisor);
        auto *biasLabel = new QLabel(tr("P&osun:"));
        biasLabel->setBuddy(bias);
        grid->addWidget(divisorLabel, 2, 0);
        grid->addWidget(divisor, 2, 1);
        grid->addWidget(biasLabel, 3, 0);
        grid->addWidget(bias, 3, 1);
        addNote(grid, tr("Každý bod = součet (matice × okolí) ÷ dělitel + posun."));

        const auto load = [=](int index) {
            // The index is clamped to the preset table, so an out-of-range index picks the first
            // or the last preset.
            const Kernel &k = kernelPresets()[size_t(std::clamp(index, 0, int(kernelPresets().size()) - 1))];
            // Setting nine cells, the divisor and the bias can each schedule a preview; the
            // debounce timer turns them into one.
            for (size_t i = 0; i < 9; ++i)
                cells[i]->setValue(k.values[i]);
            divisor->setValue(k.divisor);
            bias->setValue(k.bias);
        };
        // activated fires only on a user's choice, not on setCurrentIndex, so the resetter has to
        // call load(0) itself.
        connect(preset, &QComboBox::activated, this, load);
        finishPage(
            [=] {
                fx::UserFilter filter;
                for (size_t i = 0; i < 9; ++i)
                    filter.kernel[i] = cells[i]->value();
                filter.divisor = divisor->value();
                filter.bias = bias->value();
                return fx::Settings(filter);
            },
            [=] {
                preset->setCurrentIndex(0);
                load(0);
            });
    }
    {
        auto *grid = addPage("tsBumpMap", tr("Reliéf"));
        const SliderRow azimuth = addSliderRow(grid, tr("&Směr světla:"), QStringLiteral("Azimut"), 0, 360,
                                               135, QStringLiteral("°"));
        const SliderRow elevation = addSliderRow(grid, tr("&Výška světla:"), QStringLiteral("Elevace"), 1, 90,
                                                 45, QStringLiteral("°"));
        const SliderRow depth =
            addSliderRow(grid, tr("&Hloubka:"), QStringLiteral("Hloubka"), 0, 100, 50, QStringLiteral(" %"));
        addNote(grid, tr("Jas snímku poslouží jako plastický povrch nasvícený z daného směru."));
        for (const SliderRow &row : {azimuth, elevation, depth})
            watch(row.slider);
        finishPage([=] { return fx::Settings(fx::BumpMap{azimuth.value(), elevation.value(), depth.value()}); },
                   [=] { azimuth.reset(), elevation.reset(), depth.reset(); });
    }
    {
        auto *grid = addPage("tsCocka", tr("Čočka"));
        const SliderRow x =
            addSliderRow(grid, tr("Střed &X:"), QStringLiteral("CockaX"), 0, 100, 50, QStringLiteral(" %"));
        const SliderRow y =
            addSliderRow(grid, tr("Střed &Y:"), QStringLiteral("CockaY"), 0, 100, 50, QStringLiteral(" %"));
        const SliderRow radius = addSliderRow(grid, tr("&Poloměr:"), QStringLiteral("CockaPolomer"), 1, 50,
                                              30, QStringLiteral(" %"));
        const SliderRow refraction =
            addSliderRow(grid, tr("&Lom:"), QStringLiteral("CockaLom"), 0, 100, 50, QStringLiteral(" %"));
        for (const SliderRow &row : {x, y, radius, refraction})
            watch(row.slider);
        finishPage(
            [=] { return fx::Settings(fx::Lens{x.value(), y.value(), radius.value(), refraction.value()}); },
            [=] { x.reset(), y.reset(), radius.reset(), refraction.reset(); });
    }
    {
        auto *grid = addPage("tsVlna", tr("Vlna"));
        const SliderRow amplitude = addSliderRow(grid, tr("&Amplituda:"), QStringLiteral("Amplituda"), 0, 100,
                                                 10, QStringLiteral(" ‰"));
        const SliderRow wavelength = addSliderRow(grid, tr("&Vlnová délka:"), QStringLiteral("VlnovaDelka"),
                                                  1, 100, 20, QStringLiteral(" %"));
        addNote(grid, tr("Amplituda v promilích výšky snímku, vlnová délka v procentech jeho šířky."));
        watch(amplitude.slider);
        watch(wavelength.slider);
        finishPage([=] { return fx::Settings(fx::Wave{amplitude.value(), wavelength.value()}); },
                   [=] { amplitude.reset(), wavelength.reset(); });
    }
    {
        auto *grid = addPage("tsMorfologie", tr("Morfologické filtry"));
        auto *operation = new QComboBox;
        operation->setObjectName(QStringLiteral("cbOperace"));
        operation->addItems({tr("Eroze (zmenší světlé plochy)"), tr("Dilatace (zvětší světlé plochy)"),
                             tr("Otevření (odstraní světlé body)"), tr("Uzavření (odstraní tmavé body)"),
                             tr("Hrany")});
        operation->setCurrentIndex(1);
        auto *operationLabel = new QLabel(tr("&Operace:"));
        operationLabel->setBuddy(operation);
        grid->addWidget(operationLabel, 0, 0);
        grid->addWidget(operation, 0, 1, 1, 2);
        watch(operation);
        const SliderRow radius =
            addSliderRow(grid, tr("&Poloměr:"), QStringLiteral("Polomer"), 1, 20, 1, QStringLiteral(" px"));
        addNote(grid, tr("Náhled používá poloměr zmenšený v poměru náhledu ke snímku."));
        watch(radius.slider);
        finishPage(
            [=] {
                // The combo index becomes the operation by a plain cast, so the items must stay in
                // the enum's order.
                return fx::Settings(fx::Morphology{fx::MorphologyOperation(operation->currentIndex()), radius.value()});
            },
            [=] { operation->setCurrentIndex(1), radius.reset(); });
    }
    {
        auto *grid = addPage("tsRotace", tr("Rotace"));
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("tbUhel"));
        slider->setRange(-180, 180);
        slider->setPageStep(15);
        auto *angle = new QDoubleSpinBox;
        angle->setObjectName(QStringLiteral("edUhel"));
        angle->setRange(-360.0, 360.0);
        angle->setDecimals(1);
        angle->setSuffix(QStringLiteral("°"));
        angle->setKeyboardTracking(false);
        // The spin box holds tenths of a degree; the slider follows it in whole degrees.
        connect(slider, &QSlider::valueChanged, angle, [angle](int v) {
            // Only a slider value that differs from the rounded angle changes the spin box; for
            // example, a slider at 12 leaves an angle of 12.4 untouched.
            if (int(std::lround(angle->value())) != v)
                angle->setValue(v);
        });
        connect(angle, &QDoubleSpinBox::valueChanged, slider, [slider](double v) {
            // Blocked so that moving the slider does not feed back into the spin box and round
            // 12.4 down to 12. Angles beyond ±180 leave the slider at its end.
            const QSignalBlocker quiet(slider);
            slider->setValue(int(std::lround(std::clamp(v, -180.0, 180.0))));
        });
        // Only the spin box is watched; every slider move that changes the angle reaches the
        // preview through it.
        watch(angle);
        auto *angleLabel = new QLabel(tr("Ú&hel:"));
        angleLabel->setBuddy(angle);
        grid->addWidget(angleLabel, 0, 0);
        grid->addWidget(slider, 0, 1);
        grid->addWidget(angle, 0, 2);

        auto *colour = new QPushButton(tr("&Barva pozadí..."));
        colour->setObjectName(QStringLiteral("btBarvaPozadi"));
        colour->setAutoDefault(false); // Enter means OK even with this button focused
        auto *swatch = new QLabel;
        swatch->setObjectName(QStringLiteral("lbBarvaPozadi"));
        swatch->setFixedSize(40, 20);
        swatch->setFrameShape(QFrame::Box);
        swatch->setAutoFillBackground(true);
        const auto setColour = [swatch](const QColor &c) {
            QPalette palette = swatch->palette();
            palette.setColor(QPalette::Window, c);
            swatch->setPalette(palette);
            // The colour is kept as a dynamic property on the swatch, which both the colour dialog
            // and the reader read back.
            swatch->setProperty("colour", c);
        };
        setColour(Qt::white);
        connect(colour, &QPushButton::clicked, this, [this, swatch, setColour] {
            const QColor chosen =
                QColorDialog::getColor(swatch->property("colour").value<QColor>(), this, tr("Barva pozadí"));
            // A cancelled colour dialog returns an invalid colour, which changes nothing.
            if (chosen.isValid()) {
                setColour(chosen);
                // A colour change has no watched signal, so the preview is scheduled here by hand.
                schedulePreview();
            }
        });
        grid->addWidget(colour, 1, 0, 1, 2);
        grid->addWidget(swatch, 1, 2);
        addNote(grid, tr("Otočí snímek o libovolný úhel proti směru hodinových ručiček; snímek se "
                         "zvětší a rohy vyplní barva pozadí."));
        finishPage([=] { return fx::Settings(fx::Rotation{angle->value(), swatch->property("colour").value<QColor>()}); },
                   [=] {
                       angle->setValue(0.0);
                       setColour(Qt::white);
                   });
    }
}

fx::Settings AdjustDialog::currentSettings() const
{
    const int page = m_pages->currentIndex();
    // With no page, or an index past the readers, a default-constructed BrightnessContrast is
    // returned instead.
    if (page < 0 || page >= int(m_readers.size()))
        return fx::BrightnessContrast{};
    return m_readers[size_t(page)]();
}

bool AdjustDialog::previewPending() const
{
    // True while a change waits out the debounce interval or a preview worker is still running.
    return m_debounce->isActive() || m_previewThread != nullptr;
}

void AdjustDialog::schedulePreview()
{
    // Restarting a running single-shot timer delays it again, so a burst of changes less than
    // DebounceMs apart yields one startPreview.
    m_debounce->start();
}

void AdjustDialog::startPreview()
{
    if (m_previewThread) {
        // The running preview is already out of date: one more follows it with the newest values.
        m_previewAgain = true;
        return;
    }
    // The settings are read and scaled on the window thread before the worker starts, and the
    // worker captures the image and the settings by value.
    const fx::Settings settings = fx::scaledForPreview(currentSettings(), m_scale);
    const QImage source = m_small;
    m_previewThread = QThread::create([this, source, settings] {
        try {
            // Errors do not leave the thread: a PixlaneError supplies its own message, and any
            // other standard exception gets a fixed out-of-memory text.
            m_previewResult = fx::apply(source, settings);
            m_previewError.clear();
        } catch (const PixlaneError &e) {
            m_previewResult = QImage();
            m_previewError = e.message();
        } catch (const std::exception &) {
            m_previewResult = QImage();
            m_previewError = tr("Na náhled úpravy není dost paměti.");
        }
    });
    // finished is queued to this dialog on the window thread, where previewFinished joins and
    // deletes the thread.
    connect(m_previewThread, &QThread::finished, this, &AdjustDialog::previewFinished);
    m_previewThread->start();
}

void AdjustDialog::previewFinished()
{
    // The thread has already finished; wait makes sure it has fully returned before it is deleted.
    m_previewThread->wait();
    delete m_previewThread;
    m_previewThread = nullptr;
    // A result computed from outdated values is dropped unseen, and a new worker starts with the
    // values current now.
    if (m_previewAgain) {
        m_previewAgain = false;
        startPreview();
        return;
    }
    // On error, m_preview keeps the last good image while showPreview shows the error text.
    if (m_previewError.isEmpty())
        m_preview = m_previewResult;
    showPreview();
    // Counts the completed previews and signals each one, after the view has been updated.
    ++m_previewsShown;
    Q_EMIT previewShown();
}

void AdjustDialog::showPreview()
{
    // The Original button takes precedence, then an error text, then the latest preview.
    if (m_original->isChecked())
        m_view->setImage(m_small);
    else if (!m_previewError.isEmpty())
        m_view->setPlaceholder(m_previewError);
    else
        m_view->setImage(m_preview);
}

void AdjustDialog::accept()
{
    // A second OK while the work runs does nothing.
    if (m_applyThread)
        return;
    // Uses the full picture with unscaled settings, unlike the preview.
    const fx::Settings settings = currentSettings();
    const QImage source = m_picture;
    m_applyError.clear();
    m_applyThread = QThread::create([this, source, settings] {
        try {
            m_applyResult = fx::apply(source, settings);
        } catch (const PixlaneError &e) {
            m_applyError = e.message();
        } catch (const std::exception &) {
            m_applyError = tr("Na úpravu snímku není dost paměti.");
        }
    });
    connect(m_applyThread, &QThread::finished, this, &AdjustDialog::applyFinished);
    // The window stays responsive but takes no more input until the picture is done.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setEnabled(false);
    setCursor(Qt::BusyCursor);
    // If the work ends within BusyDelayMs, applyFinished stops this timer and no busy window is
    // ever shown.
    m_busyDelay->start();
    m_applyThread->start();
}

void AdjustDialog::reject()
{
    if (m_applyThread)
        return; // the picture is being changed; it cannot be cancelled halfway
    QDialog::reject();
}

void AdjustDialog::applyFinished()
{
    // As in previewFinished, the thread is joined and deleted on the window thread before anything
    // else happens.
    m_applyThread->wait();
    delete m_applyThread;
    m_applyThread = nullptr;
    m_busyDelay->stop();
    // Deleting a null pointer does nothing, so this holds whether or not the busy window was
    // shown.
    delete m_busy;
    m_busy = nullptr;
    unsetCursor();
    // The controls come back before any error message, so the user can change values and press OK
    // again.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setEnabled(true);
    // On error the dialog stays open and m_result is left unchanged.
    if (!m_applyError.isEmpty()) {
        GuiInteraction::showMessage(this, GuiInteraction::Kind::Error, m_applyError);
        return;
    }
    m_result = m_applyResult;
    // Drops the dialog's own reference to the result; m_result keeps it for result().
    m_applyResult = QImage();
    QDialog::accept();
}

namespace AdjustDialogs {
namespace {

bool run(QImage &picture, AdjustDialog::Kind kind, QWidget *parent)
{
    // A null picture opens no dialog and reports no change.
    if (picture.isNull())
        return false;
    // The dialog lives on the stack, and exec blocks until it closes.
    AdjustDialog dialog(picture, kind, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's picture is replaced only when OK finished without error; cancelling or closing
    // leaves it as it was.
    picture = dialog.result();
    return true;
}

} // namespace

bool runColourAdjustment(QImage &picture, QWidget *parent)
{
    return run(picture, AdjustDialog::Kind::Colour, parent);
}

bool runEffects(QImage &picture, QWidget *parent)
{
    return run(picture, AdjustDialog::Kind::Effects, parent);
}

} // namespace AdjustDialogs
