// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/SerialPorts.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>

#include "link/PortNames.h"

namespace {

// Finds the serial ports by reading the files and links that the kernel and udev publish.
// ListSerialPorts first maps tty names to their by-id names, then walks the tty class directory,
// skips entries without hardware and describes the rest from the udev database or, failing that,
// from the USB device's own strings. SortPortNames then orders the device names, and the records
// follow that order. A directory, link or file that cannot be read gives an empty result and no
// error, so a port may be listed without its by-id name or description.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return out;
    while (const dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..")
            out.push_back(n);
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    // getline removes just the newline. A line of blanks becomes empty here, which callers take as
    // no value.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

std::string Basename(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LinkTarget(const std::string& path) {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The udev database's entry for the device: its description, if it has one.
std::string UdevDescription(const std::string& root, const std::string& numbers) {
    if (numbers.empty())
        return {};
    std::ifstream in(root + "/run/udev/data/c" + numbers);
    std::string fromDatabase, model;
    for (std::string line; std::getline(in, line);) {
        // 25 and 11 are the lengths of the two prefixes. The "=" in the second keeps longer keys
        // that begin with ID_MODEL from matching.
        if (line.rfind("E:ID_MODEL_FROM_DATABASE=", 0) == 0)
            fromDatabase = line.substr(25);
        else if (line.rfind("E:ID_MODEL=", 0) == 0)
            model = line.substr(11);
    }
    if (!fromDatabase.empty())
        return fromDatabase;
    // udev stores ID_MODEL with underscores for spaces.
    std::replace(model.begin(), model.end(), '_', ' ');
    return model;
}

// The USB device above the tty: manufacturer and product as it names itself.
std::string UsbDescription(const std::string& deviceLink) {
    char real[PATH_MAX];
    // The link is resolved first, so that cutting off the last path part leads to the real parent
    // device.
    if (!realpath(deviceLink.c_str(), real))
        return {};
    std::string dir = real;
    // For .../1-1/1-1:1.0/ttyUSB0 the product file turns up on the third look, in 1-1.
    for (int up = 0; up < 4 && dir.size() > 1; ++up) {
        const std::string product = FirstLine(dir + "/product");
        if (!product.empty()) {
            const std::string maker = FirstLine(dir + "/manufacturer");
            // A product that already starts with the maker's name is not given it twice.
            return maker.empty() || product.rfind(maker, 0) == 0 ? product : maker + " " + product;
        }
        dir = dir.substr(0, dir.rfind('/'));
    }
    return {};
}

}  // namespace

std::vector<TSerialPort> ListSerialPorts(const std::string& root) {
    // by-id links point at ../../ttyUSB0.
    std::map<std::string, std::string> byId;
    const std::string idDir = root + "/dev/serial/by-id";
    for (const std::string& name : Entries(idDir)) {
        const std::string target = Basename(LinkTarget(idDir + "/" + name));
        // When several links lead to one tty, the first in sorted order is kept.
        if (!target.empty() && !byId.count(target))
            byId[target] = name;
    }

    std::vector<TSerialPort> ports;
    const std::string ttyDir = root + "/sys/class/tty";
    for (const std::string& name : Entries(ttyDir)) {
        const std::string base = ttyDir + "/" + name;
        if (!Exists(base + "/device"))
            continue;  // virtual consoles, ptys
        const std::string driver = Basename(LinkTarget(base + "/device/driver"));
        // The 8250 driver makes ttyS0 to ttyS31 whether or not a UART is there.
        if (driver == "serial8250" && FirstLine(base + "/type") == "0")
            continue;
        TSerialPort p;
        p.device = "/dev/" + name;
        if (auto it = byId.find(name); it != byId.end())
            p.byId = it->second;
        // The dev file holds MAJOR:MINOR, so 188:0 leads to the database file c188:0.
        p.description = UdevDescription(root, FirstLine(base + "/dev"));
        if (p.description.empty())
            p.description = UsbDescription(base + "/device");
        ports.push_back(p);
    }
    std::vector<std::string> order;
    for (const auto& p : ports)
        order.push_back(p.device);
    SortPortNames(order);
    std::vector<TSerialPort> sorted;
    for (const auto& device : order)
        for (const auto& p : ports)
            if (p.device == device)
                sorted.push_back(p);
    return sorted;
}

std::string PortListText(const TSerialPort& port) {
    std::string text = port.device;
    if (!port.byId.empty())
        text += " [" + port.byId + "]";
    if (!port.description.empty())
        text += ": " + port.description;
    return text;
}
