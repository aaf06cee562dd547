// ImageList: a numbered set of pictures of one size (the action images, the
// gutter glyphs), rendered on demand for the screen's pixel ratio.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>

#include <functional>

class TImageList : public QObject {
    Q_OBJECT
public:
    using Renderer = std::function<QPixmap(int index, qreal devicePixelRatio)>;

    TImageList(const QString& name, int count, int width, int height, Renderer render,
               QObject* parent = nullptr);

    int Count() const { return count_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Null pixmap outside 0..Count()-1.
    QPixmap Pixmap(int index, qreal devicePixelRatio = 1.0) const;
    QIcon Icon(int index) const;

private:
    int count_, width_, height_;
    Renderer render_;
};
