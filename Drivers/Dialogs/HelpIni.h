#pragma once
// The help ini: one section per topic with its title (`Title`), its bottom
// line (`Key`), its manual reference (`PDF`) and a text block between a line
// "{" and a line "}".

#include <cstddef>
#include <string>
#include <vector>

namespace zk350 {

// The path set by the settings window; while it is empty, the host folder
// followed by "helpfile.ini".
std::string HelpFileName();
void SetHelpFileName(std::string path);

// The module's own help ini as the settings window chooses it:
// "Quarnel_ZK350.ini" in the data folder, else in the host folder (the name
// found without regard to letter case).
std::string ModuleHelpFileName();

// The lines of the text block that follows the line equal to `header`
// (compared without case). A line "{" opens the block and only a line "}"
// ends it (a text line may begin with '['); a section header before the "{"
// ends the reading, so a topic without a block never shows the next topic's.
// A CR at a line end and a byte-order mark before the first line are not
// part of a line. At most
// kMaxHelpLines lines of at most kMaxHelpLineLength bytes, kMaxHelpTextBytes
// in all, are read. Throws when the file cannot be opened or read.
inline constexpr size_t kMaxHelpLines = 10000;
inline constexpr size_t kMaxHelpLineLength = 4096;
inline constexpr size_t kMaxHelpTextBytes = 1u << 20;
std::vector<std::string> ReadHelpText(const std::string& header);

struct HelpTopic {
    std::string title;  // empty: the topic is not there
    std::string key;
    std::string pdf;
};
// Title, Key and PDF of the topic's section (all empty when the help ini
// cannot be read).
HelpTopic ReadHelpTopic(const std::string& topic);

}  // namespace zk350
