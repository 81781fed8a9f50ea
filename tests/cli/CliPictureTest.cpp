/*
 * Runs the command-line program's `picture select` and `picture edit` subcommands as child
 * processes and checks their exit codes, standard output and written files. `picture select` cases
 * are table-driven: each `SelectCase` goes through `runCli` in a fresh temporary home, and its
 * output lines are compared with expected corner pairs. `picture edit` cases use a small generated
 * PNG. Their results are compared with in-process `PictureEdit` functions run on the same picture,
 * so the CLI and the editor must give identical pixels and, for JPEG, identical bytes.
 */
#include "PictureEdit.h"
#include "ProcessRun.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Argument errors expect `ExitUsage`, while well-formed requests that fail at run time, such as a
// crop outside the picture or an unreadable input, expect `ExitError`.
constexpr int ExitError = 2;
constexpr int ExitUsage = 3;

// --- picture select ------------------------------------------------------------------

struct SelectCase {
    // Used as the gtest case name by the instantiation's name generator, so it must be unique and
    // contain only letters, digits and underscores.
    const char *name;
    QStringList args;
    // Each expected line is a top-left and a bottom-right corner. For example, 10x15 on 1600x1200
    // keeps the full width 1600 and a height of 1600/1.5≈1066, centred at (1200−1066)/2=67, which
    // gives `0x67  1600x1133`.
    QStringList out;
    int exitCode;
};

// gtest calls this overload to print a parameter in failure messages, so a case shows up by its
// name and not as raw bytes.
void PrintTo(const SelectCase &c, std::ostream *os)
{
    *os << c.name;
}

class CliPictureSelect : public ::testing::TestWithParam<SelectCase>
{
};

TEST_P(CliPictureSelect, PrintsTheInitialSelectionAsTheStatusLine)
{
    const SelectCase &c = GetParam();
    QTemporaryDir home;
    // Each case gets its own empty temporary directory as the program's home, so no case can see
    // settings or files left by another.
    const ProcessResult r = runCli(QStringList{QStringLiteral("picture"), QStringLiteral("select")} + c.args, home.path());
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, c.exitCode) << u8(r.err);
    EXPECT_EQ(r.outLines(), c.out);
}

// With ratio 1/2, a 1000x1000 picture keeps a 1000-wide, 500-tall window centred at y=250, which
// gives `0x250  1000x750`. A plain 2 turns the window upright instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliPictureSelect,
    ::testing::Values(
        SelectCase{"product_10x15_wide_picture", {"1600x1200", "--product", "10x15"}, {"0x67  1600x1133"}, 0},
        SelectCase{"product_10x15_tall_picture", {"1200x1600", "--product", "10x15"}, {"67x0  1133x1600"}, 0},
        SelectCase{"cd_without_size_prints_nothing", {"1600x1200", "--product", "0x0"}, {}, 0},
        SelectCase{"mask_window_ratio", {"1000x1000", "--ratio", "1/2"}, {"0x250  1000x750"}, 0},
        SelectCase{"decimal_ratio", {"1000x1000", "--ratio=2"}, {"250x0  750x1000"}, 0},
        SelectCase{"degenerate_mask_window_prints_nothing", {"1600x1200", "--ratio", "200/0"}, {}, 0},
        SelectCase{"no_ratio_given", {"1600x1200"}, {}, ExitUsage},
        SelectCase{"both_given", {"1600x1200", "--ratio", "1/2", "--product", "10x15"}, {}, ExitUsage},
        SelectCase{"size_not_a_size", {"big", "--ratio", "1/2"}, {}, ExitUsage},
        SelectCase{"ratio_not_a_number", {"1600x1200", "--ratio", "x/y"}, {}, ExitUsage}),
    [](const auto &info) { return std::string(info.param.name); });

// --- picture edit ---------------------------------------------------------------------

QImage numbered(int width, int height)
{
    // Each pixel gets its own colour, so any misplaced or dropped pixel after a crop, turn or
    // mirror changes the comparison. On the 5x3 picture the largest channel values are 170, 120
    // and 86, so none goes past 255.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(10 + 40 * x, 20 + 50 * y, 30 + 7 * x * y));
    return image;
}

class CliPictureEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The CLI runs with this same directory as its home, and every output file is written next
        // to the input.
        input = dir.filePath(QStringLiteral("in.png"));
        ASSERT_TRUE(numbered(5, 3).save(input));
    }
    ProcessResult edit(const QStringList &rest)
    {
        return runCli(QStringList{QStringLiteral("picture"), QStringLiteral("edit")} + rest, dir.path());
    }
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QString input;
};

