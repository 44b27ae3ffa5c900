#pragma once
#include <QIcon>

// The main window's toolbar pictures, drawn as shapes at whatever size they are shown:
// nothing to read or decode before the login window.
namespace ToolbarIcons {

enum class Picture { Customers, Services, Contracts, Quotes, Orders, Invoices };

QIcon icon(Picture picture);

} // namespace ToolbarIcons
