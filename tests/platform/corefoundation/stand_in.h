#pragma once

// What the tests see of the CoreFoundation stand-in: the preferences domains it keeps in memory,
// as this process sees them and as synchronized to storage, and the objects handed out.

#include <map>
#include <string>

namespace corefoundation_stand_in {

// A value as a preferences domain keeps it.
struct Value {
    enum class Kind { date, string, number, dictionary };
    Kind kind = Kind::string;
    double number = 0;  // a date's absolute time, or a number
    std::string text;   // a string's
    friend bool operator==(const Value&, const Value&) = default;
};
using Domain = std::map<std::string, Value>;

Value date(double absoluteTime);
Value string(std::string text);
Value number(double value);
Value dictionary();

// Every domain empty, every object gone, synchronizing succeeds again.
void reset();

// A value as another program (`defaults write`) leaves it: stored, and seen by this process.
void plant(const std::string& applicationID, const std::string& key, Value value);

// The domain as this process sees it, and as it stands in storage since the last synchronize.
const Domain& seen(const std::string& applicationID);
const Domain& stored(const std::string& applicationID);

int synchronizations();
void failSynchronizing();

// Objects created or copied out and not yet released; constant strings aside.
long liveObjects();

}  // namespace corefoundation_stand_in
