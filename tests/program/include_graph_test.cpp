// The shape of the sources as their includes show it, held to the targets of the build. The walls
// between the rooms are the targets' links: a module (a header and its source) may include the
// modules of its own target and of the targets that its target links, which CMake writes out for
// this test (tests/CMakeLists.txt), and nothing else. What a link cannot say is checked here
// too: no module depends on itself, only the platform includes system headers, a library's
// headers are included only where its package is linked, and two walls within a target: the
// completion family and its generators read the model and nothing of the requests, and the
// parser knows nothing of the help screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Module names relative to src/, without extension: "cli/parser", "cli/completion/protocol",
// "main".
struct Module {
    std::set<std::string> includes;  // the project's own modules
    std::set<std::string> system;    // what is included in angle brackets
};
using Graph = std::map<std::string, Module>;

std::string withoutExtension(const std::string& path) {
    return fs::path(path).replace_extension().generic_string();
}

Graph includeGraph() {
    const fs::path source = fs::path(TOVALINE_SOURCE_DIR) / "src";
    const std::regex own(R"re(^#include "([^"]+)\.h")re");
    const std::regex system(R"(^#include <([^>]+)>)");
    Graph graph;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp") continue;
        const std::string name = withoutExtension(fs::relative(entry.path(), source).string());
        Module& module = graph[name];
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);) {
            std::smatch match;
            if (std::regex_search(line, match, own)) {
                if (match[1] != name) module.includes.insert(match[1]);
            } else if (std::regex_search(line, match, system)) {
                module.system.insert(match[1]);
            }
        }
    }
    return graph;
}

// Every module that `module` reaches through its includes.
std::set<std::string> reachable(const Graph& graph, const std::string& module) {
    std::set<std::string> seen;
    std::function<void(const std::string&)> visit = [&](const std::string& from) {
        const auto found = graph.find(from);
        if (found == graph.end()) return;
        for (const std::string& to : found->second.includes) {
            if (seen.insert(to).second) visit(to);
        }
    };
    visit(module);
    return seen;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The modules of a room: those whose names start with the prefix.
std::vector<std::string> modulesIn(const Graph& graph, const std::string& prefix) {
    std::vector<std::string> modules;
    for (const auto& [name, module] : graph) {
        if (startsWith(name, prefix)) modules.push_back(name);
    }
    return modules;
}

// ---------------------------------------------------------------------------------------------
// The targets

struct Target {
    std::set<std::string> modules;         // of its sources, headers included where listed
    std::optional<std::string> directory;  // where it is declared, relative to src/
    std::vector<std::string> links;        // what it links, other targets and packages
    std::vector<std::string> publicLinks;  // what of that its users get too
};

class Targets {
public:
    Targets() {
        std::ifstream file(TOVALINE_PRODUCT_TARGETS);
        Target* target = nullptr;
        for (std::string line; std::getline(file, line);) {
            const std::size_t blank = line.find(' ');
            const std::string word = line.substr(0, blank);
            const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
            if (word == "target") {
                target = &targets_[value];
            } else if (target == nullptr) {
                continue;
            } else if (word == "source") {
                target->modules.insert(withoutExtension(value));
            } else if (word == "directory") {
                target->directory = value;
            } else if (word == "link") {
                target->links.push_back(value);
            } else if (word == "public") {
                target->publicLinks.push_back(value);
            }
        }
    }

    std::size_t size() const { return targets_.size(); }

    // The target whose sources list the module, else the one target declared in its directory.
    std::optional<std::string> of(const std::string& module) const {
        std::vector<std::string> listing;
        std::vector<std::string> inDirectory;
        const std::string directory = fs::path(module).parent_path().generic_string();
        for (const auto& [name, target] : targets_) {
            if (target.modules.count(module) == 1) listing.push_back(name);
            if (target.directory == directory) inDirectory.push_back(name);
        }
        if (listing.size() == 1) return listing.front();
        if (listing.empty() && inDirectory.size() == 1) return inDirectory.front();
        return std::nullopt;
    }

    // What a module of the target may use: the target itself, what it links, and what those
    // give their users in turn.
    std::set<std::string> usable(const std::string& name) const {
        std::set<std::string> usable{name};
        std::function<void(const std::string&)> give = [&](const std::string& linked) {
            if (!usable.insert(linked).second) return;
            const auto found = targets_.find(linked);
            if (found == targets_.end()) return;
            for (const std::string& more : found->second.publicLinks) give(more);
        };
        if (const auto found = targets_.find(name); found != targets_.end()) {
            for (const std::string& linked : found->second.links) give(linked);
        }
        return usable;
    }

    // Everything the target's program brings along: what it links, and what those link, all the
    // way down.
    std::set<std::string> linkedAtAll(const std::string& name) const {
        std::set<std::string> linked;
        std::function<void(const std::string&)> visit = [&](const std::string& from) {
            const auto found = targets_.find(from);
            if (found == targets_.end()) return;
            for (const std::string& to : found->second.links) {
                if (linked.insert(to).second) visit(to);
            }
        };
        visit(name);
        return linked;
    }

    std::vector<std::string> named(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& [name, target] : targets_) {
            if (startsWith(name, prefix)) names.push_back(name);
        }
        return names;
    }

private:
    std::map<std::string, Target> targets_;
};

