#include "PrintResolution.h"

#include <gtest/gtest.h>

namespace
{

struct Case {
    const char *name;
    int width, height, productWidth, productHeight, format, minX, minY;
    int dpi, minimumDpi;
    double printWidth, printHeight;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class EffectiveDpi : public ::testing::TestWithParam<Case>
{
};

// The demo's 10 × 15 print (Sirka 15, Vyska 10; minimum 1200 × 800) lies as the final
// output lays it, and the format decides which side of the picture spans what.
TEST_P(EffectiveDpi, FollowsTheFinalOutput)
{
    const Case c = GetParam();
    const PrintResolution r =
        EffectiveResolution(c.width, c.height, c.productWidth, c.productHeight, c.format, c.minX, c.minY);
    EXPECT_TRUE(r.hasSize);
    EXPECT_EQ(r.dpi, c.dpi);
    EXPECT_EQ(r.minimumDpi, c.minimumDpi);
    EXPECT_EQ(r.printWidthCm, c.printWidth);
    EXPECT_EQ(r.printHeightCm, c.printHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Prints, EffectiveDpi,
    ::testing::Values(Case{"landscape crop", 1800, 1200, 15, 10, 1, 1200, 800, 305, 203, 15, 10},
                      Case{"portrait crop", 1200, 1800, 15, 10, 1, 1200, 800, 305, 203, 10, 15},
                      // 3000 × 1000 is wider than 15 × 10: crop keeps the height, borders the width.
                      Case{"wide crop", 3000, 1000, 15, 10, 1, 1200, 800, 254, 203, 15, 10},
                      Case{"wide borders", 3000, 1000, 15, 10, 2, 1200, 800, 508, 203, 15, 10},
                      Case{"wide panorama", 3000, 1000, 15, 10, 0, 1200, 800, 254, 203, 15, 10},
                      // A product given smaller side first lies the same way.
                      Case{"portrait product", 1800, 1200, 10, 15, 1, 800, 1200, 305, 203, 15, 10},
                      Case{"panorama portrait", 1000, 3000, 15, 10, 0, 1200, 800, 254, 203, 10, 15},
                      Case{"unknown format as crop", 1800, 1200, 15, 10, 3, 1200, 800, 305, 203, 15, 10}));

TEST(ResolutionToolTip, NamesDpiPrintFormatAndMinimum)
{
    EXPECT_EQ(
        ResolutionToolTip(EffectiveResolution(1800, 1200, 15, 10, 1, 1200, 800), QStringLiteral("Ořez")),
        QStringLiteral("Efektivní rozlišení: 305 dpi při tisku 15 × 10 cm (Ořez)\n"
                       "Požadováno nejméně: 203 dpi (1200 × 800 px)"));
    // A work without a choice of format names none; one without a minimum says so.
    EXPECT_EQ(ResolutionToolTip(EffectiveResolution(1800, 1200, 15, 10, 0, 0, 0), QString()),
              QStringLiteral("Efektivní rozlišení: 305 dpi při tisku 15 × 10 cm\n"
                             "Práce nepožaduje žádné nejmenší rozlišení."));
    // A product without a print size (a CD) has no dpi, only its minimum in pixels.
    EXPECT_EQ(ResolutionToolTip(EffectiveResolution(1800, 1200, 0, 0, 0, 1000, 1500), QString()),
              QStringLiteral("Produkt nemá rozměr tisku.\nPožadováno nejméně: 1500 × 1000 px"));
    EXPECT_FALSE(EffectiveResolution(0, 0, 15, 10, 0, 1200, 800).hasSize);
}

} // namespace
