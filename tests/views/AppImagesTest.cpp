// Tests of the program's pictures: every action image and gutter glyph is
// there, has its size at every device pixel ratio, and shows the colours its
// meaning needs. Set TARNEL_IMAGES_PNG to a file name to get a contact sheet
// of all pictures at 8x zoom for a look by eye.
#include "views/AppImages.h"

#include "views/GuiTestApp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts the opaque pixels of an image that satisfy a colour test.
int CountPixels(const QImage& image, const std::function<bool(QColor)>& test)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && test(c))
                ++count;
        }
    return count;
}

bool IsBlue(QColor c) { return c.blue() > 150 && c.red() < 100; }
bool IsRed(QColor c) { return c.red() > 180 && c.green() < 110 && c.blue() < 110; }
bool IsGreen(QColor c) { return c.green() > 140 && c.red() < 100 && c.blue() < 120; }
bool IsYellow(QColor c) { return c.red() > 200 && c.green() > 180 && c.blue() < 120; }
bool IsGrey(QColor c)
{
    return qAbs(c.red() - c.green()) < 20 && qAbs(c.green() - c.blue()) < 25 && c.red() > 100
           && c.red() < 210;
}
bool Any(QColor) { return true; }

class AppImagesTest : public ::testing::Test {
protected:
    QApplication& app = GuiTestApp();
};

TEST_F(AppImagesTest, ActionImagesAreDrawnAtEverySize)
{
    for (int i = 0; i < ActionImageCount; ++i) {
        const QIcon icon = ActionIcon(i);
        ASSERT_FALSE(icon.isNull()) << i;
        for (qreal scale : {1.0, 2.0}) {
            const QImage image = icon.pixmap(QSize(16, 16), scale).toImage();
            EXPECT_EQ(image.size(), QSize(16, 16) * scale) << i;
            const int area = image.width() * image.height();
            const int drawn = CountPixels(image, Any);
            // A picture, not an empty or a filled square.
            EXPECT_GT(drawn, area / 10) << i << " at " << scale;
            EXPECT_LT(drawn, area * 9 / 10) << i << " at " << scale;
        }
        // The disabled look differs from the normal one.
        EXPECT_NE(icon.pixmap(16, QIcon::Disabled).toImage(),
                  icon.pixmap(16, QIcon::Normal).toImage())
            << i;
    }
    EXPECT_TRUE(ActionIcon(-1).isNull());
    EXPECT_TRUE(ActionIcon(ActionImageCount).isNull());
}

TEST_F(AppImagesTest, ActionImagesCarryTheirColours)
{
    const struct {
        int index;
        bool (*colour)(QColor);
    } cases[] = {
        {aiRun, IsGreen},          {aiRunToCursor, IsGreen},      {aiStep, IsBlue},
        {aiPause, IsBlue},         {aiCancel, IsRed},             {aiToggleBreakpoint, IsRed},
        {aiClearBreakpoints, IsRed}, {aiStepInto, IsBlue},        {aiStepOver, IsBlue},
    };
    for (const auto& c : cases)
        EXPECT_GT(CountPixels(ActionIcon(c.index).pixmap(16).toImage(), c.colour), 8) << c.index;
}

