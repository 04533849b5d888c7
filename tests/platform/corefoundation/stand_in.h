#pragma once

// What the tests see of the CoreFoundation stand-in, besides the domain files (domain_file.h):
// the changes this process has made and not yet synchronized, the synchronizations, and the
// objects handed out. The domains are those of the user directory, which this process sees while
// it has a home (userDirectoryOfThisProcess()).
//
// As CoreFoundation does, the stand-in reads a domain once in a process, at the first look at
// one of its values, and serves the process from that copy until the process synchronizes the
// domain, which writes the process's changes and reads the domain afresh: a value another
// process stored meanwhile is seen only then.

#include <string>

#include "domain_file.h"

namespace corefoundation_stand_in {

// As a new process: no copy of a domain read yet, no unsynchronized change, no object, nothing
// counted, and synchronizing succeeds again. The domain files stay as they are.
void reset();

// A value as another program (`defaults write`) leaves it: in the domain's file, and so seen by
// this process at its first look at the domain or its next synchronize, unless it has a change of
// its own to the key waiting.
void plant(const std::string& applicationID, const std::string& key, Value value);

// The domain as this process sees it (its copy, read now if it has none yet, and the changes not
// yet synchronized), and as its file holds it. A missing or unreadable file holds nothing.
Domain seen(const std::string& applicationID);
Domain stored(const std::string& applicationID);

int synchronizations();
// Every later synchronize fails, as when the preferences daemon cannot write the domain.
void failSynchronizing();

// Objects created or copied out and not yet released; constant strings aside.
long liveObjects();

}  // namespace corefoundation_stand_in
