// Linked into every test and fuzz executable: before anything else of the
// process runs, it gets a home folder of its own, so that no test reaches the
// user's settings file, data or cache folders (nor Qt's test-mode folders,
// which lie in the home too). Each process makes a fresh folder below the
// temporary folder, so copies of a test run at once never share one; the
// process that made it removes it when it ends. Child processes inherit it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class TTestHome {
public:
    TTestHome() : m_owner(getpid()), m_path(MakeFolder()) {
        const std::string& home = m_path;
        Set("HOME", home);
        Set("XDG_CONFIG_HOME", home + "/.config");
        Set("XDG_DATA_HOME", home + "/.local/share");
        Set("XDG_CACHE_HOME", home + "/.cache");
        Set("XDG_STATE_HOME", home + "/.local/state");
        // Qt asks for a runtime folder too: without one it shares
        // /tmp/runtime-<user> with every other process.
        const std::string runtime = home + "/runtime";
        if (mkdir(runtime.c_str(), 0700) != 0)
            Fail("cannot make " + runtime);
        Set("XDG_RUNTIME_DIR", runtime);
    }
    ~TTestHome() {
        // A forked child that exits normally must not take its parent's home.
        if (getpid() != m_owner)
            return;
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TTestHome(const TTestHome&) = delete;
    TTestHome& operator=(const TTestHome&) = delete;

private:
    // Tried in TMPDIR first (CTest's and the load runs' own), then in /tmp.
    // Without a folder of its own the test must not run on the user's.
    static std::string MakeFolder() {
        for (const char* base : {static_cast<const char*>(std::getenv("TMPDIR")), "/tmp"}) {
            if (!base || !*base)
                continue;
            std::string pattern = std::string(base) + "/kino-test-home-XXXXXX";
            if (mkdtemp(pattern.data()))
                return pattern;
        }
        Fail("cannot make a home folder for the test in TMPDIR or /tmp");
    }
    static void Set(const char* name, const std::string& value) {
        if (setenv(name, value.c_str(), 1) != 0)
            Fail(std::string("cannot set ") + name);
    }
    [[noreturn]] static void Fail(const std::string& what) {
        std::fprintf(stderr, "%s: %s\n", what.c_str(), std::strerror(errno));
        std::_Exit(2);
    }

    pid_t m_owner;
    std::string m_path;
};

// Made before every other static object of the executable, so that none of
// them sees the user's home either.
__attribute__((init_priority(101))) TTestHome TestHome;

} // namespace
