#include "domain_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace corefoundation_stand_in {

namespace {

constexpr std::string_view header = "# CoreFoundation stand-in preferences domain, format 1\n";
constexpr std::size_t largestFile = 1 << 20;
constexpr int deepestNesting = 32;

// std::string compares its characters as unsigned bytes, so this is the same order that the
// std::map of a Domain keeps, and keys from 0x80 up come after the ASCII ones.
void sortByKey(std::vector<Entry>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
}

// NaN is unequal to itself, so without the second test a domain holding one would never equal its
// own copy. The two zeros count as equal here, though they are written differently ("0" and "-0").
bool sameNumber(double left, double right) {
    return left == right || (std::isnan(left) && std::isnan(right));
}

// --- writing ---

void appendQuoted(std::string& out, std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        // Plain char may be signed, and a UTF-8 byte such as 0xc3 would then be negative and pass
        // for a control byte below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            // A line feed becomes the four characters \x0a (high half 0, low half 10, hence 'a').
            // Lines splits the text at raw line feeds, so a key or string must not let one
            // through.
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

void appendNumber(std::string& out, double value) {
    // NaN and the infinities get fixed words because printf may put a sign on a NaN, and
    // parseNumber refuses "-nan".
    if (std::isnan(value)) {
        out += "nan";
    } else if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
    } else {
        char buffer[32];
        // Seventeen significant digits are enough to restore any double exactly. The longest
        // result, such as -1.7976931348623157e+308, has 24 characters and fits the buffer with its
        // ending NUL.
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        out += buffer;
    }
}

void appendEntry(std::string& out, int depth, std::string_view key, const Value& value) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    appendQuoted(out, key);
    switch (value.kind) {
        case Value::Kind::Date:
            out += " date ";
            appendNumber(out, value.number);
            break;
        case Value::Kind::Number:
            out += " number ";
            appendNumber(out, value.number);
            break;
        case Value::Kind::Boolean:
            out += value.boolean ? " boolean true" : " boolean false";
            break;
        case Value::Kind::String:
            out += " string ";
            appendQuoted(out, value.bytes);
            break;
        case Value::Kind::Data: {
            static const char digits[] = "0123456789abcdef";
            out += " data <";
            for (std::size_t i = 0; i < value.bytes.size(); ++i) {
                const auto byte = static_cast<unsigned char>(value.bytes[i]);
                if (i > 0) out += ' ';
                out += digits[byte >> 4];
                out += digits[byte & 0xf];
            }
            out += '>';
            break;
        }
        case Value::Kind::Dictionary: {
            out += " dictionary " + std::to_string(value.entries.size()) + "\n";
            auto entries = value.entries;
            sortByKey(entries);
            for (const auto& [innerKey, inner] : entries) {
                appendEntry(out, depth + 1, innerKey, inner);
            }
            return;
        }
    }
    out += '\n';
}

// --- reading ---

// A cursor over the lines of the text, each taken with its line feed removed.
class Lines {
public:
    // Only a view is kept, so the text must outlive this object and each line taken from it.
    explicit Lines(std::string_view text) : rest_(text) {}
    bool done() const { return rest_.empty(); }
    // Nothing when the text has no more lines, or the last one has no line feed.
    std::optional<std::string_view> next() {
        const auto end = rest_.find('\n');
        // The unfinished line stays in place, so done() remains false and parseDomain meets a
        // failure instead of taking the text as complete.
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return line;
    }
    // Lines left, at most: each takes at least one byte.
    std::size_t left() const { return rest_.size(); }

private:
    std::string_view rest_;
};

