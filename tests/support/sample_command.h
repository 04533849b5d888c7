#pragma once

// A command of the tests' own, richer than tovaline: every completion kind, repeating options and
// positionals, nested, grouped and hidden subcommands, hidden and private arguments, unusual name
// forms, and help texts full of characters that shells and JSON must escape. The description
// tests, the three script generators' tests and the sample-tool program all use it.
//
// Shape (command names):
//   sample-tool [options] <mode> [<files> ...]      version 1.2.3
//     build [--target <target>] [--clean] [<source-files> ...]
//     remote                                        default subcommand: add
//       add [--mirror] <name> [<url>]
//       remove-all [-f|--force]                     sets no help names: no help flag
//     internal                                      hidden
//     clean                                         in the group "Maintenance"
//
// The program's completion routines return candidates that depend on what they were given, so a
// round trip through a shell and the callback shows exactly which words, index and prefix arrived:
//   --name, -n (custom):          alice albert bob starting with the prefix, then
//                                 <prefix>_at<index>_of<word count>
//   mode, positional 0 (custom):  fast slow starting with the prefix, then <prefix>_mode<index>
//   --remote (customAsync):       origin upstream starting with the prefix, then, when a shell
//                                 probe is given and names a shell, <prefix>_via_<shell>
//   --legacy (customDeprecated):  old older, then old_<word count>
//   remote add <name> (custom):   home work starting with the prefix, then <prefix>_last_<last
//   word>

#include <functional>
#include <optional>
#include <string>

#include "cli/model.h"

namespace testing_support {

// Tells the asynchronous routine which shell is asking; the tests pass the library's accessor.
// Kept as a parameter so that this file needs nothing but the model.
using ShellProbe = std::function<std::optional<std::string>()>;

cli::CommandDefinition sampleCommand(ShellProbe shellProbe = nullptr);

}  // namespace testing_support
