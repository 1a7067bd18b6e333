// FaultRelay (support/FaultRelay.h) in the Windows build: the relay reads
// and cuts connections with POSIX sockets and poll, and has no Windows form.
// The fixtures that may use it still build; the tests that do are left out
// of the Windows run by name (tests/windows/WindowsTests.cmake), and one
// run all the same fails at start().
#include "support/FaultRelay.h"

#include <gtest/gtest.h>

struct FaultRelay::Link {};

FaultRelay::FaultRelay(std::string serverHost, int serverPort)
    : serverHost_(std::move(serverHost)), serverPort_(serverPort) {}

FaultRelay::~FaultRelay() = default;

bool FaultRelay::start() {
    ADD_FAILURE() << "the fault relay runs on Linux only";
    return false;
}

void FaultRelay::arm(Fault, std::string, int) {}

void FaultRelay::ignore(std::string) {}

void FaultRelay::onStatement(std::function<void(int, const std::string&)>) {}

int FaultRelay::statements() const {
    return 0;
}

std::vector<std::string> FaultRelay::texts() const {
    return {};
}

bool FaultRelay::fired() const {
    return false;
}

bool FaultRelay::waitUntilFired(int) {
    return false;
}

void FaultRelay::release() {}

void FaultRelay::cutAll() {}

void FaultRelay::refuseNewConnections(bool) {}
