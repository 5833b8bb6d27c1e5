// An output never replaces an input, and goes only into a regular file or a new name: the
// same file is recognised through links, hard links and other spellings of its path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "model/output_target.h"
#include "test_util.h"

namespace fs = std::filesystem;
using testutil::TempDir;

TEST(OutputTarget, AnInputIsRecognisedHoweverItIsNamed) {
    TempDir d;
    testutil::writeBytes(d / "net.ksr", {1, 2, 3});
    testutil::writeBytes(d / "other.ksr", {1, 2, 3});
    fs::create_directories(d / "sub");
    fs::create_symlink(d / "net.ksr", d / "link.ksr");
    fs::create_symlink("link.ksr", d / "link2.ksr");
    fs::create_hard_link(d / "net.ksr", d / "hard.ksr");
    fs::create_symlink(d / "ksr.cfg", d / "dangling.cfg");
    const fs::path input = d / "net.ksr";
    const fs::path missingInput = d / "ksr.cfg";
    struct Case {
        fs::path target;
        bool refused;
    };
    const Case cases[] = {
        {d / "net.ksr", true},      {d / "sub" / ".." / "net.ksr", true},
        {d / "link.ksr", true},     {d / "link2.ksr", true},
        {d / "hard.ksr", true},     {d / "ksr.cfg", true},  // an input not there yet is the file a write would make it
        {d / "dangling.cfg", true},                         // a link to it
        {d / "other.ksr", false},                           // same bytes, another file
        {d / "new.txt", false},
    };
    const fs::path inputs[] = {input, missingInput};
    for (const auto& c : cases) {
        const auto why = model::outputRefusal(c.target, inputs);
        EXPECT_EQ(why.has_value(), c.refused) << c.target;
        if (why) {
            EXPECT_NE(why->find(c.target.string()), std::string::npos) << *why;
            EXPECT_TRUE(why->find(input.string()) != std::string::npos ||
                        why->find(missingInput.string()) != std::string::npos)
                << *why;
        }
    }
    // Relative and absolute spellings of one name.
    const auto cwd = fs::current_path();
    fs::current_path(d.path);
    EXPECT_TRUE(model::sameFile("net.ksr", input));
    EXPECT_TRUE(model::sameFile("./sub/../ksr.cfg", missingInput));
    EXPECT_FALSE(model::sameFile("", input));
    fs::current_path(cwd);
}

TEST(OutputTarget, OnlyARegularFileOrANewNameIsWritten) {
    TempDir d;
    ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
    fs::create_directories(d / "folder");
    fs::create_symlink("/dev/null", d / "null-link");
    for (const fs::path& p : {fs::path("/dev/null"), d / "pipe", d / "folder", d / "null-link"}) {
        const auto why = model::outputRefusal(p, {});
        ASSERT_TRUE(why.has_value()) << p;
        EXPECT_NE(why->find(p.string()), std::string::npos) << *why;
        EXPECT_THROW(model::checkOutput(p, {}), model::OutputRefused);
    }
    testutil::writeBytes(d / "file", {1});
    EXPECT_FALSE(model::outputRefusal(d / "file", {}));
    EXPECT_FALSE(model::outputRefusal(d / "not-yet", {}));
}
