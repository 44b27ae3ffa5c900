#pragma once

class WindowRegistry;

// The financial area's windows, registered by name at start-up.
class FinanceWindows {
public:
    static void registerAll(WindowRegistry& windows);
};
