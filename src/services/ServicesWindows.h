#pragma once

class WindowRegistry;

// The windows of the services area, by class name: the catalogs and the quotes.
namespace ServicesWindows {
void registerAll(WindowRegistry& windows);
}
