#pragma once

#include "platform/clients/Sandbox.h"
#include "support/PlatformFixture.h"

namespace zembu::testing {

// A platform test whose outside-service stand-ins start as in a fresh process, steered to their
// defaults.
class SandboxFixture : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        Sandbox::reset();
    }
    void TearDown() override {
        PlatformFixture::TearDown();
        Sandbox::reset();
    }

    // What a new process finds: the same data directory, read afresh.
    void startNewProcess() { DataDirectory::set(dataFolder()); }
};

} // namespace zembu::testing
