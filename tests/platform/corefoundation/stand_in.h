#pragma once

// What the tests see of the CoreFoundation stand-in, besides the domain files (domain_file.h):
// the changes this process has made and not yet synchronized, the synchronizations, and the
// objects handed out. The domains are those of the home that userHome() gives at each call.

#include <string>

#include "domain_file.h"

namespace corefoundation_stand_in {

// No unsynchronized change, no object, nothing counted, and synchronizing succeeds again. The
// domain files stay as they are.
void reset();

// A value as another program (`defaults write`) leaves it: in the domain's file, and so seen
// by this process unless it has a change of its own to the key waiting.
void plant(const std::string& applicationID, const std::string& key, Value value);

// The domain as this process sees it (its file and the changes not yet synchronized), and as
// its file holds it. A missing or unreadable file holds nothing.
Domain seen(const std::string& applicationID);
Domain stored(const std::string& applicationID);

int synchronizations();
// Every later synchronize fails, as when the preferences daemon cannot write the domain.
void failSynchronizing();

// Objects created or copied out and not yet released; constant strings aside.
long liveObjects();

}  // namespace corefoundation_stand_in
