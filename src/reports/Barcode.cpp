/*
 * Encodes text with the zint library and returns the barcode as filled rectangles scaled into a
 * given size, ready to paint. A QR code keeps its aspect ratio and is centred. A linear code
 * either stretches to fill the size or uses a fixed module width with horizontal alignment.
 */
#include "reports/Barcode.h"

#include <zint.h>

namespace barcode {

std::shared_ptr<const QVector<QRectF>> bars(const QString& symbology, const QString& data,
                                            const QSizeF& size, double moduleWidth,
                                            Qt::Alignment alignment) {
    // Empty data or an empty size gives null, with no encoding attempted.
    if (data.isEmpty() || size.isEmpty()) return nullptr;
    const bool qr = symbology.compare(QLatin1String("QR"), Qt::CaseInsensitive) == 0;
    // Any symbology name other than QR or Code128 falls back to Interleaved 2 of 5.
    int code = BARCODE_C25INTER;
    if (qr)
        code = BARCODE_QRCODE;
    else if (symbology.compare(QLatin1String("Code128"), Qt::CaseInsensitive) == 0)
        code = BARCODE_CODE128;
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol) return nullptr;
    symbol->symbology = code;
    // With no human-readable text, no whitespace and no border, the rectangles are the symbol's
    // modules only.
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    symbol->input_mode = UNICODE_MODE;
    const QByteArray bytes = data.toUtf8();
    const int error = ZBarcode_Encode_and_Buffer_Vector(
        symbol, reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), 0);
    std::shared_ptr<QVector<QRectF>> out;
    // Warnings below ZINT_ERROR still give rectangles; an error or an empty vector returns null.
    if (error < ZINT_ERROR && symbol->vector && symbol->vector->width > 0 &&
        symbol->vector->height > 0) {
        const double vw = symbol->vector->width, vh = symbol->vector->height;
        double sx = size.width() / vw, sy = size.height() / vh, dx = 0, dy = 0;
        if (qr) {
            // For example, a 21×21 symbol in a 100×60 size gives a scale of min(4.76, 2.86) =
            // 2.86, a drawn width of 60, dx = 20 and dy = 0.
            sx = sy = std::min(sx, sy);
            dx = (size.width() - vw * sx) / 2;
            dy = (size.height() - vh * sy) / 2;
        } else if (moduleWidth > 0) {
            // sy keeps stretching to the full height; left alignment leaves dx at 0.
            sx = moduleWidth / 2; // two vector units per module
            const double w = vw * sx;
            if (alignment & Qt::AlignRight)
                dx = size.width() - w;
            else if (alignment & Qt::AlignHCenter)
                dx = (size.width() - w) / 2;
        }
        out = std::make_shared<QVector<QRectF>>();
        for (zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
            out->append(QRectF(dx + r->x * sx, dy + r->y * sy, r->width * sx, r->height * sy));
    }
    // The symbol is freed on every path once it has been created.
    ZBarcode_Delete(symbol);
    return out;
}

} // namespace barcode
