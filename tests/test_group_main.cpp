// The main() of an executable that holds several tests: "<program> tst_name
// [QtTest arguments...]" runs the one test, as its own program would.
#include "test_group.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
std::map<std::string, KinoTestGroup::TEntry>& Entries() {
    static std::map<std::string, KinoTestGroup::TEntry> entries;
    return entries;
}
} // namespace

bool KinoTestGroup::Register(const char* File, TEntry Entry) {
    std::string name = File;
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    Entries()[name] = Entry;
    return true;
}

int main(int argc, char* argv[]) {
    const auto entry = argc > 1 ? Entries().find(argv[1]) : Entries().end();
    if (entry == Entries().end()) {
        std::fprintf(stderr, "usage: %s <test> [test arguments]; the tests here:\n", argv[0]);
        for (const auto& [name, run] : Entries())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // The test sees itself as its own program: the application name (and so
    // every path made from it) is the test's name.
    std::vector<char*> args(argv + 1, argv + argc);
    args.push_back(nullptr);
    return entry->second(argc - 1, args.data());
}
