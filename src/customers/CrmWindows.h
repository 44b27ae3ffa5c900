#pragma once

class WindowRegistry;

// The customer classification windows, registered by name at start-up.
class CrmWindows {
public:
    static void registerAll(WindowRegistry& windows);
};
