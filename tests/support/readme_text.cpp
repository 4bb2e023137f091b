// Reading the README from the source folder.
#include "support/readme_text.h"

#include <fstream>
#include <sstream>

// An unreadable README yields no lines and so "".
std::string readmeCommand(const std::string& section, const std::string& part) {
    std::ifstream readme(std::string(VELLUMORA_SOURCE_DIR) + "/README.md");
    bool inSection = false;
    for (std::string line; std::getline(readme, line);) {
        // Each "## " heading decides the flag anew, so the next one ends the section; a "### "
        // line leaves it alone, its third character being no space.
        if (line.rfind("## ", 0) == 0) inSection = line == "## " + section;
        if (!inSection || line.rfind("    ", 0) != 0) continue;
        const size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos && line.find(part) != std::string::npos)
            return line.substr(start);
    }
    return "";
}
