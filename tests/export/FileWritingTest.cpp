// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The XML writer read back by xmllint with hostile text in it, and the
// atomic file writes: permissions by umask, a replaced file's own mode,
// nothing left behind on failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "export/XmlWriter.h"
#include "link/AtomicFile.h"
#include "tests/export/Readers.h"

using namespace t3readers;

namespace {

// Tab, LF, CR, markup characters, Cyrillic, a control character and a byte
// that is no UTF-8.
const std::string Hostile =
    "a&b<c>d\"q'\tt\nl\rr ]]> Кириллица \x01x \xFFy \xC0\xAFz &amp; <!-- -->";
// What a reader must see: the same, the three bad ones replaced by U+FFFD.
const std::string HostileRead =
    "a&b<c>d\"q'\tt\nl\rr ]]> Кириллица \xEF\xBF\xBDx \xEF\xBF\xBDy \xEF\xBF\xBD\xEF\xBF\xBDz "
    "&amp; <!-- -->";

std::string XPath(const std::string& file, const std::string& expr) {
    TOutput r = Shell("xmllint --xpath " + Quote(expr) + " " + Quote(file));
    EXPECT_EQ(r.code, 0) << expr;
    // xmllint ends what it prints with a line end.
    if (!r.out.empty() && r.out.back() == '\n')
        r.out.pop_back();
    return r.out;
}

class FileWriting : public TFolderTest {};

}  // namespace

TEST_F(FileWriting, XmlTextAndAttributesSurviveAReader) {
    ASSERT_TRUE(Have("xmllint")) << "scripts/setup installs libxml2-utils";
    TXmlWriter xml;
    xml.Start("r", {{"v", Hostile}});
    xml.Element("e", Hostile, {{"w", Hostile}});
    xml.Start("empty");
    xml.End();
    const std::string path = Path("x.xml");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, xml.Finish(), error)) << error;
    EXPECT_EQ(Shell("xmllint --noout " + Quote(path)).code, 0);
    EXPECT_EQ(XPath(path, "string(/r/e)"), HostileRead);
    EXPECT_EQ(XPath(path, "string(/r/@v)"), HostileRead);
    EXPECT_EQ(XPath(path, "string(/r/e/@w)"), HostileRead);
    EXPECT_EQ(XPath(path, "count(/r/*)"), "2");
}

TEST_F(FileWriting, NewFileTakesTheUmaskAndAReplacedFileKeepsItsMode) {
    const mode_t old = umask(027);
    const std::string path = Path("new.csv");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "one\r\n", error)) << error;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "two\r\n", error)) << error;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile(path), "two\r\n");
    umask(old);
    EXPECT_EQ(Names(), (std::vector<std::string>{"new.csv"}));  // no temporary left
}

TEST_F(FileWriting, FailureNamesTheFileAndLeavesNothingBehind) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(Path("missing/x.gpx"), "x", error));
    EXPECT_NE(error.find(Path("missing/x.gpx")), std::string::npos) << error;

    // A folder in the way: the rename fails, the folder stays as it was.
    std::filesystem::create_directory(Path("taken.kml"));
    std::ofstream(Path("taken.kml/inside")) << "kept";
    EXPECT_FALSE(WriteFileAtomically(Path("taken.kml"), "x", error));
    EXPECT_NE(error.find("taken.kml"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(Path("taken.kml/inside")), "kept");
    EXPECT_EQ(Names(), (std::vector<std::string>{"taken.kml"}));
}