// True colour for comparing: a 1-bit result and its expectation may differ in palette order.
QImage comparable(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// `out.png` is overwritten by each case. Every expectation is computed from the same decoded
// `source` that the CLI reads, so any decoding differences cancel out.
TEST_F(CliPictureEdit, EachCommandDoesWhatTheEditorDoes)
{
    using namespace PictureEdit;
    const QImage source = loadPicture(input);
    const QList<std::pair<QStringList, std::function<QImage(QImage)>>> cases = {
        {{"crop:1,1,3,3"}, [](QImage p) { return crop(std::move(p), 1, 1, 3, 3); }},
        {{"rotate:90"}, [](QImage p) { return rotate(std::move(p), 90); }},
        {{"rotate:270"}, [](QImage p) { return rotate(std::move(p), 270); }},
        {{"mirror-v"}, mirrorVertical},
        {{"mirror-h"}, mirrorHorizontal},
        {{"negative"}, negative},
        {{"grey"}, greyScale},
        {{"mono"}, toBlackAndWhite},
        {{"mono", "truecolor"}, [](QImage p) { return toTrueColour(toBlackAndWhite(std::move(p))); }},
        {{"clear"}, clear},
        // In the order given: turned first, then mirrored.
        {{"rotate:90", "mirror-h"}, [](QImage p) { return mirrorHorizontal(rotate(std::move(p), 90)); }},
    };
    for (const auto &[ops, expected] : cases) {
        const QString out = file("out.png");
        const ProcessResult r = edit(QStringList{input, out} + ops);
        ASSERT_EQ(r.exitCode, 0) << u8(ops.join(' ')) << ": " << u8(r.err);
        const QImage written = loadPicture(out);
        EXPECT_EQ(comparable(written), comparable(expected(source))) << u8(ops.join(' '));
        // Only a command list that ends in `mono` may leave a 1-bit picture, because `mono
        // truecolor` converts the result back to true colour.
        EXPECT_EQ(isBlackAndWhite(written), ops.last() == QLatin1String("mono")) << u8(ops.join(' '));
    }
}

TEST_F(CliPictureEdit, WritesTheFormatOfTheExtensionWithTheEditorsSettings)
{
    using namespace PictureEdit;
    const QString jpeg = file("out.jpg");
    ASSERT_EQ(edit({input, jpeg, "negative"}).exitCode, 0);
    QFile written(jpeg);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The JPEG bytes must match exactly, which holds only if the CLI encodes with the same
    // settings `encodePicture` uses for `SaveFormat::Jpeg`.
    EXPECT_EQ(written.readAll(), encodePicture(negative(loadPicture(input)), SaveFormat::Jpeg));

    const QString os2 = file("os2.bmp");
    ASSERT_EQ(edit({input, os2, "--os2"}).exitCode, 0);
    QFile bmp(os2);
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    // Bytes 14 to 17 of a BMP hold the info-header size after the 14-byte file header. A
    // little-endian 12 means the OS/2 core header was written.
    EXPECT_EQ(bmp.readAll().mid(14, 4), QByteArray::fromHex("0c000000")); // BITMAPCOREHEADER
    // `--os2` is accepted only for a BMP target, so naming a PNG output is a usage error.
    EXPECT_EQ(edit({input, file("out.png"), "--os2"}).exitCode, ExitUsage);
}

TEST_F(CliPictureEdit, RefusalsWriteNothing)
{
    // The file has an `.emf` name but 64 bytes of filler, so the input cannot be decoded.
    QFile emf(file("drawing.emf"));
    ASSERT_TRUE(emf.open(QIODevice::WriteOnly));
    emf.write(QByteArray(64, 'x'));
    emf.close();

    struct Case {
        const char *name;
        QStringList args;
        int exitCode;
        const char *message;
    };
    const QList<Case> cases = {
        {"unknown command", {input, file("a.png"), "sharpen"}, ExitUsage, "sharpen"},
        {"odd angle", {input, file("a.png"), "rotate:45"}, ExitUsage, "90"},
        {"crop of three numbers", {input, file("a.png"), "crop:1,2,3"}, ExitUsage, "crop"},
        {"crop off the picture", {input, file("a.png"), "crop:10,10,20,20"}, ExitError, "mimo"},
        {"extension without a writer", {input, file("a.xyz"), "negative"}, ExitError, "a.xyz"},
        {"unreadable input", {file("drawing.emf"), file("a.png")}, ExitError, "EMF"},
        {"missing input", {file("none.png"), file("a.png")}, ExitError, "neexistuje"},
    };
    for (const Case &c : cases) {
        const ProcessResult r = edit(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << c.name << ": " << u8(r.err);
        // The second argument is always the output path, and no refusal may leave even a partial
        // file there.
        EXPECT_FALSE(QFileInfo::exists(c.args.at(1))) << c.name;
    }
}

} // namespace