TEST_F(AppImagesTest, GutterGlyphsHaveTheirSizeAndColours)
{
    const struct {
        int index;
        std::vector<bool (*)(QColor)> has;
        std::vector<bool (*)(QColor)> lacks;
    } cases[] = {
        {ggExecutable, {IsBlue}, {IsRed}},
        {ggCurrent, {IsBlue}, {IsRed}},
        {ggCurrentBreakpoint, {IsBlue, IsRed}, {}},
        {ggBreakpoint, {IsRed, IsGreen}, {IsBlue, IsYellow}},
        {ggBreakpointInvalid, {IsRed, IsYellow}, {IsBlue, IsGreen}},
        {ggDisabled, {IsGrey}, {IsRed, IsBlue}},
    };
    for (const auto& c : cases) {
        for (qreal scale : {1.0, 1.5, 2.0}) {
            const QPixmap glyph = GutterGlyph(c.index, scale);
            ASSERT_FALSE(glyph.isNull()) << c.index;
            EXPECT_EQ(glyph.devicePixelRatio(), scale);
            EXPECT_EQ(glyph.deviceIndependentSize().toSize(),
                      QSize(GutterGlyphWidth, GutterGlyphHeight));
            const QImage image = glyph.toImage();
            EXPECT_EQ(image.size(), QSize(qRound(11 * scale), qRound(14 * scale)));
            // Transparent around the picture, so the gutter shows through.
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << c.index;
            EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1).alpha(), 0);
            for (auto has : c.has)
                EXPECT_GT(CountPixels(image, has), 1) << c.index << " at " << scale;
            for (auto lacks : c.lacks)
                EXPECT_EQ(CountPixels(image, lacks), 0) << c.index << " at " << scale;
        }
    }
    EXPECT_TRUE(GutterGlyph(-1).isNull());
    EXPECT_TRUE(GutterGlyph(GutterGlyphCount).isNull());
    EXPECT_TRUE(GutterGlyph(0, 0).isNull());
}

TEST_F(AppImagesTest, ApplicationIcon)
{
    const QImage image = AppIcon().pixmap(256).toImage();
    ASSERT_EQ(image.size(), QSize(256, 256));
    EXPECT_GT(CountPixels(image, Any), 256 * 200);
}

// Not a check: writes every picture at 8x zoom when asked for, so that a
// developer can look at them.
TEST_F(AppImagesTest, ContactSheet)
{
    const QByteArray file = qgetenv("TARNEL_IMAGES_PNG");
    if (file.isEmpty())
        GTEST_SKIP() << "set TARNEL_IMAGES_PNG to write the contact sheet";
    constexpr int zoom = 8;
    constexpr int cell = 20 * zoom;
    QImage sheet(cell * 10, cell * 4 + 256, QImage::Format_ARGB32);
    sheet.fill(QColor("#F6F8FA"));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int i = 0; i < ActionImageCount; ++i) {
        // Real size at 1x and 2x, and the 1x pixels magnified.
        const QImage one = ActionIcon(i).pixmap(16).toImage();
        painter.drawImage(QRect(i * cell + 8, 8, 16 * zoom, 16 * zoom), one);
        painter.drawImage(QPoint(i * cell + 8, cell - 8), one);
        painter.drawImage(QPoint(i * cell + 40, cell - 16),
                          ActionIcon(i).pixmap(QSize(16, 16), 2.0).toImage());
        painter.drawImage(QPoint(i * cell + 80, cell - 8),
                          ActionIcon(i).pixmap(16, QIcon::Disabled).toImage());
    }
    for (int i = 0; i < GutterGlyphCount; ++i) {
        const QImage one = GutterGlyph(i).toImage();
        const int x = i * cell + 8;
        painter.fillRect(QRect(x, cell + 8, 11 * zoom, 14 * zoom), Qt::white);
        painter.drawImage(QRect(x, cell + 8, 11 * zoom, 14 * zoom), one);
        for (int k = 0; k < 3; ++k) {  // on white, on the gutter grey, on a red line
            const QColor back[] = {Qt::white, QColor("#EAEEF2"), QColor("#FF0000")};
            painter.fillRect(QRect(x + k * 30, 2 * cell + 16, 11, 14), back[k]);
            painter.drawImage(QPoint(x + k * 30, 2 * cell + 16), one);
        }
        painter.drawImage(QRect(x, 2 * cell + 48, 11 * zoom / 2, 14 * zoom / 2),
                          GutterGlyph(i, 2.0).toImage());
    }
    painter.drawImage(QPoint(8, cell * 4), AppIcon().pixmap(256).toImage());
    painter.drawImage(QPoint(300, cell * 4), AppIcon().pixmap(48).toImage());
    painter.drawImage(QPoint(360, cell * 4), AppIcon().pixmap(32).toImage());
    painter.drawImage(QPoint(400, cell * 4), AppIcon().pixmap(16).toImage());
    painter.end();
    ASSERT_TRUE(sheet.save(QString::fromLocal8Bit(file)));
}

}  // namespace
