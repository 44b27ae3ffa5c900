#pragma once

class WindowRegistry;

// The windows of contracts, billing and collection, registered by name.
namespace BillingWindows {
void registerAll(WindowRegistry& windows);
}
