#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <stdexcept>
#include <vector>

// Small helpers shared by the benchmarks: run a peer command, time it, print a ratio.
namespace Bench {

// Smooth gradients with a little noise: compresses like a photograph, about 1 byte a pixel.
inline QImage photoLike(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    auto *rng = QRandomGenerator::global();
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(rng->bounded(24u));
            const int r = int(127 + 100 * std::sin(x / 300.0)) + noise;
            const int g = int(127 + 100 * std::cos(y / 250.0)) + noise;
            const int b = (x + y) / 40 % 256;
            line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), b);
        }
    }
    return image;
}

inline double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// Runs a shell command and returns its wall time in seconds.
inline double timeShell(const QString &command)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        throw std::runtime_error("peer failed: " + command.toStdString() + "\n" + p.readAllStandardError().toStdString());
    return seconds(t);
}

inline void dropPageCacheIfPossible()
{
    // Both sides start from the same cache state; without root it is simply warm.
    QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sync; echo 1 > /proc/sys/vm/drop_caches 2>/dev/null || true")});
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Stats {
    double median, min, max;
};

// Runs once to warm the caches (not counted), then `runs` times.
inline Stats measure(int runs, const std::function<double()> &once)
{
    once();
    std::vector<double> t;
    for (int i = 0; i < runs; ++i)
        t.push_back(once());
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t.front(), t.back()};
}

inline void report(const char *what, double ours, const char *peer, double theirs, double target)
{
    const double ratio = ours / theirs;
    std::printf("%s: %.3f s; %s: %.3f s; ratio %.2f (target <= %.2f) %s\n", what, ours, peer, theirs, ratio, target,
                ratio <= target ? "OK" : "ABOVE TARGET");
}

} // namespace Bench