// Upper-case digits give -1 like any other character, since the writer produces only lower-case
// ones.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Takes a quoted text from the front of `line`.
std::optional<std::string> takeQuoted(std::string_view& line) {
    if (line.empty() || line.front() != '"') return std::nullopt;
    std::string text;
    std::size_t i = 1;
    while (i < line.size()) {
        const char c = line[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"') {
            line.remove_prefix(i + 1);
            return text;
        }
        if (byte < 0x20 || byte == 0x7f) return std::nullopt;
        if (c != '\\') {
            text += c;
            ++i;
            continue;
        }
        // Both this bound and the i + 3 below are checked before the characters are looked at, so
        // a line cut off inside an escape is refused and not read past its end.
        if (i + 1 >= line.size()) return std::nullopt;
        const char escaped = line[i + 1];
        if (escaped == '"' || escaped == '\\') {
            text += escaped;
            i += 2;
        } else if (escaped == 'x' && i + 3 < line.size()) {
            const int high = hexDigit(line[i + 2]);
            const int low = hexDigit(line[i + 3]);
            if (high < 0 || low < 0) return std::nullopt;
            const int value = high * 16 + low;
            // Only what the writer escapes: the rest stands for itself.
            if (value >= 0x20 && value != 0x7f) return std::nullopt;
            text += static_cast<char>(value);
            i += 4;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Checks the shape first because strtod accepts more than the format does: leading spaces, a plus
// sign, hexadecimal and its own spellings of infinity. So "+1" and ".5" fail on their first
// character, and "0x10" on its x.
std::optional<double> parseNumber(std::string_view token) {
    if (token == "nan") return std::nan("");
    if (token == "inf") return HUGE_VAL;
    if (token == "-inf") return -HUGE_VAL;
    const std::string_view digits = token.substr(token.starts_with('-') ? 1 : 0);
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    if (!std::all_of(token.begin(), token.end(), [](char c) {
            return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == '-' || c == '+';
        })) {
        return std::nullopt;
    }
    const std::string text(token);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // For "1e", strtod stops after the 1 and the end does not match. An infinite result here comes
    // from digits too large for a double, such as 1e999, since the written word inf was handled
    // above.
    if (end != text.c_str() + text.size() || std::isinf(value)) return std::nullopt;
    return value;
}

std::optional<std::string> parseData(std::string_view token) {
    if (token.size() < 2 || token.front() != '<' || token.back() != '>') return std::nullopt;
    const std::string_view hex = token.substr(1, token.size() - 2);
    // Two digits a byte, a space between bytes: 3n - 1 characters for n bytes.
    if (!hex.empty() && hex.size() % 3 != 2) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 3) {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0 || (i + 2 < hex.size() && hex[i + 2] != ' ')) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// Declared ahead because parseEntry and parseEntries call each other, one level deeper for each
// dictionary.
bool parseEntries(Lines& lines, int depth, std::size_t count, std::vector<Entry>& out);

// One line and, for a dictionary, the lines of its entries.
std::optional<Entry> parseEntry(Lines& lines, int depth) {
    auto line = lines.next();
    if (!line) return std::nullopt;
    // The indentation must be exact. Too few spaces fail here, and one too many is left in front
    // of the key, where takeQuoted wants a quote. That is also how an entry beyond its
    // dictionary's count is caught.
    const std::size_t indent = static_cast<std::size_t>(depth) * 2;
    if (line->size() < indent ||
        line->substr(0, indent).find_first_not_of(' ') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = line->substr(indent);
    auto key = takeQuoted(rest);
    if (!key || !rest.starts_with(' ')) return std::nullopt;
    rest.remove_prefix(1);
    // The type ends at the first space and the remainder is the value, so a second space becomes
    // part of the token and is refused by the check of its type.
    const auto space = rest.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view type = rest.substr(0, space);
    std::string_view token = rest.substr(space + 1);
    Value value;
    if (type == "date" || type == "number") {
        const auto number = parseNumber(token);
        if (!number) return std::nullopt;
        // The local variable number hides the function of that name, hence the qualified call.
        value = type == "date" ? date(*number) : corefoundation_stand_in::number(*number);
    } else if (type == "boolean") {
        if (token != "true" && token != "false") return std::nullopt;
        value = boolean(token == "true");
    } else if (type == "string") {
        auto text = takeQuoted(token);
        // takeQuoted removes what it consumed, so anything left in the token followed the closing
        // quote, as in "da"rk".
        if (!text || !token.empty()) return std::nullopt;
        value = string(std::move(*text));
    } else if (type == "data") {
        auto bytes = parseData(token);
        if (!bytes) return std::nullopt;
        value = data(std::move(*bytes));
    } else if (type == "dictionary") {
        // Bounds the recursion: a dictionary at depth 30 may have entries at depth 31, while one
        // at depth 31 is refused. Seven digits at most keep the count below ten million, so
        // std::stoul cannot overflow or throw.
        if (depth + 1 >= deepestNesting || token.empty() || token.size() > 7 ||
            (token.size() > 1 && token.front() == '0') ||
            !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        const auto count = static_cast<std::size_t>(std::stoul(std::string(token)));
        // A count that the remaining text cannot hold is refused before any entry is parsed. After
        // a last line "dictionary 1" nothing is left, and 1 > 0 fails.
        if (count > lines.left()) return std::nullopt;
        value = dictionary();
        if (!parseEntries(lines, depth + 1, count, value.entries)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return Entry{std::move(*key), std::move(value)};
}

bool parseEntries(Lines& lines, int depth, std::size_t count, std::vector<Entry>& out) {
    for (std::size_t i = 0; i < count; ++i) {
        auto entry = parseEntry(lines, depth);
        if (!entry) return false;
        out.push_back(std::move(*entry));
    }
    // Sorting brings equal keys side by side, where adjacent_find sees a key used twice, and
    // leaves the entries in the order that comparing two dictionaries depends on.
    sortByKey(out);
    return std::adjacent_find(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
               return a.key == b.key;
           }) == out.end();
}

// --- the file ---

class Descriptor {
public:
    // Owns the descriptor and closes it on every way out of a function. Copying is deleted because
    // two owners would close the same number twice.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A signal may interrupt the open, which is then simply repeated. The mode matters only when the
// flags include O_CREAT.
int openRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A write may take only part of the text, so the loop goes on with the remainder. A result of zero
// counts as failure, or the loop could spin without progress.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Every directory above `path` as far as it is missing: Library/Preferences in the user directory
// and the user directory itself.
bool makeParentDirectories(const std::string& path) {
    // The search starts at 1 to skip the root's slash, and the last component, the file itself, is
    // never made. An existing plain file also answers EEXIST and passes here, but the next mkdir
    // below it then fails.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string directory = path.substr(0, slash);
        if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool writeDomainFile(const std::string& path, const Domain& domain) {
    if (!makeParentDirectories(path)) return false;
    // The temporary lies beside the target because rename cannot cross file systems. mkstemp
    // replaces the six X's in the string itself, so the name used afterwards is the real one.
    std::string temporary = path + ".partial-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool written;
    {
        // The inner block closes the file before it is renamed or removed.
        Descriptor file(fd);
        written = fchmod(fd, 0600) == 0 && writeAll(fd, formatDomain(domain));
    }
    if (written && rename(temporary.c_str(), path.c_str()) == 0) return true;
    // Reached when either the writing or the rename failed. The old domain file has not been
    // touched in both cases.
    unlink(temporary.c_str());
    return false;
}

}  // namespace

bool operator==(const Value& left, const Value& right) {
    if (left.kind != right.kind) return false;
    switch (left.kind) {
        case Value::Kind::Date:
        case Value::Kind::Number:
            return sameNumber(left.number, right.number);
        case Value::Kind::Boolean:
            return left.boolean == right.boolean;
        case Value::Kind::String:
        case Value::Kind::Data:
            return left.bytes == right.bytes;
        case Value::Kind::Dictionary:
            return left.entries == right.entries;
    }
    return false;
}

namespace {

Value numeric(Value::Kind kind, double number) {
    Value value;
    value.kind = kind;
    value.number = number;
    return value;
}

Value withBytes(Value::Kind kind, std::string bytes) {
    Value value;
    value.kind = kind;
    value.bytes = std::move(bytes);
    return value;
}

}  // namespace

Value date(double absoluteTime) { return numeric(Value::Kind::Date, absoluteTime); }
Value number(double number) { return numeric(Value::Kind::Number, number); }
Value string(std::string text) { return withBytes(Value::Kind::String, std::move(text)); }
Value data(std::string bytes) { return withBytes(Value::Kind::Data, std::move(bytes)); }

Value boolean(bool truth) {
    Value value;
    value.kind = Value::Kind::Boolean;
    value.boolean = truth;
    return value;
}

bool operator==(const Entry& left, const Entry& right) {
    return left.key == right.key && left.value == right.value;
}

Value dictionary(std::vector<Entry> entries) {
    Value value;
    value.kind = Value::Kind::Dictionary;
    value.entries = std::move(entries);
    sortByKey(value.entries);
    return value;
}

std::string formatDomain(const Domain& domain) {
    std::string out(header);
    // The map already iterates in byte order of its keys, so only the entries inside dictionaries
    // need sorting.
    for (const auto& [key, value] : domain) appendEntry(out, 0, key, value);
    return out;
}

std::optional<Domain> parseDomain(std::string_view text) {
    if (text.size() > largestFile || !text.starts_with(header)) return std::nullopt;
    text.remove_prefix(header.size());
    Lines lines(text);
    Domain domain;
    while (!lines.done()) {
        auto entry = parseEntry(lines, 0);
        // emplace keeps the first value when a key is present already and reports false, which
        // makes a repeated key refuse the whole text.
        if (!entry || !domain.emplace(std::move(entry->key), std::move(entry->value)).second) {
            return std::nullopt;
        }
    }
    return domain;
}

const std::string& userDirectory() {
    static const std::string directory = TOVALINE_STAND_IN_USER_DIRECTORY;
    return directory;
}

std::optional<std::string> userDirectoryOfThisProcess() {
    for (const char* name : {"CFFIXED_USER_HOME", "HOME"}) {
        const char* home = std::getenv(name);
        if (home != nullptr && home[0] == '/') return userDirectory();
    }
    return std::nullopt;
}

std::optional<std::string> domainFilePath(std::string_view user, std::string_view domain) {
    if (user.empty() || user.front() != '/') return std::nullopt;
    if (domain.empty() || domain == "." || domain == ".." ||
        domain.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string path(user);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path != "/") path += '/';
    return path + "Library/Preferences/" + std::string(domain) + ".domain";
}

DomainFile readDomainFile(const std::string& path) {
    DomainFile result;
    // Neither a link nor anything but a regular file is read, and nothing waits (a FIFO).
    const int fd = openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        result.state = errno == ENOENT ? DomainFile::State::Missing : DomainFile::State::Unreadable;
        return result;
    }
    Descriptor file(fd);
    result.state = DomainFile::State::Unreadable;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::size_t>(status.st_size) > largestFile) {
        return result;
    }
    std::string text;
    char buffer[65536];
    while (text.size() <= largestFile) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return result;
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    auto domain = parseDomain(text);
    if (!domain) return result;
    result.state = DomainFile::State::Read;
    result.domain = std::move(*domain);
    return result;
}

bool changeDomainFile(const std::string& path, const std::function<void(Domain&)>& change) {
    if (!makeParentDirectories(path)) return false;
    const std::string lockPath = path + ".lock";
    const int lockFd =
        openRetrying(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) return false;
    Descriptor lock(lockFd);
    int locked;
    do {
        locked = flock(lockFd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) return false;
    DomainFile file = readDomainFile(path);
    if (file.state == DomainFile::State::Unreadable) return false;
    change(file.domain);
    return writeDomainFile(path, file.domain);
}

void removeDomainFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::remove(path + ".lock", ignored);
    // And what a process killed while it wrote the domain left of its new file.
    const std::filesystem::path file(path);
    const std::string partial = file.filename().string() + ".partial-";
    for (std::filesystem::directory_iterator entry(file.parent_path(), ignored), end;
         !ignored && entry != end; entry.increment(ignored)) {
        if (entry->path().filename().string().starts_with(partial)) {
            std::filesystem::remove(entry->path(), ignored);
        }
    }
}

}  // namespace corefoundation_stand_in
