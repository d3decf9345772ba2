/*
 * Holds the program's one host pointer, which is never null, so callers of storeHost() need no
 * check.
 */
#include "store/StoreHost.h"

namespace {

class SilentHost final : public TStoreHost {
  public:
    bool ask(const std::wstring&, Prompt) override { return false; }
    void listChanged(const TMCList&, bool) override {}
    void launch(TMCList&, int) override {}
};

SilentHost silentHost;
TStoreHost* installedHost = &silentHost;

} // namespace

TStoreHost& storeHost() {
    return *installedHost;
}

void installStoreHost(TStoreHost* host) {
    // Only the address is kept: the host must outlive its installation.
    installedHost = host ? host : &silentHost;
}
