// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The outside readers the export tests use, run as commands, and a folder
// of their own for the files.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace t3readers {

struct TOutput {
    int code = -1;
    std::string out;
};

// Runs a shell command line and gives its exit code and standard output.
inline TOutput Shell(const std::string& command) {
    TOutput r;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline bool Have(const std::string& tool) {
    return Shell("command -v " + tool + " >/dev/null 2>&1").code == 0;
}

// Debian's interpreter, where python3-xlrd is installed (not one first on PATH).
inline const char* Python() {
    return "/usr/bin/python3";
}

inline std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

inline std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, sep))
        out.push_back(field);
    if (!line.empty() && line.back() == sep)
        out.emplace_back();
    return out;
}

// The cells of a file's first sheet as LibreOffice reads it: converted
// headless to flat ODS in `dir`, with a profile of its own there so that no
// other run's office is joined. A line per row, cells joined by '|', each
// "n:" and the number, or "t:" and the text; an empty cell is empty.
// `infilter` names the import filter and its options; empty leaves the
// choice to LibreOffice, as a double-click would.
inline std::vector<std::string> LibreOfficeCells(const std::string& path, const std::string& dir,
                                                 const std::string& infilter = "") {
    static const char* const dump = R"(
import sys, xml.etree.ElementTree as ET
T = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
O = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
X = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
def text(e):
    out = e.text or ""
    for c in e:
        out += " " * int(c.get(X + "c", "1")) if c.tag == X + "s" else text(c)
        out += c.tail or ""
    return out
sheet = next(ET.parse(sys.argv[1]).getroot().iter(T + "table"))
for row in sheet.iter(T + "table-row"):
    cells = []
    for c in row:
        kind = c.get(O + "value-type")
        if kind is None:
            v = ""
        elif kind == "float":
            v = "n:" + c.get(O + "value")
        else:
            v = "t:" + "\n".join(text(p) for p in c.findall(X + "p"))
        cells += [v] * min(int(c.get(T + "number-columns-repeated", "1")), 64)
    while cells and not cells[-1]:
        cells.pop()
    if cells:
        print("|".join(cells))
)";
    const std::string out = dir + "/libreoffice";
    std::filesystem::create_directories(out);
    const std::string name = std::filesystem::path(path).stem().string() + ".fods";
    std::filesystem::remove(out + "/" + name);
    const TOutput converted =
        Shell("HOME=" + Quote(dir) + " soffice -env:UserInstallation=file://" + dir +
              "/profile --headless" + (infilter.empty() ? "" : " --infilter=" + Quote(infilter)) +
              " --convert-to fods --outdir " + Quote(out) + " " + Quote(path) + " 2>&1");
    EXPECT_EQ(converted.code, 0) << "scripts/setup installs libreoffice-calc-nogui\n"
                                 << converted.out;
    const TOutput r = Shell(std::string(Python()) + " -c " + Quote(dump) + " " +
                            Quote(out + "/" + name) + " 2>&1");
    EXPECT_EQ(r.code, 0) << r.out;
    return Lines(r.out);
}

// A temporary folder, removed with everything in it.
class TFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TTempFolder folder_{"t3export"};
    std::string dir_;
};

}  // namespace t3readers