TEST(IncludeGraph, NoModuleReachesItself) {
    const Graph graph = includeGraph();
    ASSERT_GT(graph.size(), 40u);
    for (const auto& [name, module] : graph) {
        EXPECT_EQ(reachable(graph, name).count(name), 0u) << name << " is on a cycle";
    }
}

TEST(IncludeGraph, EveryModuleIncludesOnlyWhatItsTargetLinks) {
    const Graph graph = includeGraph();
    const Targets targets;
    ASSERT_GT(targets.size(), 5u) << "no targets in " << TOVALINE_PRODUCT_TARGETS;
    for (const auto& [name, module] : graph) {
        const std::optional<std::string> target = targets.of(name);
        if (!target) {
            ADD_FAILURE() << name << " belongs to no one target: list it in its target's sources";
            continue;
        }
        const std::set<std::string> usable = targets.usable(*target);
        for (const std::string& included : module.includes) {
            const std::optional<std::string> owner = targets.of(included);
            EXPECT_TRUE(owner && usable.count(*owner) == 1)
                << name << " (" << *target << ") includes " << included << " ("
                << owner.value_or("no target") << "), which " << *target << " does not link";
        }
    }
}

// POSIX and Apple headers are the platform's alone. Elsewhere an angle include is a header of
// the C++ library (no extension, no folder) or of a library that the module's target links.
TEST(IncludeGraph, OnlyThePlatformIncludesSystemHeaders) {
    const Graph graph = includeGraph();
    const Targets targets;
    const std::regex standard(R"([a-z_]+)");
    struct Package {
        std::regex headers;
        std::vector<std::string> targets;  // any of them
    };
    const std::vector<Package> packages = {
        {std::regex(R"(utf8proc\.h)"), {"utf8proc::utf8proc"}},
        {std::regex(R"(boost/.+)"), {"Boost::headers", "Boost::json"}},
    };
    for (const auto& [name, module] : graph) {
        if (startsWith(name, "platform/") && !startsWith(name, "platform/interfaces/")) continue;
        const std::set<std::string> usable = targets.usable(targets.of(name).value_or(""));
        for (const std::string& header : module.system) {
            bool allowed = std::regex_match(header, standard);
            for (const Package& package : packages) {
                if (!std::regex_match(header, package.headers)) continue;
                for (const std::string& target : package.targets) {
                    allowed = allowed || usable.count(target) == 1;
                }
            }
            EXPECT_TRUE(allowed) << name << " includes <" << header << ">";
        }
    }
}

// The completion requests, the callback and the script generators read the model, the protocol
// and the text services: nothing of the messages, the help screen, the parser or the entry.
TEST(IncludeGraph, TheCompletionFamilyIsALeaf) {
    const Graph graph = includeGraph();
    const std::set<std::string> mayReach = {
        // the model: definitions, the built-in requests, the description built from them, the
        // split line, the errors and the result that carries them
        "cli/model", "cli/builtins", "cli/model_queries", "cli/command_name", "cli/description",
        "cli/elements", "cli/errors", "cli/result",
        // the text services
        "cli/strings", "cli/unicode", "cli/wrapping",
        // the ports, for the environment that a request reads
        "cli/ports"};
    for (const std::string& name : modulesIn(graph, "cli/completion/")) {
        for (const std::string& module : reachable(graph, name)) {
            EXPECT_TRUE(startsWith(module, "cli/completion/") || mayReach.count(module) == 1)
                << name << " reaches " << module;
        }
    }
    // The generators read the description, and nothing of the requests that call them.
    for (const char* generator : {"cli/completion/bash_script", "cli/completion/zsh_script",
                                  "cli/completion/fish_script"}) {
        for (const std::string& module : reachable(graph, generator)) {
            EXPECT_NE(module, "cli/completion/callback") << generator;
            EXPECT_NE(module, "cli/completion/script_request") << generator;
            EXPECT_NE(module, "cli/completion/shells") << generator;
            EXPECT_NE(module, "cli/elements") << generator;
            EXPECT_NE(module, "cli/ports") << generator;
        }
    }
}

TEST(IncludeGraph, TheParserKnowsNothingOfTheHelpScreen) {
    const Graph graph = includeGraph();
    EXPECT_EQ(reachable(graph, "cli/parser").count("cli/help"), 0u);
}

// The library links nothing of the program or its platform, which would bring the process
// runner, Boost.JSON and CoreFoundation to every program that uses it: a program brings its own
// services, implementing the library's ports.
TEST(IncludeGraph, TheLibraryLinksNothingOfThePlatform) {
    const Targets targets;
    const std::vector<std::string> library = targets.named("tovaline_cli");
    ASSERT_FALSE(library.empty());
    for (const std::string& name : library) {
        for (const std::string& linked : targets.linkedAtAll(name)) {
            EXPECT_FALSE(startsWith(linked, "tovaline_platform") ||
                         startsWith(linked, "tovaline_update"))
                << name << " links " << linked;
        }
    }
}

}  // namespace
