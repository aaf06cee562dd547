// ImageList: pictures by index.
#include "views/ImageList.h"

TImageList::TImageList(const QString& name, int count, int width, int height, Renderer render,
                       QObject* parent)
    : QObject(parent), count_(count), width_(width), height_(height), render_(std::move(render))
{
    setObjectName(name);
}

QPixmap TImageList::Pixmap(int index, qreal devicePixelRatio) const
{
    if (index < 0 || index >= count_ || !render_)
        return {};
    return render_(index, devicePixelRatio);
}

QIcon TImageList::Icon(int index) const
{
    QIcon icon;
    for (qreal dpr : {1.0, 2.0}) {
        QPixmap pm = Pixmap(index, dpr);
        if (!pm.isNull())
            icon.addPixmap(pm);
    }
    return icon;
}
