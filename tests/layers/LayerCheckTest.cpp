// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// scripts/check-layers against small trees of its own and against this one:
// the clean tree passes, and every kind of include the table forbids is named
// with its file, line and include.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An exit of -1 means that no exit code was had: the pipe could not be opened or the script was
// ended by a signal. None of the codes the tests expect (0, 1, 2) can be mistaken for it.
struct TRun {
    int exit = -1;
    std::string output;  // standard output and error together
};

// Runs the script through the shell and waits for it to end. Both paths stand in single quotes, so
// spaces in them do no harm, but a path must not hold a single quote itself. An empty table leaves
// the option out, and the script then reads docs/ARCHITECTURE.md under the root.
TRun CheckLayers(const std::string& root, const std::string& table = {}) {
    std::string command = "python3 '" T3_SOURCE_DIR "/scripts/check-layers' --root '" + root + "'";
    if (!table.empty())
        command += " --table '" + table + "'";
    // popen carries standard output alone; without this the messages on standard error would miss
    // the output the tests search.
    command += " 2>&1";
    TRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buf[4096];
    size_t n;
    // Read to the end before pclose: closing the pipe earlier could cut the script off in the
    // middle of its output and change its exit code.
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        run.output.append(buf, n);
    const int status = pclose(pipe);
    // pclose gives a wait status, not the exit code: on Linux an exit with 1 arrives as 256, which
    // WEXITSTATUS turns back into 1.
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A scratch tree that removes itself.
class TTree {
  public:
    // mkdtemp writes the final name over the X's, so it needs the string's own buffer. When it
    // fails the root stays empty, which is why each test asserts on Root() before it writes
    // anything.
    TTree() {
        std::string folder = (fs::temp_directory_path() / "t3-layers-XXXXXX").string();
        if (mkdtemp(folder.data()))
            root_ = folder;
    }
    // The error_code form keeps a failed removal from throwing out of the destructor.
    ~TTree() {
        std::error_code ec;
        if (!root_.empty())
            fs::remove_all(root_, ec);
    }
    // A copy would hold the same root, and the first of the two to go would remove the folder
    // under the other.
    TTree(const TTree&) = delete;
    TTree& operator=(const TTree&) = delete;

    const std::string& Root() const { return root_; }
    // The path is relative to the root; an absolute one would replace the root and land outside
    // the tree. A file already there is overwritten. The stream is a temporary, closed at the end
    // of its statement, so the script finds the whole text on disk.
    void Write(const std::string& path, const std::string& text) const {
        const fs::path file = fs::path(root_) / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

  private:
    std::string root_;
};

// Four layers in the table's own form: a Qt-free floor, a layer above it, a
// widget layer whose dialogs have a row of their own inside another
// folder, and the tests.
const char* const SmallTable =
    "# The layers\n"
    "\n"
    "| layer | files | Qt | may include |\n"
    "|---|---|---|---|\n"
    "| base | `base/` | none | — |\n"
    "| core | `core/` | none | base |\n"
    "| dialogs | `core/Dlg*`, `gui/` | Core, Widgets | core, base |\n"
    "| tests | `tests/` | any | any |\n"
    "\n"
    "Text after the table.\n";

// A tree that keeps the table: includes down, beside, generated, of other
// libraries, commented out, and the tests' free hand.
void WriteCleanTree(const TTree& t) {
    t.Write("docs/ARCHITECTURE.md", SmallTable);
    t.Write("base/Base.h", "#pragma once\n#include <string>\n#include <sys/stat.h>\n");
    t.Write("core/Core.h", "#pragma once\n#include \"base/Base.h\"\n#include \"Local.h\"\n");
    t.Write("core/Local.h", "#pragma once\n");
    // A folder unknown to the tree, such as nlohmann/, counts as another library and needs no row.
    t.Write("core/Core.cpp",
            "#include \"core/Core.h\"\n"
            "// #include \"gui/Window.h\" is not an include\n"
            "#include \"nlohmann/json.hpp\"\n");
    // This path fits both `core/` and `core/Dlg*`. The narrower row has to win, since core may not
    // use Qt and QDialog would be a breach there.
    t.Write("core/DlgAsk.h", "#pragma once\n#include <QDialog>\n");
    t.Write("core/DlgAsk.cpp", "#include \"DlgAsk.h\"\n#include \"core/Core.h\"\n");
    t.Write("gui/Window.cpp",
            "#include <QWidget>\n#include <QString>\n#include \"ui_Window.h\"\n"
            "#include \"core/DlgAsk.h\"\n#include \"base/Base.h\"\n");
    t.Write("tests/WindowTest.cpp", "#include <QTest>\n#include \"gui/Window.h\"\n");
    // Not sources: never read.
    t.Write("gui/Window.ui", "#include \"tests/nothing.h\"\n");
    // If it were read, this file would be a breach, as no row covers build/.
    t.Write("build/gen/Gen.cpp", "#include \"gui/Window.h\"\n");
}

TEST(LayerCheck, ACleanTreePasses) {
    TTree t;
    ASSERT_FALSE(t.Root().empty());
    WriteCleanTree(t);
    const TRun r = CheckLayers(t.Root());
    EXPECT_EQ(r.exit, 0) << r.output;
    // The eight are Base.h, Core.h, Local.h, Core.cpp, DlgAsk.h, DlgAsk.cpp, Window.cpp and
    // WindowTest.cpp. A source added to or taken from WriteCleanTree changes this number.
    EXPECT_NE(r.output.find("check-layers: 8 files"), std::string::npos) << r.output;
}

struct TBreach {
    const char* name;
    const char* file;
    const char* text;
    const char* message;  // the line the check must print
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside TBreach. Without it
// a failing case would be shown as the raw bytes of its pointers.
void PrintTo(const TBreach& b, std::ostream* os) {
    *os << b.name;
}

class LayerBreach : public ::testing::TestWithParam<TBreach> {};

// Each case adds one file to a tree known to pass, so the count of one breach also shows that
// nothing else in the tree was reported.
TEST_P(LayerBreach, IsNamedWithItsFileLineAndInclude) {
    const TBreach& b = GetParam();
    TTree t;
    ASSERT_FALSE(t.Root().empty());
    WriteCleanTree(t);
    t.Write(b.file, b.text);
    const TRun r = CheckLayers(t.Root());
    EXPECT_EQ(r.exit, 1) << r.output;
    // The line break makes the message end where its line ends, so extra words after it fail the
    // test.
    EXPECT_NE(r.output.find(std::string(b.message) + "\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("check-layers: 1 breach(es)"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerBreach,
    ::testing::Values(
        TBreach{"Upward", "base/Up.cpp", "#include <string>\n#include \"core/Core.h\"\n",
                "base/Up.cpp:2: #include \"core/Core.h\": base may not include core"},
        TBreach{"UpwardIntoTheDialogsOfItsOwnFolder", "core/Offer.cpp", "#include \"DlgAsk.h\"\n",
                "core/Offer.cpp:1: #include \"DlgAsk.h\": core may not include dialogs"},
        TBreach{"UpwardByARelativePath", "core/Sneak.h", "  #  include \"../gui/Window.h\"\n",
                "core/Sneak.h:1: #include \"../gui/Window.h\": core may not include dialogs"},
        TBreach{"IntoTheTests", "gui/Debug.cpp", "#include \"tests/WindowTest.h\"\n",
                "gui/Debug.cpp:1: #include \"tests/WindowTest.h\": dialogs may not include tests"},
        TBreach{"QtInAQtFreeLayer", "core/Text.h", "#pragma once\n\n#include <QString>\n",
                "core/Text.h:3: #include <QString>: core is free of Qt"},
        TBreach{"AQtModuleTheLayerDoesNotUse", "gui/Net.cpp", "#include <QTcpSocket>\n",
                "gui/Net.cpp:1: #include <QTcpSocket>: Qt Network is not among the Qt modules of "
                "dialogs (Core, Widgets)"},
        TBreach{
            "AFolderTheTableDoesNotName", "extra/New.cpp", "int x;\n",
            "extra/New.cpp: no row of the layer table in docs/ARCHITECTURE.md covers this file"},
        TBreach{"AnIncludeOfAFolderTheTableDoesNotName", "core/Docs.cpp",
                "#include \"docs/Notes.h\"\n",
                "core/Docs.cpp:1: #include \"docs/Notes.h\": no row of the layer table covers "
                "docs/Notes.h"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(LayerCheck, ATableThatDoesNotReadStopsTheCheck) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"# No table here\n", "no table with the header | layer | files | qt | may include |"},
        {"| layer | files | Qt | may include |\n|---|---|---|---|\n| a | `a/` | none | b |\n",
         "ARCHITECTURE.md:3: a may include b, which no row names"},
        {"| layer | files | Qt | may include |\n|---|---|---|---|\n| a | `a/` | none |\n",
         "ARCHITECTURE.md:3: a row of the layer table needs 4 cells, it has 3"},
    };
    for (const auto& [table, message] : cases) {
        TTree t;
        ASSERT_FALSE(t.Root().empty());
        t.Write("docs/ARCHITECTURE.md", table);
        // The only source includes nothing and lies in `a/`, so whatever is reported comes from
        // the table.
        t.Write("a/A.cpp", "int a;\n");
        const TRun r = CheckLayers(t.Root());
        EXPECT_EQ(r.exit, 2) << table << r.output;
        EXPECT_NE(r.output.find(message), std::string::npos) << table << r.output;
    }
}

// The program's own table: this tree keeps it, and an include added against
// it is caught.
TEST(LayerCheck, ThisTreeKeepsItsTable) {
    const TRun r = CheckLayers(T3_SOURCE_DIR);
    EXPECT_EQ(r.exit, 0) << r.output;
}

// Takes the real table but a tree of three small files, so the result depends on the table's rows
// and not on the program's sources.
TEST(LayerCheck, TheProgramsTableRefusesTheSessionEngineAWidget) {
    TTree t;
    ASSERT_FALSE(t.Root().empty());
    // copy_file does not make the folder it copies into.
    fs::create_directories(fs::path(t.Root()) / "docs");
    fs::copy_file(T3_SOURCE_DIR "/docs/ARCHITECTURE.md",
                  fs::path(t.Root()) / "docs" / "ARCHITECTURE.md");
    t.Write("pages/PageBase.h", "#pragma once\n#include <QWidget>\n#include \"session/Pages.h\"\n");
    t.Write("session/Pages.h", "#pragma once\n#include \"device/DevTarvik.h\"\n");
    t.Write("session/Controller.cpp",
            "#include \"session/Pages.h\"\n#include \"pages/PageBase.h\"\n#include <QObject>\n");
    const TRun r = CheckLayers(t.Root());
    EXPECT_EQ(r.exit, 1) << r.output;
    EXPECT_NE(r.output.find("session/Controller.cpp:2: #include \"pages/PageBase.h\": session may "
                            "not include pages\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(
        r.output.find("session/Controller.cpp:3: #include <QObject>: session is free of Qt\n"),
        std::string::npos)
        << r.output;
    // Two breaches, both in Controller.cpp: a page may use a widget and the session, and the
    // session may use a device.
    EXPECT_NE(r.output.find("check-layers: 2 breach(es)"), std::string::npos) << r.output;
}

}  // namespace
