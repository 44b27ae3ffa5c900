#pragma once
#include "forms/mstMaster.h"

// What a menu item opens while its window is not part of this version yet: a small window
// that says so, named after the window the item will open.
class PlaceholderWindow : public TmstMaster {
    Q_OBJECT
public:
    PlaceholderWindow(Context& context, const QString& windowName, const QString& caption,
                      QWidget* parent = nullptr);
    static QString text(const QString& caption);
};
