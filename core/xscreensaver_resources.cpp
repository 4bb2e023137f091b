// Reading XScreenSaver's resource file: plain "name: value" lines as its settings program
// writes them.
#include "core/xscreensaver_resources.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr size_t ResourceFileMostBytes = 1 << 20;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && isBlank(s[a]))
        ++a;
    while (b > a && isBlank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// The file's logical lines: continued lines joined, so a long "programs:" list is one line.
std::vector<std::string> logicalLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(at, end - at);
        if (!part.empty() && part.back() == '\r') part.pop_back();
        if (!part.empty() && part.back() == '\\' && end < text.size()) {
            part.pop_back();
            line += part;
        } else {
            lines.push_back(line + part);
            line.clear();
        }
        at = end + 1;
    }
    return lines;
}

} // namespace

std::string resourceValue(const std::string& text, const std::string& name) {
    std::string value;
    for (const std::string& raw : logicalLines(text)) {
        const std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#' || line[0] == '!') continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = trimmed(line.substr(0, colon));
        // An app-defaults style "*name" means the same resource.
        if (!key.empty() && key[0] == '*') key.erase(0, 1);
        if (key == name) value = trimmed(line.substr(colon + 1));
    }
    return value;
}

bool resourceIsOn(const std::string& value) {
    for (const char* on : {"true", "on", "yes", "1"})
        if (strcasecmp(value.c_str(), on) == 0) return true;
    return false;
}

std::string imageFolderFromResources(const std::string& text, const std::string& home) {
    if (!resourceIsOn(resourceValue(text, "chooseRandomImages"))) return "";
    std::string folder = resourceValue(text, "imageDirectory");
    if (folder.empty() || folder.find("://") != std::string::npos) return "";
    if (folder[0] == '/') return folder;
    if (home.empty()) return "";
    const std::string base = home.back() == '/' ? home : home + "/";
    if (folder == "~") return home;
    if (folder.compare(0, 2, "~/") == 0) return base + folder.substr(2);
    // "~user" names another user's home, which is not looked up.
    if (folder[0] == '~') return "";
    return base + folder;
}

std::string xscreensaverImageFolder(const std::string& home) {
    if (home.empty()) return "";
    const std::string path = (home.back() == '/' ? home : home + "/") + ".xscreensaver";
    // Opened without blocking and read only when it is a plain file: a pipe or a device in
    // its place gives no folder rather than a hang.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return "";
    struct stat st {};
    std::string text;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.resize(ResourceFileMostBytes);
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = read(fd, &text[got], text.size() - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        text.resize(got);
    }
    close(fd);
    return imageFolderFromResources(text, home);
}
