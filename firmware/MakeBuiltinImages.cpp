// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the source file that holds the three built-in firmware images.
//
//   MakeBuiltinImages --out FILE.cpp [--image REAL.txt] [--stand-in-hex FILE.hex]
//
// Images 1 and 2 are the single line "empty". Image 3 is, by default, a
// stand-in made here: the header "REV 07.600.082" and 3792 Intel HEX data
// records of 16 bytes from address 0, 43 characters each with a correct
// record checksum, their data bytes from a fixed pseudo-random sequence, so
// every build makes the same image. --image takes a real image instead; it
// must have a "REV" header and data lines of 43 characters whose payload
// (characters 10 to 41) is hexadecimal, since the flashing thread sends
// exactly those. --stand-in-hex writes the stand-in's data lines as an
// Intel HEX file (with its end record), whichever image is built in, so
// tests and benchmarks can write it through the service procedure.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "firmware/ImageVersion.h"

namespace {

constexpr const char* kStandInHeader = "REV 07.600.082";
constexpr int kStandInLines = 3792;
constexpr std::size_t kLineLength = 43;

std::string Hex2(unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    return {digits[(value >> 4) & 0xF], digits[value & 0xF]};
}

std::vector<std::string> StandInImage() {
    std::vector<std::string> lines{kStandInHeader};
    std::uint32_t state = 0x7A3C91E5u;  // xorshift32; any fixed seed will do
    for (int i = 0; i < kStandInLines; ++i) {
        const unsigned address = static_cast<unsigned>(i) * 16;
        std::string line = ":10" + Hex2(address >> 8) + Hex2(address & 0xFF) + "00";
        unsigned sum = 0x10 + (address >> 8) + (address & 0xFF);
        for (int b = 0; b < 16; ++b) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const unsigned byte = state & 0xFF;
            sum += byte;
            line += Hex2(byte);
        }
        line += Hex2((0x100 - (sum & 0xFF)) & 0xFF);
        lines.push_back(line);
    }
    return lines;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool ReadImage(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    if (lines.size() < 2) {
        error = path + ": no data lines";
        return false;
    }
    const TImageVersion v = ParseImageVersion(lines[0]);
    if (lines[0].rfind("REV ", 0) != 0 || v.Shell < 0 || v.Build < 0) {
        error = path + ": line 1 is not a header of the form \"REV 07.600.082\"";
        return false;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        bool ok = l.size() == kLineLength;
        for (std::size_t k = 9; ok && k + 2 < l.size(); ++k)
            ok = IsHex(l[k]);
        if (!ok) {
            error = path + ": line " + std::to_string(i + 1) +
                    " is not a data line of 43 characters with a hexadecimal payload";
            return false;
        }
    }
    return true;
}

// A C++ string literal of `text`, every byte outside printable ASCII escaped.
std::string Literal(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20 || b >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", b);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void WriteImage(std::ostream& out, const char* name, const std::vector<std::string>& lines) {
    out << "const char* const " << name << "[] = {\n";
    for (const std::string& l : lines)
        out << "    " << Literal(l) << ",\n";
    out << "};\n\n";
}

// Written beside and renamed over, so a build never sees half a file.
bool WriteWhole(const std::string& path, const std::string& content) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) {
            std::cerr << "MakeBuiltinImages: cannot write " << temp << '\n';
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::cerr << "MakeBuiltinImages: cannot write " << path << '\n';
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outPath;
    std::string imagePath;
    std::string hexPath;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--out")
            outPath = argv[i + 1];
        else if (option == "--image")
            imagePath = argv[i + 1];
        else if (option == "--stand-in-hex")
            hexPath = argv[i + 1];
    }
    if (outPath.empty()) {
        std::cerr << "usage: MakeBuiltinImages --out FILE.cpp [--image REAL.txt] [--stand-in-hex "
                     "FILE.hex]\n";
        return 2;
    }
    if (!hexPath.empty()) {
        std::ostringstream hex;
        const std::vector<std::string> standIn = StandInImage();
        for (std::size_t i = 1; i < standIn.size(); ++i)
            hex << standIn[i] << "\r\n";
        hex << ":00000001FF\r\n";
        if (!WriteWhole(hexPath, hex.str()))
            return 1;
    }
    std::vector<std::string> image3;
    if (imagePath.empty()) {
        image3 = StandInImage();
    } else {
        std::string error;
        if (!ReadImage(imagePath, image3, error)) {
            std::cerr << "MakeBuiltinImages: " << error << '\n';
            return 1;
        }
    }

    std::ostringstream text;
    text << "// Generated by MakeBuiltinImages at build time; do not edit.\n"
         << "// Image 3: " << (imagePath.empty() ? "the generated stand-in" : "the image given")
         << ".\n"
         << "#include \"firmware/BuiltinImageData.h\"\n\n"
         << "namespace {\n\n";
    WriteImage(text, "kImage1", {"empty"});
    WriteImage(text, "kImage2", {"empty"});
    WriteImage(text, "kImage3", image3);
    text << "}  // namespace\n\n"
         << "const TImageText BuiltinImageTexts[3] = {\n"
         << "    {kImage1, sizeof kImage1 / sizeof kImage1[0]},\n"
         << "    {kImage2, sizeof kImage2 / sizeof kImage2[0]},\n"
         << "    {kImage3, sizeof kImage3 / sizeof kImage3[0]},\n"
         << "};\n\n"
         << "const bool BuiltinImageIsStandIn = " << (imagePath.empty() ? "true" : "false")
         << ";\n";

    return WriteWhole(outPath, text.str()) ? 0 : 1;
}
