// The shape of the sources as their includes show it. Every module (a header and its source)
// may include only modules below it, so that none depends on itself; the rooms keep their walls:
// the platform knows nothing of the library or the program, the library nothing of the program
// and of the platform only its interfaces, and only the platform includes system headers; the
// completion family and the script generators read the model and nothing of the requests; the
// parser knows nothing of the help screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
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

Graph includeGraph() {
    const fs::path source = fs::path(TOVALINE_SOURCE_DIR) / "src";
    const std::regex own(R"re(^#include "([^"]+)\.h")re");
    const std::regex system(R"(^#include <([^>]+)>)");
    Graph graph;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp") continue;
        const std::string name =
            fs::relative(entry.path(), source).replace_extension().generic_string();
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

TEST(IncludeGraph, NoModuleReachesItself) {
    const Graph graph = includeGraph();
    ASSERT_GT(graph.size(), 40u);
    for (const auto& [name, module] : graph) {
        EXPECT_EQ(reachable(graph, name).count(name), 0u) << name << " is on a cycle";
    }
}

// Each room and what it may include of the others.
TEST(IncludeGraph, EachRoomIncludesOnlyWhatItMay) {
    const Graph graph = includeGraph();
    struct Rule {
        std::string room;                  // a prefix of module names
        std::vector<std::string> allowed;  // prefixes of what its modules may include
    };
    const std::vector<Rule> rules = {
        {"platform/interfaces/", {"platform/interfaces/"}},
        {"platform/", {"platform/"}},
        {"cli/", {"cli/", "platform/interfaces/"}},
        {"update/", {"update/", "cli/", "platform/"}},
    };
    for (const Rule& rule : rules) {
        const std::vector<std::string> modules = modulesIn(graph, rule.room);
        EXPECT_FALSE(modules.empty()) << rule.room;
        for (const std::string& name : modules) {
            for (const std::string& included : graph.at(name).includes) {
                bool allowed = false;
                for (const std::string& prefix : rule.allowed) {
                    allowed = allowed || startsWith(included, prefix);
                }
                EXPECT_TRUE(allowed) << name << " includes " << included;
            }
        }
    }
}

// POSIX and Apple headers are the platform's alone. Elsewhere an angle include is a header of
// the C++ library (no extension, no folder) or of a library the code builds on.
TEST(IncludeGraph, OnlyThePlatformIncludesSystemHeaders) {
    const Graph graph = includeGraph();
    const std::regex standard(R"([a-z_]+)");
    const std::regex libraries(R"(utf8proc\.h|boost/.+)");
    for (const auto& [name, module] : graph) {
        if (startsWith(name, "platform/") && !startsWith(name, "platform/interfaces/")) continue;
        for (const std::string& header : module.system) {
            EXPECT_TRUE(std::regex_match(header, standard) || std::regex_match(header, libraries))
                << name << " includes <" << header << ">";
        }
    }
}

// The completion requests, the callback and the script generators read the model, the protocol
// and the text services: nothing of the messages, the help screen, the parser or the entry.
TEST(IncludeGraph, TheCompletionFamilyIsALeaf) {
    const Graph graph = includeGraph();
    const std::set<std::string> mayReach = {
        // the model: definitions, the description built from them, the split line, the errors
        "cli/model", "cli/model_queries", "cli/command_name", "cli/description", "cli/elements",
        "cli/errors",
        // the text services
        "cli/strings", "cli/unicode", "cli/wrapping",
        // the platform's interfaces, for the environment that a request reads
        "platform/interfaces/environment"};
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
            EXPECT_NE(module, "cli/elements") << generator;
            EXPECT_NE(module, "platform/interfaces/environment") << generator;
        }
    }
}

TEST(IncludeGraph, TheParserKnowsNothingOfTheHelpScreen) {
    const Graph graph = includeGraph();
    EXPECT_EQ(reachable(graph, "cli/parser").count("cli/help"), 0u);
}

// The library's target links the platform's interfaces, never the platform itself, which
// would bring the process runner, Boost.JSON and CoreFoundation to every program that uses it.
TEST(IncludeGraph, TheLibraryLinksOnlyThePlatformsInterfaces) {
    std::ifstream file(fs::path(TOVALINE_SOURCE_DIR) / "src" / "cli" / "CMakeLists.txt");
    std::stringstream text;
    text << file.rdbuf();
    const std::string lists = text.str();
    EXPECT_NE(lists.find("tovaline_platform_interfaces"), std::string::npos);
    EXPECT_FALSE(std::regex_search(lists, std::regex(R"(tovaline_platform(\s|\)|$))")));
}

}  // namespace
