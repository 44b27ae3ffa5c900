#pragma once

class WindowRegistry;

// The bank-collection windows (remittance and return), registered by name at start-up.
class CnabWindows {
public:
    static void registerAll(WindowRegistry& windows);
};
