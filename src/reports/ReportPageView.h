#pragma once
#include <QWidget>

class ReportDocument;

// One page of a generated report on a grey desk, at a zoom (1.0 is the paper's real size).
class ReportPageView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 10; // pixels of desk around the page

    explicit ReportPageView(QWidget* parent = nullptr);

    void setDocument(const ReportDocument* document);
    void setPage(int index);
    int page() const { return m_page; }
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Pixels per point at zoom 1.
    double baseScale() const;
    // The page's size in pixels at zoom 1.
    QSizeF pageSizeAtFullScale() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ReportDocument* m_document = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
};
