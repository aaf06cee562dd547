// AppImages: SVG resources rendered through Qt's SVG module. The icon
// engine draws at whatever size and scale a view asks, so toolbars and menus
// get sharp pictures on high-DPI screens without a bitmap per size.
#include "views/AppImages.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <array>
#include <cmath>
#include <mutex>

// Outside any namespace: Q_INIT_RESOURCE declares the initializer rcc
// generated for tarnel.qrc, which has global linkage. The resources live in a
// static library, so nothing registers them until this runs.
static void InitTarnelResources()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(tarnel); });
}

namespace {

constexpr std::array<const char*, ActionImageCount> ActionFiles = {
    ":/images/actions/run.svg",           ":/images/actions/step.svg",
    ":/images/actions/run-to-cursor.svg", ":/images/actions/pause.svg",
    ":/images/actions/cancel.svg",        ":/images/actions/toggle-breakpoint.svg",
    ":/images/actions/clear-breakpoints.svg", ":/images/actions/step-into.svg",
    ":/images/actions/step-over.svg",     ":/images/actions/compile.svg",
};

constexpr std::array<const char*, GutterGlyphCount> GutterFiles = {
    ":/images/gutter/executable.svg",         ":/images/gutter/current.svg",
    ":/images/gutter/current-breakpoint.svg", ":/images/gutter/breakpoint.svg",
    ":/images/gutter/breakpoint-invalid.svg", ":/images/gutter/disabled.svg",
};

constexpr const char* AppIconFile = ":/images/tarnel.svg";

// Renders an SVG file onto a transparent pixmap of size * scale device
// pixels that reports the scale as its device pixel ratio.
QPixmap RenderSvg(const QString& file, QSize size, qreal scale)
{
    if (size.isEmpty() || scale <= 0)
        return {};
    const QSize device(qRound(size.width() * scale), qRound(size.height() * scale));
    QPixmap pixmap(device);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(file);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), device));
    }
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

// An icon engine over one SVG file. Disabled and selected looks come from
// the application style, as for any other icon.
class TSvgIconEngine : public QIconEngine {
public:
    explicit TSvgIconEngine(QString file) : File_(std::move(file)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap image = pixmap(rect.size() * scale, mode, state);
        image.setDevicePixelRatio(scale);
        painter->drawPixmap(rect, image);
    }

    // Sizes are device pixels here: QIcon asks for size times the device
    // pixel ratio on a high-DPI screen and sets the ratio itself.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        QPixmap image = RenderSvg(File_, size, 1.0);
        if (mode == QIcon::Normal || mode == QIcon::Active || image.isNull())
            return image;
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            return app->style()->generatedIconPixmap(mode, image, &option);
        }
        return image;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new TSvgIconEngine(File_); }
    QString key() const override { return QStringLiteral("TSvgIconEngine"); }

private:
    QString File_;
};

QIcon SvgIcon(const char* file)
{
    InitTarnelResources();
    return QIcon(new TSvgIconEngine(QString::fromLatin1(file)));
}

}  // namespace

QIcon ActionIcon(int index)
{
    if (index < 0 || index >= ActionImageCount)
        return {};
    return SvgIcon(ActionFiles[static_cast<std::size_t>(index)]);
}

QPixmap GutterGlyph(int index, qreal devicePixelRatio)
{
    if (index < 0 || index >= GutterGlyphCount || !std::isfinite(devicePixelRatio))
        return {};
    InitTarnelResources();
    return RenderSvg(QString::fromLatin1(GutterFiles[static_cast<std::size_t>(index)]),
                     QSize(GutterGlyphWidth, GutterGlyphHeight), devicePixelRatio);
}

QIcon AppIcon()
{
    return SvgIcon(AppIconFile);
}
