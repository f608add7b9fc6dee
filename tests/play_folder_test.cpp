// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/play_folder.h"

#include <gtest/gtest.h>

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
