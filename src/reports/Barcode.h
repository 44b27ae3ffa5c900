#pragma once
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <memory>

// Barcodes drawn as vector bars (zint), so they print sharp at any resolution.
namespace barcode {

// The dark rectangles of `data` in `symbology` ("I2of5", "QR", "Code128"), in points,
// relative to a box of `size`: a linear code fills the box's height and either its width or
// `moduleWidth` points per narrow bar (placed by `alignment`); a QR code is the largest
// square that fits, centred. Nothing when the data cannot be encoded.
std::shared_ptr<const QVector<QRectF>> bars(const QString& symbology, const QString& data,
                                            const QSizeF& size, double moduleWidth = 0,
                                            Qt::Alignment alignment = Qt::AlignLeft);

} // namespace barcode
