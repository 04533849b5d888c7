// The shape of the library as its includes show it: every module (a header and its source) may
// include only modules below it, so that none depends on itself; the parser knows nothing of the
// help screen; the script generators read the command description and nothing of the requests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Graph = std::map<std::string, std::set<std::string>>;

// Module names relative to src/, without extension: "cli/parser", "cli/completion/protocol".
Graph includeGraph() {
    const fs::path source = fs::path(TOVALINE_SOURCE_DIR) / "src";
    const std::regex include(R"(^#include "(cli/[^"]+)\.h")");
    Graph graph;
    for (const auto& entry : fs::recursive_directory_iterator(source / "cli")) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp") continue;
        const std::string module =
            fs::relative(entry.path(), source).replace_extension().generic_string();
        std::set<std::string>& includes = graph[module];
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);) {
            std::smatch match;
            if (std::regex_search(line, match, include) && match[1] != module) {
                includes.insert(match[1]);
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
        for (const std::string& to : found->second) {
            if (seen.insert(to).second) visit(to);
        }
    };
    visit(module);
    return seen;
}

TEST(IncludeGraph, NoModuleReachesItself) {
    const Graph graph = includeGraph();
    ASSERT_GT(graph.size(), 10u);
    for (const auto& [module, includes] : graph) {
        EXPECT_EQ(reachable(graph, module).count(module), 0u) << module << " is on a cycle";
    }
}

TEST(IncludeGraph, ParserAndGeneratorsStayBelowWhatTheyNeedNot) {
    const Graph graph = includeGraph();
    EXPECT_EQ(reachable(graph, "cli/parser").count("cli/help"), 0u);
    const std::set<std::string> generatorMayReach = {
        "cli/completion/protocol", "cli/completion/script_text",
        "cli/description",         "cli/command_name",
        "cli/json_text",           "cli/model",
        "cli/model_queries",       "cli/text"};
    for (const char* generator : {"cli/completion/bash_script", "cli/completion/zsh_script",
                                  "cli/completion/fish_script"}) {
        for (const std::string& module : reachable(graph, generator)) {
            EXPECT_EQ(generatorMayReach.count(module), 1u) << generator << " reaches " << module;
        }
    }
}

}  // namespace
