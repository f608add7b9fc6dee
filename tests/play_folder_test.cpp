// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/play_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// The build makes, installs and puts on the site the files its own list
// names; the game opens the files its header names. The two lists are the
// same names in the same order, so neither can drift from the other.
TEST(PlayFolder, TheBuildsListNamesTheFilesTheGameOpens) {
    std::ifstream in(std::string(GARVOLK_SOURCE_DIR) + "/cmake/PlayFiles.cmake");
    ASSERT_TRUE(in) << "cmake/PlayFiles.cmake cannot be read";
    std::stringstream text;
    text << in.rdbuf();
    const std::string listing = text.str();
    std::map<std::string, std::string> values;
    const std::regex setLine(R"(set\((\w+) ([^)]*)\))");
    for (std::sregex_iterator it(listing.begin(), listing.end(), setLine), end; it != end; ++it)
        values[(*it)[1]] = (*it)[2];
    ASSERT_TRUE(values.count("GARVOLK_PLAY_FILES"));
    std::vector<std::string> listed;
    std::istringstream words(values["GARVOLK_PLAY_FILES"]);
    for (std::string word; words >> word;) {
        std::smatch variable;
        if (std::regex_match(word, variable, std::regex(R"(\$\{(\w+)\})")))
            word = values[variable[1]];
        listed.push_back(word);
    }
    EXPECT_EQ(listed, std::vector<std::string>(playFolderData.begin(), playFolderData.end()));
}

// The program says each file's name only through its header: no source under
// src/ or tools/ spells one as a string of its own (a path joined with it) or
// quotes one in a message. The title picture's name is also the program's, so
// it counts only where a message quotes it.
TEST(PlayFolder, OnlyItsHeaderSpellsTheFilesNames) {
    namespace fs = std::filesystem;
    const fs::path root(GARVOLK_SOURCE_DIR);
    const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
    const std::regex fileName(R"(screen[0-9]+\.asc|sprite\.grf|highscr\.(dat|tmp))");
    const std::regex quotedName(
        R"(\\"(screen[0-9]+\.asc|sprite\.grf|highscr\.(dat|tmp)|garvolk)\\")");
    std::vector<std::string> spelled;
    for (const char* top : {"src", "tools"})
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const fs::path& path = entry.path();
            if (path.extension() != ".cpp" && path.extension() != ".h") continue;
            if (path == root / "src/device/play_folder.h") continue;
            std::ifstream in(path);
            int number = 0;
            for (std::string line; std::getline(in, line);) {
                ++number;
                if (line.find_first_not_of(' ') != std::string::npos &&
                    line.compare(line.find_first_not_of(' '), 2, "//") == 0)
                    continue;
                for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end;
                     ++it) {
                    const std::string text = (*it)[1];
                    if (std::regex_match(text, fileName) || std::regex_search(text, quotedName))
                        spelled.push_back(fs::relative(path, root).string() + ":" +
                                          std::to_string(number) + ": " + line);
                }
            }
        }
    EXPECT_EQ(spelled, std::vector<std::string>{});
}
