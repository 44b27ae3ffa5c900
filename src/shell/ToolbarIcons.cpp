/*
 * Draws the toolbar pictures as vector shapes on a 32-unit square through a custom QIcon engine.
 * icon() wraps an engine holding the picture, and the engine centres and scales the square to
 * whatever rectangle or pixmap size Qt asks for. draw() picks the shapes for each picture, and
 * page() supplies the sheet shared by the contract and invoice pictures.
 */
#include "shell/ToolbarIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace ToolbarIcons {
namespace {

const QColor kInk(0x37, 0x47, 0x4f);
const QColor kPaper(0xfa, 0xfa, 0xfa);

// A sheet of paper with a folded corner and `lines` lines of writing, on a 32-unit square.
void page(QPainter& p, int lines) {
    QPainterPath sheet;
    sheet.moveTo(7, 3);
    sheet.lineTo(20, 3);
    sheet.lineTo(25, 8);
    sheet.lineTo(25, 29);
    sheet.lineTo(7, 29);
    sheet.closeSubpath();
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawPath(sheet);
    p.drawLine(QPointF(20, 3), QPointF(20, 8));
    p.drawLine(QPointF(20, 8), QPointF(25, 8));
    p.setPen(QPen(QColor(0x90, 0xa4, 0xae), 1.2));
    // Writing lines start at y 12 and are 3.5 units apart; four lines fall at 12, 15.5, 19 and
    // 22.5.
    for (int i = 0; i < lines; ++i)
        p.drawLine(QPointF(10, 12 + 3.5 * i), QPointF(22, 12 + 3.5 * i));
}

void draw(QPainter& p, Picture picture) {
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case Picture::Customers: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1e, 0x88, 0xe5));
        p.drawEllipse(QPointF(16, 10), 6, 6);
        QPainterPath body;
        body.moveTo(5, 29);
        body.cubicTo(5, 19, 27, 19, 27, 29);
        body.closeSubpath();
        p.drawPath(body);
        break;
    }
    case Picture::Services: {
        const QPointF centre(16, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x60, 0x7d, 0x8b));
        // Eight teeth 45 degrees apart, each a 5 by 6 rectangle reaching from radius 7 to 13 above
        // the centre. The disc of radius 9.5 drawn next covers their inner ends, and a
        // paper-coloured disc of radius 4 makes the hole.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(centre);
            p.rotate(45.0 * i);
            p.drawRect(QRectF(-2.5, -13, 5, 6));
            p.restore();
        }
        p.drawEllipse(centre, 9.5, 9.5);
        p.setBrush(kPaper);
        p.drawEllipse(centre, 4, 4);
        break;
    }
    case Picture::Contracts:
        page(p, 4);
        p.setPen(QPen(QColor(0x15, 0x65, 0xc0), 1.4));
        p.setBrush(Qt::NoBrush);
        {
            QPainterPath signature;
            signature.moveTo(10, 26);
            signature.cubicTo(12, 22, 14, 29, 16, 25);
            signature.cubicTo(18, 22, 19, 28, 22, 25);
            p.drawPath(signature);
        }
        break;
    case Picture::Quotes: {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(0x45, 0x5a, 0x64));
        p.drawRoundedRect(QRectF(8, 3, 16, 26), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc8, 0xe6, 0xc9));
        p.drawRect(QRectF(10.5, 6, 11, 6));
        p.setBrush(kPaper);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF(10.5 + col * 4, 15 + row * 4.3, 3, 3));
        break;
    }
    case Picture::Orders: {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(0x8d, 0x6e, 0x63));
        p.drawRoundedRect(QRectF(6, 5, 20, 25), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(8.5, 8, 15, 19.5));
        p.setBrush(QColor(0x90, 0xa4, 0xae));
        p.drawRoundedRect(QRectF(11.5, 2.5, 9, 5), 1.5, 1.5);
        p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // A three-point check mark, drawn with round caps and joins, over the paper inside the
        // board.
        p.drawPolyline(QPolygonF({QPointF(11, 18), QPointF(14.5, 22), QPointF(21, 13)}));
        break;
    }
    case Picture::Invoices:
        page(p, 3);
        p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 1.4));
        p.setBrush(Qt::NoBrush);
        // Two concentric circles of radius 4 and 2 over the lower right of the sheet.
        p.drawEllipse(QPointF(19.5, 23.5), 4, 4);
        p.drawEllipse(QPointF(19.5, 23.5), 2, 2);
        break;
    }
}

class PictureEngine : public QIconEngine {
public:
    explicit PictureEngine(Picture picture) : m_picture(picture) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The shorter side sets the square, centred in the rectangle. Example: a 48 by 32 rect
        // gives side 32, an x offset of 8 and a scale of 1.
        const qreal side = qMin(rect.width(), rect.height());
        painter->save();
        painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        painter->scale(side / 32.0, side / 32.0);
        // Only the Disabled mode changes the picture, drawing it at 40% opacity; the state is
        // ignored.
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        draw(*painter, m_picture);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // The pixmap has size times scale real pixels, with a device pixel ratio of scale so it
        // still counts as size logically; painting uses the logical rectangle. Example: size 32 at
        // scale 2 gives 64 by 64 pixels.
        QPixmap out(size * scale);
        out.setDevicePixelRatio(scale);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return out;
    }
    // Copies carry the same picture, so copied icons draw the same.
    QIconEngine* clone() const override { return new PictureEngine(m_picture); }

private:
    Picture m_picture;
};

} // namespace

// The QIcon takes ownership of the engine.
QIcon icon(Picture picture) { return QIcon(new PictureEngine(picture)); }

} // namespace ToolbarIcons
